#include "modes/gui/limit_chooser_dialog.h"

#include "app/app_state.h"
#include "curves/limits.h"

LimitChooser::LimitChooser(int resource_id, const ChooserButton (&buttons)[kChooserButtons],
                           ui::Window* parent)
    : ui::Dialog(resource_id, parent), buttons_(buttons) {
    for (const ChooserButton& b : buttons_) {
        const int code = b.code;
        on(b.id, ui::Notify::Clicked, [this, code] {
            choice_ = static_cast<short>(code);
            end_dialog(code == kChooseCancel ? ui::IDCANCEL : ui::IDOK);
        });
    }
}

bool LimitChooser::on_init() {
    for (const ChooserButton& b : buttons_) enable_item(b.id, chooser_code_offered(b.code));
    choice_ = kChooseCancel;
    return true;
}

int ask_include_family(ui::Window* parent) {
    LimitChooser d(dialog_resource(2476, 2477, 2478), kIncludeButtons, parent);
    d.run_modal();
    return d.choice();
}

int ask_reset_family(ui::Window* parent) {
    LimitChooser d(dialog_resource(2516, 2518, 2483), kResetButtons, parent);
    d.run_modal();
    return d.choice();
}
