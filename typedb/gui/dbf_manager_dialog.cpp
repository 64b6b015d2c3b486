/*
 * Edits a working copy of the manager's settings. on_init fills the copy and the boxes from it,
 * each click writes one box back into the copy, and on_ok alone hands it to dbf_manager_confirm.
 */
#include "typedb/gui/dbf_manager_dialog.h"

#include "app/app_state.h"
#include "app/dialog_resource.h"

DbfMgr::DbfMgr(ui::Window* owner) : ui::Dialog(dialog_resource(ids::dbf_manager::kDialog), owner) {
    bind(ids::dbf_manager::kReindex, &state_.reindex);
    for (int i = 0; i < 12; ++i) bind(IDC_DBF_KINDS[i], &state_.kinds[i]);
    bind(ids::dbf_manager::kSaveUpper, &state_.save_upper);
    on(ids::dbf_manager::kOk, ui::Notify::Clicked, [this] { on_ok(); });
    on(ids::dbf_manager::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

void DbfMgr::bind(int id, int* state) {
    on(id, ui::Notify::Clicked, [this, id, state] { *state = is_checked(id) ? 1 : 0; });
}

bool DbfMgr::on_init() {
    set_icon(128);
    // Overwrites the member in place, so the pointers into state_ that the constructor gave to
    // bind() stay valid.
    state_ = dbf_manager_open();
    check(ids::dbf_manager::kReindex, state_.reindex == 1);
    for (int i = 0; i < 12; ++i) check(IDC_DBF_KINDS[i], state_.kinds[i] == 1);
    check(ids::dbf_manager::kSaveUpper, false);
    return true;
}

void DbfMgr::on_ok() {
    dbf_manager_confirm(state_);
    end_dialog(ui::IDOK);
}

void run_dbf_manager(ui::Window* owner) {
    DbfMgr dialog(owner);
    dialog.run_modal();
}
