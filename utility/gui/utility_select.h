#pragma once
// Utility Select (`QsmUtil_Z3`): the Utility mode's menu of statistics,
// type transfer and change-log actions, shown again after each action until
// the engineer leaves it.

#include "platform/ui/dialog.h"
#include "resources/utility_ids.h"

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
