/*
 * Lets the user pick a stored type or type its name, and puts the result into the active system's
 * slot. on_init fills the list and proposes the default type; later events on the list or the name
 * field move result_ between 'C' and 'X'. on_ok checks the name once more and stores it only while
 * result_ is not 'X'. Callers learn the outcome from result(), since OK closes the dialog either
 * way.
 */
#include "typedb/gui/type_list_dialog.h"

#include <algorithm>
#include <cstdio>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kNameChars = NAME_SIZE - 1;

// The extra byte keeps a terminator behind a value of full width, which the cut at the first zero
// byte relies on. A field the table does not have gives an empty string.
std::string field_text(dbase::Table* table, const char* name, std::size_t chars) {
    dbase::Field* f = table->field(name);
    if (!f) return {};
    std::string buf(chars + 1, '\0');
    f->copy_text(buf.data(), buf.size());
    buf.resize(buf.find('\0'));
    return buf;
}

// Cuts before padding, so the result has exactly 12 characters: "ABC" gets nine blanks, and a name
// of 14 loses its last two.
std::string padded_name(std::string name) {
    name.resize(std::min<std::size_t>(name.size(), kNameChars));
    name.resize(kNameChars, ' ');
    return name;
}

// True for an empty name as well, which is why on_ok tests for blanks separately.
bool all_valid(const std::string& name) {
    return std::all_of(name.begin(), name.end(), valid_type_name_char);
}

}  // namespace

bool valid_type_name_char(char c) {
    // The double quote, comma, full stop, slash and vertical bar fall between the ranges and are
    // refused, as is every byte from 0x7E up, which includes all non-ASCII letters.
    auto u = static_cast<unsigned char>(c);
    return u == 0x20 || u == 0x21 || (u >= 0x23 && u <= 0x29) || u == 0x2D ||
           (u >= 0x30 && u <= 0x39) || (u >= 0x40 && u <= 0x5A) || (u >= 0x5E && u <= 0x7B) ||
           u == 0x7D;
}

TypeList::TypeList(std::string caption, dbase::Table* table, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::type_list::kDialog), owner),
      caption_(std::move(caption)),
      table_(table) {
    on(ids::type_list::kList, ui::Notify::SelChange, [this] { selected(); });
    // A click takes the line even when it is selected already (after a
    // name was typed over it); a double click takes it and closes.
    on(ids::type_list::kList, ui::Notify::ItemClick, [this] { selected(); });
    on(ids::type_list::kList, ui::Notify::DoubleClick, [this] {
        selected();
        on_ok();
    });
    on(ids::type_list::kName, ui::Notify::KillFocus, [this] { left_name_field(); });
}

bool TypeList::on_init() {
    slot_ = active_system_slot();
    set_text(caption_);
    result_ = 'X';
    limit_text(ids::type_list::kName, kNameChars);
    fill_list();
    std::string def(g_typedb.default_type_name[slot_]);
    select_string(ids::type_list::kList, -1, def);
    set_item_text(ids::type_list::kName, def);
    // With a default type present, OK is enough to accept it without touching the list.
    if (!def.empty()) result_ = 'C';
    return true;
}

void TypeList::fill_list() {
    if (!table_) return;
    long left = table_->record_count();
    if (left <= 0) return;
    if (table_->top() != dbase::Code::ok || table_->seek("") != dbase::Code::found) return;
    for (;;) {
        std::string type = field_text(table_, "TYPE", kNameChars);
        std::string memo = field_text(table_, "MEMO", MEMO_SIZE - 1);
        // Hides every type whose name begins with DEFAULT, so "DEFAULT1" is left out too. Hidden
        // records still count down in left, which bounds the loop by the record count taken at the
        // start.
        if (type.rfind("DEFAULT", 0) != 0)
            insert_string(ids::type_list::kList, -1, padded_name(type) + "   " + memo);
        if (--left < 1 || table_->skip() != dbase::Code::ok || table_->eof()) break;
    }
}

void TypeList::selected() {
    int sel = cur_sel(ids::type_list::kList);
    if (sel < 0) return;
    // Relies on fill_list padding each name to 12 characters: the first 12 of the line are the
    // name, and the blanks and memo after it are dropped.
    set_item_text(ids::type_list::kName,
                  item_string(ids::type_list::kList, sel).substr(0, kNameChars));
    result_ = 'C';
}

void TypeList::left_name_field() {
    result_ = 'C';
    std::string name = item_text(ids::type_list::kName).substr(0, kNameChars);
    if (!all_valid(name)) result_ = 'X';
}

void TypeList::on_ok() {
    // The check also holds for a name confirmed while the field has the
    // focus, and a name of blanks names no type.
    if (focus_item() == ids::type_list::kName) left_name_field();
    std::string name = item_text(ids::type_list::kName).substr(0, kNameChars);
    // This test can only withdraw a choice, never grant one, so an earlier 'X' stands even if the
    // name is now valid.
    if (!all_valid(name) || name.find_first_not_of(' ') == std::string::npos) result_ = 'X';
    if (result_ != 'X')
        std::snprintf(g_typedb.loaded.type_name[slot_], NAME_SIZE, "%s", padded_name(name).c_str());
    end_dialog(ui::IDOK);
}

void TypeList::on_cancel() {
    result_ = 'X';
    end_dialog(ui::IDCANCEL);
}

char choose_setup_type(dbase::Table* table, int kind) {
    static const char* const kCaptions[] = {"Available Setup's", "Available Setup's for SYSTEM 1",
                                            "Available Setup's for SYSTEM 2",
                                            "Available Setup's for SYSTEM 3"};
    // kind selects nothing but the caption, and a value outside 0..3 leaves that empty. The slot
    // written to comes from active_system_slot(), so the right system must be active before the
    // call.
    TypeList dialog(kind >= 0 && kind <= 3 ? kCaptions[kind] : "", table);
    dialog.run_modal();
    return dialog.result();
}

char choose_setup_type(int kind) {
    return choose_setup_type(g_typedb.tables.setup.table, kind);
}
