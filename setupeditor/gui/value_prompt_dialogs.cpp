/*
 * Connects the value prompts to dialog windows. The base template turns edit notifications into
 * calls on prompt_, passing a DialogView made for that one call, and each dialog class adds only
 * its control ids and its own buttons or lists. The flow is open on init, changed or focus_lost
 * during typing, then ok, which works on g_typedb.loaded before the dialog ends.
 */
#include "setupeditor/gui/value_prompt_dialogs.h"

#include <algorithm>

#include "setupeditor/gui/dialog_view.h"
#include "typedb/typedb_state.h"

using namespace ids::ave_limit;
using namespace ids::f_limit;
using namespace ids::q_limit;
using namespace ids::move_data;
using namespace ids::new_value;

template <class Prompt>
ValuePromptDialog<Prompt>::ValuePromptDialog(int resource_id, ui::Window* owner,
                                             std::initializer_list<int> edits,
                                             std::initializer_list<int> left_on_ok)
    : ui::Dialog(resource_id, owner), left_on_ok_(left_on_ok) {
    for (int id : edits) {
        on(id, ui::Notify::Changed, [this, id] {
            if (filling_ || ending()) return;
            DialogView view(*this);
            prompt_.changed(view, id);
        });
    }
    // Only a prompt that has a focus_lost method gets these handlers; for the others the block is
    // not compiled, so they need no empty method.
    if constexpr (requires(Prompt p, DialogControls & c) { p.focus_lost(c, 0); }) {
        for (int id : left_on_ok) {
            on(id, ui::Notify::KillFocus, [this, id] {
                if (filling_ || ending()) return;
                DialogView view(*this);
                prompt_.focus_lost(view, id);
            });
        }
    }
}

template <class Prompt>
bool ValuePromptDialog<Prompt>::on_init() {
    // Setting texts in open can raise Changed; the flag keeps the prompt from taking its own
    // filling as typing.
    filling_ = true;
    DialogView view(*this);
    prompt_.open(g_typedb.loaded, view);
    filling_ = false;
    return true;
}

template <class Prompt>
void ValuePromptDialog<Prompt>::on_ok() {
    if constexpr (requires(Prompt p, DialogControls & c) { p.focus_lost(c, 0); }) {
        // focus_lost has to run before ok, so that ok works with the corrected value.
        const int id = focus_item();
        if (std::find(left_on_ok_.begin(), left_on_ok_.end(), id) != left_on_ok_.end()) {
            DialogView view(*this);
            prompt_.focus_lost(view, id);
        }
    }
    prompt_.ok(g_typedb.loaded);
    end_dialog(ui::IDOK);
}

// The template's members are defined only in this file, so a new prompt type has to be
// instantiated here.
template class ValuePromptDialog<AveLimitPrompt>;
template class ValuePromptDialog<FLimitPrompt>;
template class ValuePromptDialog<QLimitPrompt>;
template class ValuePromptDialog<MoveDataPrompt>;
template class ValuePromptDialog<NewValuePrompt>;

GetAveTestLimit::GetAveTestLimit(int resource_id, ui::Window* owner)
    : ValuePromptDialog(resource_id, owner, {kAveUpper, kAveLower}, {kAveUpper, kAveLower}) {
    on(kAveReset, ui::Notify::Clicked, [this] {
        DialogView view(*this);
        prompt_.reset(view);
    });
    // This button goes through on_ok too, so an edit still in focus is finished first.
    on(kAveOk, ui::Notify::Clicked, [this] { on_ok(); });
}

qsmqfset::qsmqfset(int resource_id, ui::Window* owner)
    : ValuePromptDialog(resource_id, owner, {kFHigh, kFLow}) {}

qsm_qset::qsm_qset(int resource_id, ui::Window* owner)
    : ValuePromptDialog(resource_id, owner, {kQHigh, kQLow, kQRe}, {kQRe}) {
    on(kQMethods, ui::Notify::SelChange, [this] {
        DialogView view(*this);
        prompt_.method_selected(view);
    });
}

qsm19mv::qsm19mv(int resource_id, ui::Window* owner)
    : ValuePromptDialog(resource_id, owner, {kMove}) {}

qsmt19nv::qsmt19nv(int resource_id, ui::Window* owner)
    : ValuePromptDialog(resource_id, owner, {kNewValue}) {}
