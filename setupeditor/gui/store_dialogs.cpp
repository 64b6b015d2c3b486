/*
 * Runs the save, delete and chooser dialogs of the setup editor. Their buttons act on the loaded
 * type through the storing rules and then close the dialog, so one showing carries out at most one
 * action. Save and delete are opened only with setup access, which is withdrawn again afterwards.
 * The choosers change nothing themselves: they leave a code in `choice` for the caller to read.
 */
#include "setupeditor/gui/store_dialogs.h"
#include "app/dialog_resource.h"
#include "resources/boxes_ids.h"

#include "app/app_state.h"
#include "app/gui/boxes_gui.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/dialog_view.h"
#include "setupeditor/store_type.h"
#include "typedb/typedb_state.h"

namespace {

using namespace ids::save_file;
using namespace ids::delete_parameters;

// Prompts only when the access is 0, then reads the setting again, since the prompt reports its
// outcome there. Only the value 1 grants access.
bool setup_access_granted() {
    if (g_settings.setup_access == 0) ask_setup_key_code(g_app.home_path);
    return g_settings.setup_access == 1;
}

}  // namespace

qsm_spar::qsm_spar(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    // The action is captured by value because the handler runs long after this constructor has
    // returned.
    const auto then_close = [this](auto action) {
        return [this, action] {
            action();
            end_dialog(ui::IDOK);
        };
    };
    on(kSaveReference, ui::Notify::Clicked, then_close([] { save_as_reference(g_typedb.loaded); }));
    on(kSaveCompensation, ui::Notify::Clicked,
       then_close([] { save_curve_as(g_typedb.loaded, CurveChoice::Compensation); }));
    on(kSaveMaster, ui::Notify::Clicked,
       then_close([] { save_curve_as(g_typedb.loaded, CurveChoice::Master); }));
    on(kSaveBestFit, ui::Notify::Clicked,
       then_close([] { save_curve_as(g_typedb.loaded, CurveChoice::BestFit); }));
    on(kQuitSave, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

bool qsm_spar::on_init() {
    DialogView buttons(*this);
    init_save_dialog(g_typedb.loaded, buttons);
    return true;
}

DeletePar::DeletePar(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    for (int id : {kDeleteCompensation, kDeleteOutCompress, kDeleteMaster, kDeleteMasterComp,
                   kDeleteBestFit}) {
        on(id, ui::Notify::Clicked, [this, id] {
            delete_single_curve(g_typedb.loaded, id);
            end_dialog(ui::IDOK);
        });
    }
    // Declining the confirmation closes the dialog as well, with the type left in place.
    on(kDeleteType, ui::Notify::Clicked, [this] {
        if (confirm_delete_type(g_typedb.loaded)) {
            const int id = dialog_resource(ids::message::kDialog);
            InfoBox note(id);
            note.set_message("\nPlease wait - working");
            // Modeless, so the deletion can go on while the note is up; a modal box would hold it
            // until answered. The message is set beforehand so that the note opens with it.
            note.CreateModeless(id);
            delete_whole_type(g_typedb.loaded);
            note.DestroyWindow();
        }
        end_dialog(ui::IDOK);
    });
    on(kQuitDelete, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

bool DeletePar::on_init() {
    DialogView buttons(*this);
    init_delete_dialog(g_typedb.loaded, buttons);
    return true;
}

// The span does not own the buttons, and on_init reads them again, so the caller's array must
// outlive the dialog. The handlers copy their code.
LimitChooser::LimitChooser(int resource_id, std::span<const ChooserButton> buttons,
                           ui::Window* owner)
    : ui::Dialog(resource_id, owner), buttons_(buttons) {
    for (const ChooserButton& b : buttons_) {
        on(b.id, ui::Notify::Clicked, [this, code = b.code] {
            choice = code;
            end_dialog(code == CHOOSE_CANCEL ? ui::IDCANCEL : ui::IDOK);
        });
    }
}

bool LimitChooser::on_init() {
    DialogView controls(*this);
    // The value from init_chooser stands until a button replaces it.
    choice = init_chooser(g_typedb.loaded, controls, buttons_);
    return true;
}

void run_save_curve_dialog(ui::Window*) {
    if (setup_access_granted()) {
        qsm_spar dialog(save_dialog_resource());
        // Comes after the access check, so a refused code leaves the smoothing alone, and before
        // the dialog runs, so the buttons store the type with it.
        take_measured_smoothing(g_typedb.loaded);
        dialog.run_modal();
    }
    // Cleared whether or not access was granted, so the next save or delete has to ask for the
    // code again.
    g_settings.setup_access = 0;
}

void run_delete_curve_dialog(ui::Window*) {
    if (setup_access_granted()) {
        DeletePar dialog(delete_dialog_resource());
        dialog.run_modal();
    }
    g_settings.setup_access = 0;
}
