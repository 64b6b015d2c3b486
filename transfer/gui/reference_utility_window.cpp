/*
 * Runs the menu that lists, renames, deletes and copies types between the station's tables and a
 * media set chosen by file. run_reference_utility shows the menu again after each action and
 * passes its code to one function, which opens a dialog for the type or pattern and hands the
 * answer to the transfer functions. The dialogs only collect names and choices; the table changes
 * happen in those calls, which work on the shared g_typedb. Functions that open a file dialog
 * return to the home directory at their end, and a media table or set opened here is closed here
 * before that.
 */
#include "transfer/gui/reference_utility_window.h"

#include <cstring>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/file_dialogs.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/paths.h"
#include "resources/boxes_ids.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "transfer/media_set.h"
#include "transfer/patterns.h"
#include "transfer/reference_utility.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// A null table or a field the table does not have gives an empty string. The buffer has one place
// beyond chars for the terminating zero, and the result is cut at the first zero.
std::string field_text(dbase::Table* table, const char* name, std::size_t chars) {
    dbase::Field* f = table ? table->field(name) : nullptr;
    if (!f) return {};
    std::string buf(chars + 1, '\0');
    f->copy_text(buf.data(), buf.size());
    buf.resize(buf.find('\0'));
    return buf;
}

// Searching backwards from position 0 can match only at the start, so "DEFAULT1" counts and
// "MYDEFAULT" does not.
bool is_default_name(const std::string& name) {
    return name.rfind("DEFAULT", 0) == 0;
}

// The TYPE of every record from the top in the table's order, "DEFAULT"
// names left out.
template <typename Add>
void each_listed_type(dbase::Table* table, Add add) {
    // The walk stops quietly at the first failed step, so the caller keeps the names it was given
    // up to then. It moves the table's current record.
    if (!table || table->record_count() < 1) return;
    for (dbase::Code c = table->top(); !dbase::failed(c) && !table->eof(); c = table->skip(1)) {
        const std::string type = field_text(table, "TYPE", 12);
        if (!is_default_name(type)) add(type);
    }
}

bool pattern_character(char ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    // strchr also finds the terminating zero of its string, so a zero character has to be ruled
    // out first. A blank is not in the set; left_pattern_field treats it as the end of the
    // pattern.
    return ch != '\0' && std::strchr("*?!#$%&'()-@^_`{}", ch) != nullptr;
}

void refresh(ui::Window* parent) {
    if (parent) parent->update_window();
}

// A Windows file dialog can change the process's current directory, and relative paths used
// afterwards would then resolve against the folder the user browsed to.
void back_home() {
    sys::set_current_dir(g_app.home_path);
}

int info_resource() {
    return dialog_resource(ids::message::kDialog);
}

}  // namespace

UtilCopy::UtilCopy(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::util_copy::kDialog), owner) {
    // The second number is the case that run_reference_utility switches on, so a new button needs
    // an entry in both places. Codes from 5 up also require the setup key code there, which makes
    // the numbering part of the access rule.
    static const int kButtons[][2] = {
        {ids::util_copy::kList, 1},    {ids::util_copy::kListMedia, 3},
        {ids::util_copy::kToMedia, 4}, {ids::util_copy::kFromMedia, 5},
        {ids::util_copy::kRename, 6},  {ids::util_copy::kDelete, 7}};
    for (const auto& b : kButtons) {
        // Copied into the handler by value, because b is gone by the time a button is clicked.
        const int code = b[1];
        on(b[0], ui::Notify::Clicked, [this, code] {
            code_ = code;
            end_dialog(ui::IDOK);
        });
    }
    on(ids::util_copy::kExit, ui::Notify::Clicked, [this] { on_cancel(); });
}

// The same menu object is shown again after each action, so code_ outlives a single showing. Zero
// is the code that ends the caller's loop.
void UtilCopy::on_cancel() {
    // Escape and the close box leave the menu: they must never run the last
    // choice (a delete or a rename) again.
    code_ = 0;
    end_dialog(ui::IDCANCEL);
}

UtilCopyTypeList::UtilCopyTypeList(std::string title, dbase::Table* table, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::util_copy_type_list::kDialog), owner),
      title_(std::move(title)),
      table_(table) {}

// Returns true on an empty or unreadable table too, so the dialog still opens, with nothing in its
// list. The rows are reached by seek and seek_next, which is why list_media_types creates an index
// on a media table before showing it.
bool UtilCopyTypeList::on_init() {
    set_text(title_);
    if (!table_) return true;
    long left = table_->record_count();
    if (left <= 0) return true;
    if (dbase::failed(table_->top()) || table_->seek("") != dbase::Code::found) return true;
    for (;;) {
        const std::string type = field_text(table_, "TYPE", 12);
        const std::string memo = field_text(table_, "MEMO", 27);
        if (!is_default_name(type))
            insert_string(ids::util_copy_type_list::kList, -1, type + "   " + memo);
        // The record count caps the walk: with 3 records left goes 3, 2, 1 and the third row ends
        // it before another seek. Records with a default name are counted as well, though not
        // listed.
        if (--left < 1 || table_->seek_next("") != dbase::Code::found) break;
    }
    return true;
}

UtilTypeList2::UtilTypeList2(std::string title, dbase::Table* table, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::util_type_list2::kDialog), owner),
      title_(std::move(title)),
      table_(table) {
    // A double click sets both pattern_ and the field, so that on_ok, which reads the field again,
    // finds the same name.
    on(ids::util_type_list2::kList, ui::Notify::DoubleClick, [this] {
        const int sel = cur_sel(ids::util_type_list2::kList);
        if (sel < 0) return;
        pattern_ = item_string(ids::util_type_list2::kList, sel).substr(0, 12);
        set_item_text(ids::util_type_list2::kPattern, pattern_);
    });
    on(ids::util_type_list2::kPattern, ui::Notify::KillFocus, [this] { left_pattern_field(); });
    on(ids::util_type_list2::kOk, ui::Notify::Clicked, [this] { on_ok(); });
}

bool UtilTypeList2::on_init() {
    set_text(title_);
    limit_text(ids::util_type_list2::kPattern, 12);
    each_listed_type(table_, [this](const std::string& type) {
        insert_string(ids::util_type_list2::kList, -1, type);
    });
    // This only highlights the default type. pattern_ stays empty until the user double-clicks a
    // row or types, so Ok right after opening does not act on the highlighted row.
    const std::string def = g_typedb.default_type_name[0];
    if (!def.empty()) {
        const int at = find_string(ids::util_type_list2::kList, -1, def);
        if (at >= 0) set_cur_sel(ids::util_type_list2::kList, at);
    }
    return true;
}

// Cuts the pattern at its first blank, and replaces it by twelve blanks if another character
// outside the set comes first: "AB C" becomes "AB", "AB/C" becomes all blanks. A leading blank
// leaves an empty pattern, which on_ok refuses. Only the first such character matters, as the loop
// ends there.
void UtilTypeList2::left_pattern_field() {
    std::string text = item_text(ids::util_type_list2::kPattern).substr(0, 12);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern_character(text[i])) continue;
        if (text[i] == ' ')
            text.resize(i);
        else
            text.assign(12, ' ');
        break;
    }
    set_item_text(ids::util_type_list2::kPattern, text);
    pattern_ = text;
}

void UtilTypeList2::on_ok() {
    // A pattern confirmed while its field has the focus is checked too.
    if (focus_item() == ids::util_type_list2::kPattern) left_pattern_field();
    // The field has the last word over a pattern taken earlier, so the name handed on is the one
    // the user sees.
    if (!pattern_.empty()) pattern_ = item_text(ids::util_type_list2::kPattern).substr(0, 12);
    if (pattern_.empty()) {
        // Ok stays without a type, and says so.
        show_error("Not valid name");
        set_focus_item(ids::util_type_list2::kPattern);
        return;
    }
    end_dialog(ui::IDOK);
}

UtilTypeRename::UtilTypeRename(dbase::Table* table, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::util_type_rename::kDialog), owner), table_(table) {
    // Bound to both notifications below, so a click on a row refreshes the From field whether or
    // not the selection changed.
    auto selected = [this] {
        const int sel = cur_sel(ids::util_type_rename::kList);
        if (sel >= 0)
            set_item_text(ids::util_type_rename::kFrom,
                          item_string(ids::util_type_rename::kList, sel));
    };
    on(ids::util_type_rename::kList, ui::Notify::SelChange, selected);
    on(ids::util_type_rename::kList, ui::Notify::ItemClick, selected);
    on(ids::util_type_rename::kTo, ui::Notify::KillFocus, [this] {
        set_item_text(ids::util_type_rename::kTo,
                      padded_type_name(item_text(ids::util_type_rename::kTo)));
    });
}

bool UtilTypeRename::on_init() {
    limit_text(ids::util_type_rename::kTo, 12);
    each_listed_type(table_, [this](const std::string& type) {
        insert_string(ids::util_type_rename::kList, -1, type);
    });
    return true;
}

// The old name is taken from the list's selection, not from the From field, and is empty when no
// row is selected. Neither name is judged here; both go to rename_type_as through rename_type.
void UtilTypeRename::on_ok() {
    const int sel = cur_sel(ids::util_type_rename::kList);
    old_name_ = sel >= 0 ? item_string(ids::util_type_rename::kList, sel) : std::string();
    new_name_ = item_text(ids::util_type_rename::kTo).substr(0, 12);
    end_dialog(ui::IDOK);
}

UtilOverWrite1::UtilOverWrite1(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::util_overwrite::kDialog), owner) {
    // The numbers are the answers ask_overwrite_rename returns: 0 takes the name in the field, 1
    // leaves the type out, 2 overwrites this and the following ones, 3 overwrites this one.
    on(ids::util_overwrite::kOk, ui::Notify::Clicked, [this] { finish(0); });
    on(ids::util_overwrite::kNo, ui::Notify::Clicked, [this] { finish(1); });
    on(ids::util_overwrite::kOverwriteAll, ui::Notify::Clicked, [this] { finish(2); });
    on(ids::util_overwrite::kOverwrite, ui::Notify::Clicked, [this] { finish(3); });
    // Typing a name asks for a new type under it: only Ok stays sensible.
    on(ids::util_overwrite::kName, ui::Notify::Changed, [this] {
        if (!ready_) return;
        enable_item(ids::util_overwrite::kOverwrite, false);
        enable_item(ids::util_overwrite::kOverwriteAll, false);
        enable_item(ids::util_overwrite::kOk, true);
    });
    on(ids::util_overwrite::kName, ui::Notify::KillFocus, [this] { take_name(); });
}

bool UtilOverWrite1::on_init() {
    // Filling the name field can raise the Changed notification, whose handler would enable Ok and
    // disable both overwrite buttons before the user typed anything. ready_ holds that handler off
    // until the dialog is set up.
    ready_ = false;
    limit_text(ids::util_overwrite::kName, 12);
    set_item_text(ids::util_overwrite::kName, name.substr(0, 12));
    enable_item(ids::util_overwrite::kOk, false);
    ready_ = true;
    return true;
}

void UtilOverWrite1::take_name() {
    name = padded_type_name(item_text(ids::util_overwrite::kName).substr(0, 12));
}

// The name is taken again here, since a button can be reached without the field having lost the
// focus. Only choice 0 needs a valid name; a refused one leaves the dialog open for another try.
void UtilOverWrite1::finish(int c) {
    take_name();
    if (c == 0 && !valid_type_name_text(name)) {
        show_error("Not valid name");
        return;
    }
    choice = c;
    end_dialog(ui::IDOK);
}

// Closing the dialog counts as No, so that a dismissed question never overwrites a type.
void UtilOverWrite1::on_cancel() {
    choice = 1;
    end_dialog(ui::IDCANCEL);
}

// Settles the name under which an incoming type is stored. A name the setup table does not hold
// returns 0 without a question. A new name is written back to the caller's buffer, which needs
// room for 13 bytes, and is looked up in turn: if "AB1" is stored and the user enters the free
// "AB2", name becomes "AB2" and the result is 0; if "AB2" is stored too, the question comes again
// for it.
int ask_overwrite_rename(char* name, ui::Window* parent) {
    std::string current = padded_type_name(name);
    if (!seek_type(g_typedb.tables.setup.table, current)) return 0;
    for (;;) {
        UtilOverWrite1 dialog(parent);
        dialog.name = current;
        if (dialog.run_modal() != ui::IDOK) return 1;
        if (dialog.name != current) {
            current = dialog.name;
            std::snprintf(name, 13, "%s", current.c_str());
            if (!seek_type(g_typedb.tables.setup.table, current)) return dialog.choice;
            continue;
        }
        // Choice 0 with the name unchanged settles nothing, as that name is still taken, so the
        // dialog is shown again.
        if (dialog.choice != 0) return dialog.choice;
    }
}

void show_available_setups(dbase::Table* table, ui::Window* parent) {
    UtilCopyTypeList list("Available Setup's", table, parent);
    list.run_modal();
}

void list_media_types(ui::Window* parent) {
    W3ReadFile dialog("Open DBS Data File", "*.dbs", "DBS Data Files(*.dbs)|*.dbs||", parent);
    if (dialog.run_modal() == 1) {
        refresh(parent);
        const std::string stem = media_base_name(dialog.path().substr(0, 299));
        // The table engine's first report goes into the box that says so.
        dbase::HeldReports held;
        // The reports must be held before the table is opened, so that the first one can be joined
        // to the message below instead of appearing by itself.
        if (open_media_table(MEDIA_DBS, stem) != 0) {
            close_media_table(MEDIA_DBS);
            const std::string first = held.take();
            show_error("Can not open file" + (first.empty() ? std::string() : "\n" + first));
        } else {
            dbase::Table* dbs = media_table(MEDIA_DBS);
            // The list walks the table by index, so it is shown only when the index could be
            // created. The table is closed either way.
            if (dbs->create_index(media_file_name(stem, ".MDX"), type_tag_list()))
                show_available_setups(dbs, parent);
            close_media_table(MEDIA_DBS);
        }
    }
    back_home();
}

void rename_type(ui::Window* parent) {
    UtilTypeRename dialog(g_typedb.tables.setup.table, parent);
    if (dialog.run_modal() != ui::IDOK) return;
    rename_type_as(g_typedb.loaded, dialog.old_name().c_str(), dialog.new_name().c_str());
}

void delete_types(ui::Window* parent) {
    UtilTypeList2 list("Type list - Select Type to Delete", g_typedb.tables.setup.table, parent);
    if (list.run_modal() != ui::IDOK) return;
    delete_types_matching(g_typedb.loaded, list.pattern().c_str());
}

// Checks for a match before asking for a file name, so the user is not sent through the save
// dialog for nothing. A pattern starting with '*' skips that search.
void export_types_to_media(ui::Window* parent) {
    UtilTypeList2 list("Type list - Select Type to Copy", g_typedb.tables.setup.table, parent);
    if (list.run_modal() == ui::IDOK && !list.pattern().empty()) {
        refresh(parent);
        const std::string pattern = list.pattern();
        if (pattern[0] != '*' && find_first_setup_match(pattern.c_str()) != 0) {
            show_error("Type not Found");
        } else {
            W3SaveFile save("Save Seleted Types to File", "DbsCopy.dbs", "Dbs Files(*.dbs)|*.dbs||",
                            parent);
            if (save.run_modal() == 1) {
                refresh(parent);
                const std::string base = media_base_name(save.path().substr(0, 299));
                InfoBox note(info_resource(), parent);
                bool shown = false;
                // The box is created at the first progress text, after its message is set, and
                // later texts only replace the message. If creation fails, shown stays false and
                // the next text tries again.
                write_media_set(pattern.c_str(), base, [&](const std::string& text) {
                    note.set_message(text);
                    if (!shown) shown = note.CreateModeless(note.resource_id());
                });
                note.DestroyWindow();
            }
        }
    }
    back_home();
}

void import_types_from_media(ui::Window* parent) {
    W3ReadFile dialog("Open DBS Data File", "*.dbs", "DBS Data Files(*.dbs)|*.dbs||", parent);
    const bool chosen = dialog.run_modal() == 1;
    refresh(parent);
    // The extension ".dbs" alone is 4 characters, so a usable path has to be longer.
    if (chosen && dialog.path().size() > 4) {
        InfoBox note(info_resource(), parent);
        note.set_message("\nPlease wait - working");
        note.CreateModeless(note.resource_id());
        const std::string base = media_base_name(dialog.path().substr(0, 299));
        // Once the set is open, each way on, whether a cancelled list, a pattern without a match
        // or a finished copy, reaches the one close_media_set below. A failed open does not call
        // it.
        if (!open_media_set(base)) {
            note.DestroyWindow();
        } else {
            UtilTypeList2 list("Type list - Select Type to Copy", media_table(MEDIA_DBS), parent);
            const bool ok = list.run_modal() == ui::IDOK;
            const std::string pattern = list.pattern();
            note.DestroyWindow();
            refresh(parent);
            if (ok && !pattern.empty()) {
                if (find_first_media_match(pattern.c_str()) != 0) {
                    show_error("Type not Found");
                } else {
                    note.set_message("\nPlease wait - working");
                    note.CreateModeless(note.resource_id());
                    // For a type whose name is already stored, the callback puts the question to
                    // the user and may change the name in place.
                    copy_types_from_media(
                        g_typedb.loaded, pattern.c_str(), base,
                        [parent](char* name) { return ask_overwrite_rename(name, parent); });
                    note.DestroyWindow();
                }
            }
            close_media_set();
        }
    }
    back_home();
}

// Access is cleared on entry, so the key code is asked for anew each time the utility opens. After
// that it holds for as long as the menu runs: a rename asks for the code, and a delete chosen next
// does not if access is still 1. Listing and copying to media need no code.
void run_reference_utility(ui::Window* parent) {
    UtilCopy menu(parent);
    g_settings.setup_access = 0;
    for (;;) {
        menu.run_modal();
        refresh(parent);
        const int code = menu.code();
        if (code == 0) return;
        if (code >= 5) {
            if (g_settings.setup_access == 0) {
                ask_setup_key_code(g_app.home_path);
                refresh(parent);
            }
            // Without access the choice is dropped and the menu comes back, rather than the
            // utility closing.
            if (g_settings.setup_access != 1) continue;
        }
        switch (code) {
            case 1:
                show_available_setups(g_typedb.tables.setup.table, parent);
                break;
            case 3:
                list_media_types(parent);
                break;
            case 4:
                export_types_to_media(parent);
                break;
            case 5:
                import_types_from_media(parent);
                break;
            case 6:
                rename_type(parent);
                break;
            case 7:
                delete_types(parent);
                break;
            default:
                break;
        }
        refresh(parent);
    }
}
