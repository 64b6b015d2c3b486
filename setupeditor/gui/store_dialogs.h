#pragma once
// "Save File", "Delete Parameters" and the Include and Reset choosers.

#include <span>

#include "platform/ui/dialog.h"
#include "setupeditor/choosers.h"

// "Save File": stores the type of system 0 by the button pressed.
class qsm_spar : public ui::Dialog {
  public:
    explicit qsm_spar(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
};

// "Delete Parameters": deletes single curves of the type or the whole type.
class DeletePar : public ui::Dialog {
  public:
    explicit DeletePar(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
};

// A chooser: the pressed button's code in `choice`, 6 for Cancel, Escape and
// the close box.
class LimitChooser : public ui::Dialog {
  public:
    LimitChooser(int resource_id, std::span<const ChooserButton> buttons,
                 ui::Window* owner = nullptr);
    bool on_init() override;
    short choice = 0;

  private:
    std::span<const ChooserButton> buttons_;
};

class AskIncludeR23 : public LimitChooser {
  public:
    explicit AskIncludeR23(int resource_id, ui::Window* owner = nullptr)
        : LimitChooser(resource_id, include_chooser_buttons(), owner) {}
};

class DeleteLimitsR23 : public LimitChooser {
  public:
    explicit DeleteLimitsR23(int resource_id, ui::Window* owner = nullptr)
        : LimitChooser(resource_id, reset_chooser_buttons(), owner) {}
};

// The setup editor's "Save && exit" and "Delete && exit".
void run_save_curve_dialog(ui::Window* main_frame);
void run_delete_curve_dialog(ui::Window* main_frame);
