/*
 * Runs the setup editor's include or delete chooser as a modal dialog and returns its choice
 * member without looking at how it was closed.
 */
#include "modes/gui/limit_chooser_dialog.h"
#include "app/dialog_resource.h"

#include "app/app_state.h"
#include "resources/setup_store_ids.h"
#include "setupeditor/gui/store_dialogs.h"

int ask_include_family(ui::Window* parent) {
    AskIncludeR23 d(dialog_resource(ids::include_limits::kDialog), parent);
    d.run_modal();
    return d.choice;
}

int ask_reset_family(ui::Window* parent) {
    DeleteLimitsR23 d(dialog_resource(ids::reset_limits::kDialog), parent);
    d.run_modal();
    return d.choice;
}
