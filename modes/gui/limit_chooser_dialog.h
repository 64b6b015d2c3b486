#pragma once
// "Include Measurement to Limits" (AskIncludeR23) and "Reset Limits"
// (DeleteLimitsR23): a button ends the dialog with its family code; the
// close box and Escape leave 6, as Cancel does.

#include "modes/limit_choosers.h"
#include "platform/ui/dialog.h"

class LimitChooser : public ui::Dialog {
  public:
    LimitChooser(int resource_id, const ChooserButton (&buttons)[kChooserButtons],
                 ui::Window* parent = nullptr);
    bool on_init() override;
    int choice() const { return choice_; }

  private:
    const ChooserButton (&buttons_)[kChooserButtons];
    short choice_ = 0;
};

// The choosers at the resource of g_dialog_variant, run modally: the code.
int ask_include_family(ui::Window* parent);
int ask_reset_family(ui::Window* parent);
