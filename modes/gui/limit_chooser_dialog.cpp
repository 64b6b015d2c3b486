#include "modes/gui/limit_chooser_dialog.h"

#include "app/app_state.h"
#include "setupeditor/gui/store_dialogs.h"

int ask_include_family(ui::Window* parent) {
    AskIncludeR23 d(dialog_resource(2476, 2477, 2478), parent);
    d.run_modal();
    return d.choice;
}

int ask_reset_family(ui::Window* parent) {
    DeleteLimitsR23 d(dialog_resource(2516, 2518, 2483), parent);
    d.run_modal();
    return d.choice;
}
