#include "transfer/export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "adaptive/text.h"
#include "app/boxes.h"
#include "app/chosen_work.h"
#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "transfer/import.h"
#include "transfer/state.h"
#include "transfer/type_text.h"
#include "transfer/type_values.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

std::string padded(const char* name) {
    std::string n(name, strnlen(name, TYPE_NAME_LEN));
    n.resize(TYPE_NAME_LEN, ' ');
    return n;
}

// Everything of the type but V7SETUP, which the caller has read. The
// adaptive averages of kinds without stored curves are cleared, so that no
// other type's curves go out with this one.
void load_rest_of_type(LoadedType& loaded, const char* name, const char* curve_message) {
    if (read_curves_of_type(name, 0, 0, 0) == 1) show_error(curve_message);
    read_fave_record(name, 0, 0);
    read_s_ave_record(name, 0, 0);
    read_ph_setup_record(name, 0, 0);
    if (read_ph_curves(name, 0) != 0) show_error("ERROR in read PH_CURVE.DBF file");
    for (std::int16_t* block : {loaded.curves.ai_ave_U_data[0], loaded.curves.ai_ave_R_data[0]})
        if (block) std::fill(block, block + AI_KINDS * AI_POINTS, std::int16_t{0});
    read_ai_setup_record(loaded, name, 0);
    if (read_ai_curves(loaded, name, 0) != 0) show_error("ERROR in read AI_CURVE.DBF file");
}

// The two files of an export as they grow, type after type, and what the
// import of each type's text gives back otherwise than it is stored.
struct ExportTexts {
    std::string text, ai;
    std::vector<std::string> not_carried;
};

// A type the import of its text would refuse is not written: a copy the
// station makes reads back as what it copied, or is not made. The text is
// read back as the import of a new type reads it; a type it takes with a
// value it gives back otherwise is written (the rest of the type carries),
// and the box at the end names the value.
// False when the type is left out (its box said why).
bool add_type(LoadedType& loaded, int first, ExportTexts& texts, int delimiter, int line_length,
              const std::string& path) {
    std::string text, ai;
    if (!export_type_text(loaded, first, text, delimiter, line_length)) return false;
    export_ai_text(loaded, 1, ai, delimiter, line_length);
    const std::string name = shown_type_name(loaded.type_name[0]);
    TextReadBack back{import_refusal(loaded), {}};
    if (!back.refusal) back = read_back_type_text(loaded, text, ai);
    if (back.refusal) {
        show_error("Type " + name + " was not exported to " + path +
                   ": the import of the text would refuse it.\n" + *back.refusal + ".");
        return false;
    }
    for (const std::string& line : back.changed) texts.not_carried.push_back(name + ": " + line);
    texts.text += text;
    export_ai_text(loaded, first, texts.ai, delimiter, line_length);
    ++g_transfer.exported_count;
    return true;
}

// Said once the files are written.
void tell_not_carried(const ExportTexts& texts, const std::string& path) {
    if (texts.not_carried.empty()) return;
    std::string text = "These types were exported to " + path +
                       ", but the text cannot carry every value they hold; its import gives "
                       "these back otherwise:";
    for (const std::string& line : texts.not_carried) text += "\n" + line;
    show_warning(nullptr, text);
}

// Both files written beside their names and flushed before either is renamed
// into place: a full disk or a stop leaves the files that were there, or the
// new ones, each whole.
bool write_both(const ExportTexts& texts, const std::string& path, const std::string& companion) {
    const std::pair<std::string, const std::string*> files[] = {{path, &texts.text},
                                                                {companion, &texts.ai}};
    auto failed = [&](const std::string& file, int err) {
        for (const auto& [name, _] : files) sys::remove_file(name + "~");
        show_error("Error writing file " + file + sys::reason_line(err));
        return false;
    };
    int err = 0;
    const ChosenWork listed({path + "~", companion + "~"});
    for (const auto& [file, bytes] : files)
        if (sys::write_work_file(file, file + "~", *bytes, "wb", &err) != sys::WholeWrite::done)
            return failed(file, err);
    for (const auto& [file, _] : files)
        if (sys::replace_file(file + "~", file) != 0) return failed(file, errno);
    return true;
}

}  // namespace

std::string export_companion_path(std::string_view export_path) {
    const std::size_t slash = export_path.find_last_of("\\/:");
    const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = export_path.find_last_of('.');
    if (dot == std::string_view::npos || dot < name_at || export_path.size() - dot < 3)
        return std::string(export_path) + ".tai";
    // The letters replaced keep their case: LINE.TXT goes with LINE.TAI.
    std::string path = ai_text_path(export_path);
    for (std::size_t i = path.size() - 2; i < path.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(export_path[i])))
            path[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    return path;
}

int load_type_for_export(LoadedType& loaded, const char* type_name) {
    const std::string name = padded(type_name);
    std::memcpy(loaded.type_name[0], name.c_str(), NAME_SIZE);
    const std::int16_t found = read_setup_of_type(name.c_str(), 0, 0);
    if (found == 7) {
        show_error("Type not found");
        return 7;
    }
    if (found != 0) return found;  // refused: its reader's box said why
    if (refuse_unplanned_sweep(loaded, 0)) return 1;
    load_rest_of_type(loaded, name.c_str(), "ERROR in read V7CURVE.DBF");
    return 0;
}

bool export_one_type_text(LoadedType& loaded, const char* type_name, const std::string& export_path,
                          int delimiter_choice, int line_length_choice) {
    g_transfer.exported_count = 0;
    if (load_type_for_export(loaded, type_name) != 0) return false;
    g_transfer.progress_text = "\nPlease wait - working";
    ExportTexts texts;
    if (!add_type(loaded, 1, texts, delimiter_choice, line_length_choice, export_path) ||
        !write_both(texts, export_path, export_companion_path(export_path)))
        return false;
    tell_not_carried(texts, export_path);
    return true;
}

bool export_all_types_text(LoadedType& loaded, const std::string& export_path,
                           const std::string& companion_path, int delimiter_choice,
                           int line_length_choice,
                           const std::function<void(const std::string&)>& progress) {
    g_transfer.exported_count = 0;
    g_transfer.progress_text = "\nPlease wait";
    if (!g_typedb.tables.setup.table) return false;
    ExportTexts texts;
    int first = 1, counter = 1;
    for (dbase::Code rc = g_typedb.tables.setup.table->top();
         rc == dbase::Code::ok && !g_typedb.tables.setup.table->eof();
         rc = g_typedb.tables.setup.table->skip(1), ++counter) {
        // A type its reader refuses, or whose sweep cannot be planned, is
        // left out (said in its box).
        if (read_setup_record(0, 0) != 0 || refuse_unplanned_sweep(loaded, 0)) continue;
        char text[64];
        std::snprintf(text, sizeof text, "Type name: %s\nRecord no: %d",
                      shown_type_name(loaded.type_name[0]).c_str(), counter);
        g_transfer.progress_text = text;
        if (progress) progress(text);
        const std::string name = padded(loaded.type_name[0]);
        load_rest_of_type(loaded, name.c_str(), "ERROR in read V7CURVE.DBF file");
        if (!add_type(loaded, first, texts, delimiter_choice, line_length_choice, export_path))
            continue;
        first = 0;
    }
    // No type, no file: what the path holds stays.
    if (g_transfer.exported_count == 0) return true;
    if (!write_both(texts, export_path, companion_path)) return false;
    tell_not_carried(texts, export_path);
    return true;
}
