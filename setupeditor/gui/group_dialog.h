#pragma once
// "Frequency  Averange Select Group": the fifteen F-Ave groups' bounds.

#include "platform/ui/dialog.h"
#include "setupeditor/group_bounds.h"

class GroupAve15 : public ui::Dialog {
  public:
    explicit GroupAve15(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    GroupBounds group_bounds;

  private:
    bool filling_ = false;
};

// Runs the dialog over the type of system 0; Ok keeps the bounds in memory.
void open_group_dialog();
