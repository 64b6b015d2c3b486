#include "transfer/gui/reference_utility_window.h"

#include <cstring>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/file_dialogs.h"
#include "platform/sys/paths.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "transfer/media_set.h"
#include "transfer/patterns.h"
#include "transfer/reference_utility.h"
#include "typedb/globals.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"

namespace {

std::string field_text(dbase::Table* table, const char* name, std::size_t chars) {
    dbase::Field* f = table ? table->field(name) : nullptr;
    if (!f) return {};
    std::string buf(chars + 1, '\0');
    f->copy_text(buf.data(), buf.size());
    buf.resize(buf.find('\0'));
    return buf;
}

bool is_default_name(const std::string& name) {
    return name.rfind("DEFAULT", 0) == 0;
}

// The TYPE of every record from the top in the table's order, "DEFAULT"
// names left out.
template <typename Add>
void each_listed_type(dbase::Table* table, Add add) {
    if (!table || table->record_count() < 1) return;
    for (dbase::Code c = table->top(); !dbase::failed(c) && !table->eof(); c = table->skip(1)) {
        const std::string type = field_text(table, "TYPE", 12);
        if (!is_default_name(type)) add(type);
    }
}

bool pattern_character(char ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    return ch != '\0' && std::strchr("*?!#$%&'()-@^_`{}", ch) != nullptr;
}

void refresh(ui::Window* parent) {
    if (parent) parent->update_window();
}

void back_home() {
    sys::set_current_dir(g_app.home_path);
}

int info_resource() {
    return dialog_resource(271, 58, 649);
}

}  // namespace

UtilCopy::UtilCopy(ui::Window* owner)
    : ui::Dialog(dialog_resource(IDD_UTIL_COPY[0], IDD_UTIL_COPY[1], IDD_UTIL_COPY[2]), owner) {
    static const int kButtons[][2] = {{IDC_REF_LIST, 1},     {IDC_REF_LIST_MEDIA, 3},
                                      {IDC_REF_TO_MEDIA, 4}, {IDC_REF_FROM_MEDIA, 5},
                                      {IDC_REF_RENAME, 6},   {IDC_REF_DELETE, 7}};
    for (const auto& b : kButtons) {
        const int code = b[1];
        on(b[0], ui::Notify::Clicked, [this, code] {
            code_ = code;
            end_dialog(ui::IDOK);
        });
    }
    on(IDC_REF_EXIT, ui::Notify::Clicked, [this] { on_cancel(); });
}

void UtilCopy::on_cancel() {
    // Escape and the close box leave the menu: they must never run the last
    // choice (a delete or a rename) again.
    code_ = 0;
    end_dialog(ui::IDCANCEL);
}

UtilCopyTypeList::UtilCopyTypeList(std::string title, dbase::Table* table, ui::Window* owner)
    : ui::Dialog(dialog_resource(IDD_UTIL_COPY_TYPE_LIST[0], IDD_UTIL_COPY_TYPE_LIST[1],
                                 IDD_UTIL_COPY_TYPE_LIST[2]),
                 owner),
      title_(std::move(title)),
      table_(table) {}

bool UtilCopyTypeList::on_init() {
    set_text(title_);
    if (!table_) return true;
    long left = table_->record_count();
    if (left <= 0) return true;
    if (dbase::failed(table_->top()) || table_->seek("") != dbase::Code::found) return true;
    for (;;) {
        const std::string type = field_text(table_, "TYPE", 12);
        const std::string memo = field_text(table_, "MEMO", 27);
        if (!is_default_name(type)) insert_string(IDC_COPY_TYPE_LIST, -1, type + "   " + memo);
        if (--left < 1 || table_->seek_next("") != dbase::Code::found) break;
    }
    return true;
}

UtilTypeList2::UtilTypeList2(std::string title, dbase::Table* table, ui::Window* owner)
    : ui::Dialog(
          dialog_resource(IDD_UTIL_TYPE_LIST2[0], IDD_UTIL_TYPE_LIST2[1], IDD_UTIL_TYPE_LIST2[2]),
          owner),
      title_(std::move(title)),
      table_(table) {
    on(IDC_PATTERN_LIST, ui::Notify::DoubleClick, [this] {
        const int sel = cur_sel(IDC_PATTERN_LIST);
        if (sel < 0) return;
        pattern_ = item_string(IDC_PATTERN_LIST, sel).substr(0, 12);
        set_item_text(IDC_PATTERN, pattern_);
    });
    on(IDC_PATTERN, ui::Notify::KillFocus, [this] { left_pattern_field(); });
    on(IDC_PATTERN_OK, ui::Notify::Clicked, [this] { on_ok(); });
}

bool UtilTypeList2::on_init() {
    set_text(title_);
    limit_text(IDC_PATTERN, 12);
    each_listed_type(
        table_, [this](const std::string& type) { insert_string(IDC_PATTERN_LIST, -1, type); });
    const std::string def = g_default_type_name[0];
    if (!def.empty()) {
        const int at = find_string(IDC_PATTERN_LIST, -1, def);
        if (at >= 0) set_cur_sel(IDC_PATTERN_LIST, at);
    }
    return true;
}

void UtilTypeList2::left_pattern_field() {
    std::string text = item_text(IDC_PATTERN).substr(0, 12);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern_character(text[i])) continue;
        if (text[i] == ' ')
            text.resize(i);
        else
            text.assign(12, ' ');
        break;
    }
    set_item_text(IDC_PATTERN, text);
    pattern_ = text;
}

void UtilTypeList2::on_ok() {
    // A pattern confirmed while its field has the focus is checked too.
    if (focus_item() == IDC_PATTERN) left_pattern_field();
    if (pattern_.empty()) return;
    pattern_ = item_text(IDC_PATTERN).substr(0, 12);
    if (pattern_.empty()) return;
    end_dialog(ui::IDOK);
}

UtilTypeRename::UtilTypeRename(dbase::Table* table, ui::Window* owner)
    : ui::Dialog(dialog_resource(IDD_UTIL_TYPE_RENAME[0], IDD_UTIL_TYPE_RENAME[1],
                                 IDD_UTIL_TYPE_RENAME[2]),
                 owner),
      table_(table) {
    auto selected = [this] {
        const int sel = cur_sel(IDC_RENAME_LIST);
        if (sel >= 0) set_item_text(IDC_RENAME_FROM, item_string(IDC_RENAME_LIST, sel));
    };
    on(IDC_RENAME_LIST, ui::Notify::SelChange, selected);
    on(IDC_RENAME_LIST, ui::Notify::ItemClick, selected);
    on(IDC_RENAME_TO, ui::Notify::KillFocus,
       [this] { set_item_text(IDC_RENAME_TO, padded_type_name(item_text(IDC_RENAME_TO))); });
}

bool UtilTypeRename::on_init() {
    limit_text(IDC_RENAME_TO, 12);
    each_listed_type(table_,
                     [this](const std::string& type) { insert_string(IDC_RENAME_LIST, -1, type); });
    return true;
}

void UtilTypeRename::on_ok() {
    const int sel = cur_sel(IDC_RENAME_LIST);
    old_name_ = sel >= 0 ? item_string(IDC_RENAME_LIST, sel) : std::string();
    new_name_ = item_text(IDC_RENAME_TO).substr(0, 12);
    end_dialog(ui::IDOK);
}

UtilOverWrite1::UtilOverWrite1(ui::Window* owner)
    : ui::Dialog(
          dialog_resource(IDD_UTIL_OVERWRITE[0], IDD_UTIL_OVERWRITE[1], IDD_UTIL_OVERWRITE[2]),
          owner) {
    on(IDC_OVERWRITE_OK, ui::Notify::Clicked, [this] { finish(0); });
    on(IDC_OVERWRITE_NO, ui::Notify::Clicked, [this] { finish(1); });
    on(IDC_OVERWRITE_ALL, ui::Notify::Clicked, [this] { finish(2); });
    on(IDC_OVERWRITE, ui::Notify::Clicked, [this] { finish(3); });
    // Typing a name asks for a new type under it: only Ok stays sensible.
    on(IDC_OVERWRITE_NAME, ui::Notify::Changed, [this] {
        if (!ready_) return;
        enable_item(IDC_OVERWRITE, false);
        enable_item(IDC_OVERWRITE_ALL, false);
        enable_item(IDC_OVERWRITE_OK, true);
    });
    on(IDC_OVERWRITE_NAME, ui::Notify::KillFocus, [this] { take_name(); });
}

bool UtilOverWrite1::on_init() {
    ready_ = false;
    limit_text(IDC_OVERWRITE_NAME, 12);
    set_item_text(IDC_OVERWRITE_NAME, name.substr(0, 12));
    enable_item(IDC_OVERWRITE_OK, false);
    ready_ = true;
    return true;
}

void UtilOverWrite1::take_name() {
    name = padded_type_name(item_text(IDC_OVERWRITE_NAME).substr(0, 12));
}

void UtilOverWrite1::finish(int c) {
    take_name();
    if (c == 0 && !valid_type_name_text(name)) {
        show_error("Not valid name");
        return;
    }
    choice = c;
    end_dialog(ui::IDOK);
}

void UtilOverWrite1::on_cancel() {
    choice = 1;
    end_dialog(ui::IDCANCEL);
}

int ask_overwrite_rename(char* name, ui::Window* parent) {
    std::string current = padded_type_name(name);
    if (!seek_type(g_setup_table, current)) return 0;
    for (;;) {
        UtilOverWrite1 dialog(parent);
        dialog.name = current;
        if (dialog.run_modal() != ui::IDOK) return 1;
        if (dialog.name != current) {
            current = dialog.name;
            std::snprintf(name, 13, "%s", current.c_str());
            if (!seek_type(g_setup_table, current)) return dialog.choice;
            continue;
        }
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
        if (open_media_table(MEDIA_DBS, stem) != 0) {
            close_media_table(MEDIA_DBS);
            show_error("Can not open file");
        } else {
            dbase::Table* dbs = media_table(MEDIA_DBS);
            if (dbs->create_index(media_file_name(stem, ".MDX"), type_tag_list()))
                show_available_setups(dbs, parent);
            close_media_table(MEDIA_DBS);
        }
    }
    back_home();
}

void rename_type(ui::Window* parent) {
    UtilTypeRename dialog(g_setup_table, parent);
    if (dialog.run_modal() != ui::IDOK) return;
    rename_type_as(dialog.old_name().c_str(), dialog.new_name().c_str());
}

void delete_types(ui::Window* parent) {
    UtilTypeList2 list("Type list - Select Type to Delete", g_setup_table, parent);
    if (list.run_modal() != ui::IDOK) return;
    delete_types_matching(list.pattern().c_str());
}

void export_types_to_media(ui::Window* parent) {
    UtilTypeList2 list("Type list - Select Type to Copy", g_setup_table, parent);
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
    if (chosen && dialog.path().size() > 4) {
        InfoBox note(info_resource(), parent);
        note.set_message("\nPlease wait - working");
        note.CreateModeless(note.resource_id());
        const std::string base = media_base_name(dialog.path().substr(0, 299));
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
                    copy_types_from_media(pattern.c_str(), base, [parent](char* name) {
                        return ask_overwrite_rename(name, parent);
                    });
                    note.DestroyWindow();
                }
            }
            close_media_set();
        }
    }
    back_home();
}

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
            if (g_settings.setup_access != 1) continue;
        }
        switch (code) {
            case 1:
                show_available_setups(g_setup_table, parent);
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
