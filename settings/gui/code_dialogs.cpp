/*
 * Asks for access codes and edits the stored code lists. run_code_manager reads the master code
 * first: when none is set it opens the dialog that creates one, otherwise the code has to be typed
 * correctly before the list editor opens. The dialogs share g_settings.manager_code and its
 * length, and codes are compared in scrambled form. In the list editor, added and deleted codes
 * live in the list controls until OK writes them, while Disable flags and a new master code reach
 * g_settings at once, so Cancel has to put them back.
 */
#include "settings/gui/code_dialogs.h"

#include <cstring>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"

namespace {

constexpr const char* kManagerWriteError = "ERROR in save Vrn7.bin file";

// Space, digits and letters pass. The upper-case range starts at '@', the character just before
// 'A', so that one is taken as well.
bool allowed_code_char(char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= '@' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Keeps the order of what passes: "ab#1" gives "ab1".
std::string allowed_only(const std::string& text) {
    std::string out;
    for (char c : text)
        if (allowed_code_char(c)) out += c;
    return out;
}

// Drops what the code fields do not take, leaving the caret at the end.
void filter_code_field(ui::Dialog& d, int id) {
    std::string text = d.item_text(id);
    std::string kept = allowed_only(text);
    // The field is rewritten only if something was dropped. Filtered text passes the filter
    // unchanged, so a Changed notice caused by this write does not lead to another one.
    if (kept != text) d.set_item_text(id, kept);
}

}  // namespace

// --- KeyId -----------------------------------------------------------------

KeyId::KeyId(std::string caption, std::string label, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::key_id::kDialog), owner),
      caption_(std::move(caption)),
      label_(std::move(label)) {}

// Returns false after placing the focus itself, as PswEnter does; PswCreate places none and
// returns true.
bool KeyId::on_init() {
    set_text(caption_);
    set_item_text(ids::key_id::kLabel, label_.substr(0, 40));
    limit_text(ids::key_id::kCode, kMaxCodeLength);
    set_focus_item(ids::key_id::kCode);
    return false;
}

// The text is taken as typed, without the filter the code manager's fields use; the cut holds the
// length even if the field's limit did not.
void KeyId::on_ok() {
    code_ = item_text(ids::key_id::kCode).substr(0, kMaxCodeLength);
    end_dialog(ui::IDOK);
}

void KeyId::on_cancel() {
    code_.clear();
    end_dialog(ui::IDCANCEL);
}

// The callback tells Cancel from an empty entry: Cancel gives nullopt, OK on an empty field gives
// an empty string.
void install_code_entry() {
    set_code_entry([](const CodePromptRequest& r) -> std::optional<std::string> {
        KeyId prompt(r.caption, r.label, r.parent);
        if (prompt.run_modal() != ui::IDOK) return std::nullopt;
        return prompt.code();
    });
}

// --- PswCreate -------------------------------------------------------------

PswCreate::PswCreate(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::psw_create::kDialog), owner), home_(std::move(home)) {
    // Both fields share one handler; id is captured by value because it ends with its loop pass.
    for (int id : {ids::psw_create::kCode, ids::psw_create::kConfirm})
        on(id, ui::Notify::Changed, [this, id] { field_changed(id); });
    on(ids::psw_create::kOk, ui::Notify::Clicked, [this] { on_ok(); });
    // Enter, as in the code prompt, acts as Ok.
    on(ids::psw_create::kDefault, ui::Notify::Clicked, [this] { on_ok(); });
    on(ids::psw_create::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool PswCreate::on_init() {
    limit_text(ids::psw_create::kCode, kMaxCodeLength);
    limit_text(ids::psw_create::kConfirm, kMaxCodeLength);
    message_ = 0;
    return true;
}

// Editing either field withdraws the last complaint, so the shown message and message_ stay in
// step.
void PswCreate::field_changed(int id) {
    filter_code_field(*this, id);
    set_item_text(ids::psw_create::kMessage, " ");
    message_ = 0;
}

// Nothing in g_settings changes until both checks have passed; a failed check leaves the dialog
// open for another try. Five characters are refused, six are enough.
void PswCreate::on_ok() {
    std::string code = item_text(ids::psw_create::kCode).substr(0, kMaxCodeLength);
    std::string confirm = item_text(ids::psw_create::kConfirm).substr(0, kMaxCodeLength);
    if (code.size() <= 5) {
        set_item_text(ids::psw_create::kMessage, "Min 6 Char.");
        message_ = 2;
        return;
    }
    if (confirm != code) {
        set_item_text(ids::psw_create::kMessage, "Codes NOT identical");
        message_ = 1;
        return;
    }
    // The whole buffer is zeroed first, so a shorter code leaves no bytes of a longer old one
    // behind. The cut to kMaxCodeLength above bounds the copy.
    std::memset(g_settings.manager_code, 0, sizeof g_settings.manager_code);
    std::memcpy(g_settings.manager_code, code.data(), code.size());
    // Scrambling has to come before the write and before any later comparison, because PswEnter
    // scrambles the typed code and compares that.
    scramble_manager_code();
    if (write_manager_code(home_) != 0) show_fatal_error(kManagerWriteError);
    end_dialog(ui::IDOK);
}

// --- PswEnter --------------------------------------------------------------

PswEnter::PswEnter(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::psw_enter::kDialog), owner), home_(std::move(home)) {
    on(ids::psw_enter::kCode, ui::Notify::Changed,
       [this] { filter_code_field(*this, ids::psw_enter::kCode); });
    on(ids::psw_enter::kOk, ui::Notify::Clicked, [this] { on_ok(); });
    on(ids::psw_enter::kDefault, ui::Notify::Clicked, [this] { on_ok(); });
    on(ids::psw_enter::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool PswEnter::on_init() {
    limit_text(ids::psw_enter::kCode, kMaxCodeLength);
    set_focus_item(ids::psw_enter::kCode);
    return false;
}

// A wrong code and Cancel both end with IDCANCEL, so the caller cannot tell them apart. Under six
// characters the file is not even read, as PswCreate accepts no code that short.
void PswEnter::on_ok() {
    std::string code = item_text(ids::psw_enter::kCode).substr(0, kMaxCodeLength);
    if (code.size() < 6) {
        end_dialog(ui::IDCANCEL);
        return;
    }
    if (read_manager_code(home_) != 0) show_fatal_error(kManagerWriteError);
    scramble_code_text(code);
    // The length is compared too, because memcmp covers only the typed length and would accept a
    // code that merely begins like the stored one.
    bool match = static_cast<int>(code.size()) == g_settings.manager_code_length &&
                 std::memcmp(code.data(), g_settings.manager_code, code.size()) == 0;
    end_dialog(match ? ui::IDOK : ui::IDCANCEL);
}

// --- PswMgr ----------------------------------------------------------------

PswMgr::PswMgr(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::psw_mgr::kDialog), owner), home_(std::move(home)) {
    for (int k = 0; k < kCodeListCount; ++k) {
        int id = ids::psw_mgr::kLists[k];
        // Leaving a list forgets its selection but remembers the list, so that add_code still has
        // a target once the focus is on a button.
        on(id, ui::Notify::KillFocus, [this, k] {
            selected_[k] = -1;
            focused_list_ = k;
        });
        on(id, ui::Notify::SelChange, [this, k, id] { selected_[k] = cur_sel(id); });
        on(id, ui::Notify::Changed, [this, k] { field_changed(k); });
        if (kPswDisableBoxes[k])
            on(kPswDisableBoxes[k], ui::Notify::Clicked, [this, k] { disable_clicked(k); });
    }
    on(ids::psw_mgr::kOk, ui::Notify::Clicked, [this] { on_ok(); });
    on(ids::psw_mgr::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
    on(ids::psw_mgr::kDefault, ui::Notify::Clicked, [this] { add_code(); });
    on(ids::psw_mgr::kNewMaster, ui::Notify::Clicked, [this] { new_master_code(); });
}

// The copies for Cancel are taken before any control can act, since disable_clicked and PswCreate
// write straight into g_settings.
bool PswMgr::on_init() {
    std::copy(std::begin(g_settings.code_list_disabled), std::end(g_settings.code_list_disabled),
              disabled_at_open_.begin());
    std::memcpy(manager_code_at_open_, g_settings.manager_code, sizeof manager_code_at_open_);
    manager_length_at_open_ = g_settings.manager_code_length;

    focused_list_ = -1;
    selected_.fill(-1);
    CodeLists lists;
    read_access_code_records(home_, lists);
    for (int k = 0; k < kCodeListCount; ++k) {
        limit_text(ids::psw_mgr::kLists[k], kMaxCodeLength);
        for (const std::string& code : lists[k]) add_string(ids::psw_mgr::kLists[k], code);
        set_cur_sel(ids::psw_mgr::kLists[k], -1);
        if (kPswDisableBoxes[k]) {
            // Only the value 1 counts as disabled. A disabled list cannot be edited, but its codes
            // are still loaded here and written again by on_ok.
            check(kPswDisableBoxes[k], g_settings.code_list_disabled[k] == 1);
            enable_item(ids::psw_mgr::kLists[k], g_settings.code_list_disabled[k] != 1);
        }
    }
    return true;
}

void PswMgr::disable_clicked(int list) {
    bool on = is_checked(kPswDisableBoxes[list]);
    g_settings.code_list_disabled[list] = on ? 1 : 0;
    enable_item(ids::psw_mgr::kLists[list], !on);
}

// The list that has the focus now wins, otherwise the one left last; -1 until a list has been
// left.
int PswMgr::list_of_focus() const {
    int id = focus_item();
    for (int k = 0; k < kCodeListCount; ++k)
        if (ids::psw_mgr::kLists[k] == id) return k;
    return focused_list_;
}

// Emptying the field in one step right after choosing an entry deletes that entry. Any other edit
// resets selected_, so choosing an entry, typing over it and then clearing the text deletes
// nothing.
void PswMgr::field_changed(int list) {
    int id = ids::psw_mgr::kLists[list];
    if (list_of_focus() == list && item_text(id).empty() && selected_[list] >= 0) {
        delete_string(id, selected_[list]);
        set_cur_sel(id, -1);
        set_item_text(id, "");
    }
    selected_[list] = -1;
    filter_code_field(*this, id);
}

// Too short a code or a duplicate is ignored and its text stays in the field: "ABC" does nothing,
// "ABCD" is added unless the list already has it.
void PswMgr::add_code() {
    int list = list_of_focus();
    if (list < 0) return;
    int id = ids::psw_mgr::kLists[list];
    std::string text = item_text(id);
    if (text.size() < 4) return;
    for (int i = 0; i < count(id); ++i)
        if (item_string(id, i) == text) return;
    add_string(id, text);
    set_cur_sel(id, -1);
    set_item_text(id, "");
    selected_[list] = -1;
}

// The result is not needed: PswCreate stores and writes the code itself, and on_cancel finds a
// change by comparing with its copies.
void PswMgr::new_master_code() {
    PswCreate create(home_, this);
    create.run_modal();
}

// The list controls are the working copy, so all lists, disabled ones included, are gathered from
// them and written together.
void PswMgr::on_ok() {
    CodeLists lists;
    for (int k = 0; k < kCodeListCount; ++k)
        for (int i = 0; i < count(ids::psw_mgr::kLists[k]); ++i)
            lists[k].push_back(item_string(ids::psw_mgr::kLists[k], i));
    switch (write_access_code_lists(home_, lists)) {
        case CodeListsWrite::Done:
            break;
        case CodeListsWrite::NotCreated:
            message_box("Data not saved!", "Error Message", BoxIcon::Error);
            break;
        case CodeListsWrite::WriteFailed:
            message_box("Error in save data!", "Error Message", BoxIcon::Error);
            break;
    }
    end_dialog(ui::IDOK);
}

void PswMgr::on_cancel() {
    std::copy(disabled_at_open_.begin(), disabled_at_open_.end(), g_settings.code_list_disabled);
    // A new master code written meanwhile would leave Z950-X.BIN, still
    // scrambled under the old one, unreadable.
    if (g_settings.manager_code_length != manager_length_at_open_ ||
        std::memcmp(g_settings.manager_code, manager_code_at_open_, sizeof manager_code_at_open_) !=
            0) {
        // Code and length are restored as a pair before the write, which puts the old master code
        // back on disk too.
        std::memcpy(g_settings.manager_code, manager_code_at_open_, sizeof manager_code_at_open_);
        g_settings.manager_code_length = manager_length_at_open_;
        if (write_manager_code(home_) != 0) show_fatal_error(kManagerWriteError);
    }
    end_dialog(ui::IDCANCEL);
}

// The code has to be read before is_manager_code_set can judge it; a failed read ends the command.
// After creating a first master code the manager does not open, so the command must be given
// again.
void run_code_manager(const std::string& home, ui::Window* owner) {
    if (read_manager_code(home) != 0) return;
    if (!is_manager_code_set()) {
        PswCreate create(home, owner);
        create.run_modal();
        return;
    }
    PswEnter enter(home, owner);
    if (enter.run_modal() != ui::IDOK) return;
    PswMgr manager(home, owner);
    manager.run_modal();
}
