#include "setupeditor/gui/value_prompt_dialogs.h"

#include "setupeditor/gui/dialog_view.h"
#include "typedb/typedb_state.h"

using namespace ids::ave_limit;
using namespace ids::f_limit;
using namespace ids::q_limit;
using namespace ids::move_data;
using namespace ids::new_value;

GetAveTestLimit::GetAveTestLimit(int resource_id, ui::Window* owner)
    : ui::Dialog(resource_id, owner) {
    for (int id : {kAveUpper, kAveLower}) {
        on(id, ui::Notify::Changed, [this, id] {
            if (filling_ || ending()) return;
            DialogView view(*this);
            prompt_.changed(view, id);
        });
        on(id, ui::Notify::KillFocus, [this, id] {
            if (filling_ || ending()) return;
            DialogView view(*this);
            prompt_.focus_lost(view, id);
        });
    }
    on(kAveReset, ui::Notify::Clicked, [this] {
        DialogView view(*this);
        prompt_.reset(view);
    });
    on(kAveOk, ui::Notify::Clicked, [this] { on_ok(); });
}

bool GetAveTestLimit::on_init() {
    filling_ = true;
    DialogView view(*this);
    prompt_.open(g_typedb.loaded, view);
    filling_ = false;
    return true;
}

void GetAveTestLimit::on_ok() {
    // The edit being typed in is taken as when it loses the focus.
    if (const int id = focus_item(); id == kAveUpper || id == kAveLower) {
        DialogView view(*this);
        prompt_.focus_lost(view, id);
    }
    prompt_.ok(g_typedb.loaded);
    end_dialog(ui::IDOK);
}

qsmqfset::qsmqfset(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    for (int id : {kFHigh, kFLow}) {
        on(id, ui::Notify::Changed, [this, id] {
            if (filling_ || ending()) return;
            DialogView view(*this);
            prompt_.changed(view, id);
        });
    }
}

bool qsmqfset::on_init() {
    filling_ = true;
    DialogView view(*this);
    prompt_.open(g_typedb.loaded, view);
    filling_ = false;
    return true;
}

void qsmqfset::on_ok() {
    prompt_.ok(g_typedb.loaded);
    end_dialog(ui::IDOK);
}

qsm_qset::qsm_qset(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    for (int id : {kQHigh, kQLow, kQRe}) {
        on(id, ui::Notify::Changed, [this, id] {
            if (filling_ || ending()) return;
            DialogView view(*this);
            prompt_.changed(view, id);
        });
    }
    on(kQRe, ui::Notify::KillFocus, [this] {
        if (filling_ || ending()) return;
        DialogView view(*this);
        prompt_.focus_lost(view, kQRe);
    });
    on(kQMethods, ui::Notify::SelChange, [this] {
        DialogView view(*this);
        prompt_.method_selected(view);
    });
}

bool qsm_qset::on_init() {
    filling_ = true;
    DialogView view(*this);
    prompt_.open(g_typedb.loaded, view);
    filling_ = false;
    return true;
}

void qsm_qset::on_ok() {
    if (focus_item() == kQRe) {
        DialogView view(*this);
        prompt_.focus_lost(view, kQRe);
    }
    prompt_.ok(g_typedb.loaded);
    end_dialog(ui::IDOK);
}

qsm19mv::qsm19mv(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    on(kMove, ui::Notify::Changed, [this] {
        if (filling_ || ending()) return;
        DialogView view(*this);
        prompt_.changed(view, kMove);
    });
}

bool qsm19mv::on_init() {
    filling_ = true;
    DialogView view(*this);
    prompt_.open(g_typedb.loaded, view);
    filling_ = false;
    return true;
}

void qsm19mv::on_ok() {
    prompt_.ok(g_typedb.loaded);
    end_dialog(ui::IDOK);
}

qsmt19nv::qsmt19nv(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    on(kNewValue, ui::Notify::Changed, [this] {
        if (filling_ || ending()) return;
        DialogView view(*this);
        prompt_.changed(view, kNewValue);
    });
}

bool qsmt19nv::on_init() {
    filling_ = true;
    DialogView view(*this);
    prompt_.open(g_typedb.loaded, view);
    filling_ = false;
    return true;
}

void qsmt19nv::on_ok() {
    prompt_.ok(g_typedb.loaded);
    end_dialog(ui::IDOK);
}
