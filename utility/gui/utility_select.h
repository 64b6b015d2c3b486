#pragma once
// Utility Select (`QsmUtil_Z3`): the Utility mode's menu of statistics,
// type transfer and change-log actions, shown again after each action until
// the engineer leaves it.

#include "platform/ui/dialog.h"

inline constexpr int IDD_UTILITY_SELECT[3] = {2453, 2454, 2455};
inline constexpr int IDC_PROCESS_STAT = 2045;
inline constexpr int IDC_CONVERT_STAT = 2046;
inline constexpr int IDC_COPY_REFERENCE = 2047;
inline constexpr int IDC_EXPORT_REFERENCE = 2048;
inline constexpr int IDC_IMPORT_REFERENCE = 2049;
inline constexpr int IDC_EXIT_UTILITY = 2051;
inline constexpr int IDC_LOG_MANAGER = 2052;

class QsmUtil_Z3 : public ui::Dialog {
  public:
    explicit QsmUtil_Z3(ui::Window* owner = nullptr);
    // Escape and the close box leave the Utility mode like "Exit Utility":
    // they never repeat the action chosen before.
    void on_cancel() override;
    int code() const { return code_; }

  private:
    int code_ = 0;
};

void run_utility_menu(ui::Window* main);
