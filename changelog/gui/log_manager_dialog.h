#pragma once
// The "Log Manager" dialog (`TreeList`) and its "Log Clean Up" dialog
// (`LogCleanDate`).

#include <string>

#include "changelog/log_manager.h"
#include "platform/ui/dialog.h"

namespace changelog {

inline constexpr int IDD_LOG_MANAGER[3] = {512, 658, 659};  // by dialog variant
inline constexpr int IDD_LOG_CLEAN_UP[3] = {104, 656, 657};
inline constexpr int IDC_LOG_TREE = 2053;
inline constexpr int IDC_LOG_TEXT = 2054;
inline constexpr int IDC_LOG_VSCROLL = 2055;
inline constexpr int IDC_LOG_HSCROLL = 2056;
inline constexpr int IDC_LOG_EXIT = 1505;
inline constexpr int IDC_LOG_CLEAN_UP = 2060;
inline constexpr int IDC_LOG_RESTORE = 2062;
inline constexpr int IDC_CLEAN_YEAR = 1636;
inline constexpr int IDC_CLEAN_MONTH = 1637;
inline constexpr int IDC_CLEAN_DATE = 1638;
inline constexpr int IDC_CLEAN_CLEAN = 2061;
inline constexpr int IDC_CLEAN_CANCEL = 1634;

class LogCleanDate : public ui::Dialog {
  public:
    explicit LogCleanDate(ui::Window* owner = nullptr);
    bool on_init() override;

    // 0 after a clean-up was carried out, else 1.
    int nothing_cleaned() const { return nothing_cleaned_; }

  private:
    void on_clean();
    void record_length(int box, int length);
    void edit_update(int box);
    void kill_focus(int box, int low, int high, int first_value);

    int nothing_cleaned_ = 0;
    int lengths_[3] = {};
};

class TreeList : public ui::Dialog {
  public:
    explicit TreeList(ui::Window* owner = nullptr);
    bool on_init() override;

    // The Utility Select loop sets both to 1 before every showing.
    int setup_list = 1;
    int global_list = 1;

  private:
    bool build_tree();
    void rebuild();
    void on_sel_changed();
    void show_entry();
    void on_bar_scroll(bool vertical, ui::Dialog::Scroll action, int thumb);
    void on_clean_up();
    void on_restore();
    void on_exit();

    int tree_ready_ = 0;
    std::string remembered_backup_;
    std::string remembered_name_;
    std::string selected_label_;
    std::string selected_name_;
    std::string entry_text_;
    int visible_lines_ = 0, visible_columns_ = 0;
    int line_offset_ = 0, column_offset_ = 0;
    int total_lines_ = 0, widest_line_ = 0;
};

// Shows the Log Manager modally.
void run_log_manager(ui::Window* owner);

}  // namespace changelog
