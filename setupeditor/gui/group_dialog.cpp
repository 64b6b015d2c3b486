/*
 * Runs the group bounds dialog on its own copy of the bounds. Opening loads them from the type,
 * typing filters the text, leaving an edit commits it to the copy, and only Ok stores the copy
 * back. Reset clears the copy alone, so Cancel still leaves the type as it was.
 */
#include "setupeditor/gui/group_dialog.h"

#include "setupeditor/gui/dialog_view.h"
#include "typedb/typedb_state.h"

using namespace ids::group_bounds;

GroupAve15::GroupAve15(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    for (int i = 0; i < 30; ++i) {
        on(kBoundEdits[i], ui::Notify::Changed, [this, i] {
            if (filling_) return;
            DialogView view(*this);
            filter_group_edit(view, i);
        });
        on(kBoundEdits[i], ui::Notify::KillFocus, [this, i] {
            if (filling_ || ending()) return;
            // The commit may rewrite the edit's text, which would raise Changed; the flag keeps
            // that from running the typing filter.
            filling_ = true;
            DialogView view(*this);
            commit_group_edit(view, group_bounds, i);
            filling_ = false;
        });
    }
    on(kReset, ui::Notify::Clicked, [this] {
        group_bounds.reset();
        filling_ = true;
        DialogView view(*this);
        show_group_bounds(view, group_bounds);
        filling_ = false;
    });
    on(kOk, ui::Notify::Clicked, [this] { on_ok(); });
    on(kCancel, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

bool GroupAve15::on_init() {
    group_bounds.load(g_typedb.loaded);
    filling_ = true;
    DialogView view(*this);
    show_group_bounds(view, group_bounds);
    filling_ = false;
    return true;
}

void GroupAve15::on_ok() {
    // The edit being typed in counts as left.
    for (int i = 0; i < 30; ++i) {
        if (focus_item() != kBoundEdits[i]) continue;
        DialogView view(*this);
        commit_group_edit(view, group_bounds, i);
    }
    // Must follow the commit above, or the value still being typed would be missing from what is
    // stored.
    group_bounds.store(g_typedb.loaded);
    end_dialog(ui::IDOK);
}

void open_group_dialog() {
    GroupAve15 dialog(group_dialog_resource());
    dialog.run_modal();
}
