#include "typedb/gui/dbf_manager_dialog.h"

#include "app/app_state.h"

DbfMgr::DbfMgr(ui::Window* owner)
    : ui::Dialog(dialog_resource(IDD_DBF_MANAGER[0], IDD_DBF_MANAGER[1], IDD_DBF_MANAGER[2]),
                 owner) {
    bind(IDC_DBF_REINDEX, &state_.reindex);
    for (int i = 0; i < 12; ++i) bind(IDC_DBF_KINDS[i], &state_.kinds[i]);
    bind(IDC_DBF_SAVE_UPPER, &state_.save_upper);
    on(IDC_DBF_OK, ui::Notify::Clicked, [this] { on_ok(); });
    on(IDC_DBF_CANCEL, ui::Notify::Clicked, [this] { on_cancel(); });
}

void DbfMgr::bind(int id, int* state) {
    on(id, ui::Notify::Clicked, [this, id, state] { *state = is_checked(id) ? 1 : 0; });
}

bool DbfMgr::on_init() {
    set_icon(128);
    state_ = dbf_manager_open();
    check(IDC_DBF_REINDEX, state_.reindex == 1);
    for (int i = 0; i < 12; ++i) check(IDC_DBF_KINDS[i], state_.kinds[i] == 1);
    check(IDC_DBF_SAVE_UPPER, false);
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
