#include "typedb/current_type.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/file_damage.h"
#include "typedb/curve_table.h"
#include "typedb/default_types.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

std::string default_types_path() {
    return settings::home_file(home_folder(), kDefaultTypesFile);
}

// A type opened to be mended: one box names every value that Run refuses and
// what Setup shows of it, and the sweep Run would refuse.
void report_values_to_mend(const TypeAsRead& mend, const std::string& sweep) {
    if (mend.mends.empty() && sweep.empty()) return;
    std::string text = "The type " + shown_type_name(g_typedb.loaded.type_name[0]) +
                       " holds values that Run refuses:";
    bool to_choose = false;
    for (const MendedValue& m : mend.mends) {
        text += "\n" + m.where.substr(0, m.where.find('\n')) + ": " + m.what;
        if (m.read)
            text += "; Setup reads it as " + std::to_string(*m.read) + ".";
        else
            text += "; choose its value.";
        to_choose = to_choose || !m.read;
    }
    if (!sweep.empty()) text += "\n" + sweep;
    if (!mend.mends.empty())
        text += std::string("\nA save writes each value as Setup shows it") +
                (to_choose ? ", once every value to choose is chosen." : ".");
    show_warning(nullptr, text);
}

}  // namespace

void load_current_type(ui::Window* parent, const TypeLoadSteps& steps) {
    char held[NAME_SIZE];
    std::memcpy(held, g_typedb.loaded.type_name[0], NAME_SIZE);
    const char answer = steps.choose_setup_type(0);
    if (answer != 'C' && answer != 'c') return;

    const char* name = g_typedb.loaded.type_name[0];
    // Setup opens a type that Run refuses, to be mended.
    MendingLoad mending(g_typedb.loaded);
    const std::int16_t found = read_setup_of_type(name, 0, 0);
    // A refused type was named in its box; the Setup command ends with the
    // system holding the type it held, under that type's name.
    if (found == 1) {
        std::memcpy(g_typedb.loaded.type_name[0], held, NAME_SIZE);
        return;
    }
    if (found == 7) {
        const std::string question =
            std::string("\n\nDo you want to create the new type: ") + shown_type_name(name);
        if (ask_yes_no(question, "CREATE NEW TYPE") != 0) return;
        set_setup_defaults();
    } else {
        if (read_curves_of_type(name, 0, 0, 0) == 1)
            show_fatal_error("-dset 2, ERROR in read V7CURVE.DBF file !!!");
        // A type without a record in these tables loads as each reader says.
        read_fave_record(name, 0, 0);
        read_s_ave_record(name, 0, 0);
        read_ph_setup_record(name, 0, 0);
        read_ph_curves(name, 0);
        steps.read_ai_setup_record(name, 0);
        steps.read_ai_curves(name, 0);
        // R-23 is reset with the others, so no group keeps the edit state of
        // the type loaded before.
        steps.reset_edit_state_for_loaded_type(GROUP_R23);
        report_values_to_mend(mending.mend(), steps.sweep_refusal
                                                  ? steps.sweep_refusal(g_typedb.loaded)
                                                  : std::string());
    }
    mending.done();
    steps.run_setup_editor(parent);
}

void read_default_types() {
    for (auto& name : g_typedb.default_type_name) name[0] = '\0';
    const std::string path = default_types_path();
    if (!sys::file_exists(path)) return;
    auto text = sys::read_all(path);
    if (!text) {
        show_error(std::string("ERROR: ") + kDefaultTypesFile + " cannot be read" +
                   sys::reason_line(errno));
        return;
    }
    const std::vector<std::string> problems = parse_default_types(*text);
    if (problems.empty()) return;
    std::string shown = std::string("ERROR: ") + kDefaultTypesFile + " is damaged:\n";
    for (const std::string& p : problems) shown += "  " + p + "\n";
    if (!text->empty())
        shown += settings::kept_note(kDefaultTypesFile, settings::keep_damaged_copy(
                                                            home_folder(), kDefaultTypesFile)) +
                 "\n";
    show_error(shown +
               "No type is preselected where it names none; the file is written anew "
               "when the mode ends.");
}

void write_default_types() {
    // Whole or not at all: a stop in the middle leaves the last one.
    settings::replace_file_or_end(home_folder(), kDefaultTypesFile, format_default_types(),
                                  "-div2 5, ERROR: no def-config-file found ??",
                                  "-div2 6, ERROR: write def-config-file ??");
}
