/*
 * Runs the two operator flows that carry types to and from a text file. Export goes through the
 * type list, the save dialog and the format question in turn; each answer decides whether the next
 * step runs, and the shared loaded type and transfer state receive the picks before the text is
 * written. Import asks for a file and hands it to the type text reader, which reports progress
 * through two callbacks. Both flows end by setting the current directory back to the home path,
 * also when the operator backs out.
 */
#include "transfer/gui/type_text_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/file_dialogs.h"
#include "platform/sys/paths.h"
#include "resources/boxes_ids.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "transfer/state.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"
#include "utility/gui/select_dialogs.h"

namespace {

int info_box_resource() {
    return dialog_resource(ids::message::kDialog);
}

void refresh(ui::Window* parent) {
    if (parent) parent->update_window();
}

}  // namespace

UtilExportList::UtilExportList(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::util_export_list::kDialog), owner) {
    // Both events lead to pick(), which only copies the current row, so it does no harm when one
    // click raises the two of them.
    on(ids::util_export_list::kList, ui::Notify::SelChange, [this] { pick(); });
    on(ids::util_export_list::kList, ui::Notify::ItemClick, [this] { pick(); });
    on(ids::util_export_list::kSelected, ui::Notify::Clicked, [this] {
        if (picked_ == 0) return;
        choice_ = 1;
        name_ = item_text(ids::util_export_list::kName).substr(0, TYPE_NAME_LEN);
        end_dialog(ui::IDOK);
    });
    // Needs no picked row, unlike the handler above: the name may be empty here, and choice 2
    // exports without loading a single type.
    on(ids::util_export_list::kAll, ui::Notify::Clicked, [this] {
        choice_ = 2;
        name_ = item_text(ids::util_export_list::kName).substr(0, TYPE_NAME_LEN);
        end_dialog(ui::IDOK);
    });
    on(ids::util_export_list::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool UtilExportList::on_init() {
    choice_ = 0;
    picked_ = 0;
    name_.clear();
    set_item_text(ids::util_export_list::kName, "");
    if (g_typedb.tables.setup.table) {
        for (dbase::Code rc = g_typedb.tables.setup.table->top();
             rc == dbase::Code::ok && !g_typedb.tables.setup.table->eof();
             rc = g_typedb.tables.setup.table->skip(1)) {
            // Names are blank padded to a fixed length before they are listed. The test looks at
            // the start only: "DEFAULT" and "DEFAULT2" are left out, "MY DEFAULT" is listed.
            dbase::Field* f = g_typedb.tables.setup.table->field("TYPE");
            std::string name = f ? f->text() : std::string();
            name.resize(TYPE_NAME_LEN, ' ');
            if (name.rfind("DEFAULT", 0) != 0) add_string(ids::util_export_list::kList, name);
        }
    }
    return true;
}

void UtilExportList::pick() {
    const int sel = cur_sel(ids::util_export_list::kList);
    if (sel < 0) return;
    name_ = item_string(ids::util_export_list::kList, sel);
    set_item_text(ids::util_export_list::kName, name_);
    picked_ = 1;
}

void UtilExportList::on_cancel() {
    // The export reads choice() and ignores the result of run_modal(), so this zero is what stops
    // it.
    choice_ = 0;
    end_dialog(ui::IDCANCEL);
}

void export_types_to_text(ui::Window* parent) {
    const std::string home = g_app.home_path;
    InfoBox note(info_box_resource(), parent);
    UtilExportList list(parent);
    UtilLineDelim format(false);
    list.run_modal();
    std::snprintf(g_typedb.loaded.type_name[0], NAME_SIZE, "%s", list.name().c_str());
    refresh(parent);
    const int choice = list.choice();
    g_transfer.export_choice = static_cast<std::int16_t>(choice);
    // Choice 2 passes without the load, choice 1 only when the load returns 0, and choice 0 fails
    // both tests, so that no later dialog opens.
    bool go = choice == 2 ||
              (choice == 1 && load_type_for_export(g_typedb.loaded, list.name().c_str()) == 0);
    std::string path;
    if (go) {
        W3SaveFile save("Save Exported Data to File", "V7export.txt", "Data Files(*.txt)|*.txt||",
                        parent);
        go = save.run_modal() == ui::IDOK;
        path = save.path();
        refresh(parent);
    }
    if (go) {
        format.run_modal();
        refresh(parent);
        go = format.answer() != 1;
    }
    if (go) {
        g_transfer.delimiter_choice = static_cast<std::int16_t>(format.delimiter());
        g_transfer.line_length_choice = static_cast<std::int16_t>(format.line_length());
        if (choice == 1) {
            note.set_message("\nPlease wait - working");
            note.CreateModeless(info_box_resource());
            export_one_type_text(g_typedb.loaded, g_typedb.loaded.type_name[0], path,
                                 format.delimiter(), format.line_length());
            note.DestroyWindow();
        } else {
            note.set_message("\nPlease wait");
            note.CreateModeless(info_box_resource());
            // The import derives the companion path from the text file's path with the same
            // function, which is how it finds the adaptive section again.
            export_all_types_text(g_typedb.loaded, path, export_companion_path(path),
                                  format.delimiter(), format.line_length(),
                                  [&](const std::string& text) { note.set_message(text); });
            note.DestroyWindow();
        }
    }
    sys::set_current_dir(home);
}

void import_setup_text(ui::Window* parent) {
    const std::string home = g_app.home_path;
    W3ReadFile open("Open File to Import", "*.txt", "Files(*.txt)|*.txt||", parent);
    const bool chosen = open.run_modal() == ui::IDOK;
    refresh(parent);
    if (chosen) {
        InfoBox note(info_box_resource(), parent);
        ImportProgress progress;
        // Called once for each type about to be stored, with close following before the next. The
        // callbacks hold the note by reference, so it must outlive the import call.
        progress.show = [&](const std::string& text) {
            note.set_message(text);
            note.CreateModeless(info_box_resource());
        };
        progress.close = [&] { note.DestroyWindow(); };
        import_type_text_file(g_typedb.loaded, open.path(), progress);
    }
    sys::set_current_dir(home);
}
