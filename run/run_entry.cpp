#include "run/run_entry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dir_files.h"
#include "app/read_repairs.h"
#include "curves/curves_state.h"
#include "engine/filter_bank.h"
#include "engine/sweep_plan.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_memory.h"
#include "run/serial_numbers.h"
#include "run/slope_test.h"
#include "run/stat_data_file.h"
#include "run/test_conditions.h"
#include "run/unit_stores.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

constexpr std::int16_t kNotFound = 7;

// The read errors of the run entry: system 1's text, systems 2 and 3's text.
struct ReadError {
    const char* first;
    const char* other;
    bool fatal;
};
constexpr ReadError kCurveError{"-run 2, ERROR in read V7CURVE.xxx file !!!",
                                "-run 5, ERROR in read V7LIMIT?.DBF file !!!", true};
constexpr ReadError kPhSetupError{"-run 8, ERROR in read PH_SETUP.DBF file",
                                  "-run 8, ERROR in read PH_SETUP.DBF file", false};
constexpr ReadError kPhCurveError{"-run 9, ERROR in read PH_CURVE.xxx file",
                                  "-run 9, ERROR in read PH_CURVE.xxx file", false};

// False when the read failed fatally (the program ends).
bool checked(std::int16_t result, const ReadError& e, int s) {
    if (result != 1) return true;
    const char* text = s == 0 ? e.first : e.other;
    if (e.fatal) {
        show_fatal_error(text);
        return false;
    }
    show_error(text);
    return true;
}

void load_adaptive_limits(LoadedType& loaded, const char* name, int s, int k) {
    g_run_links.load_adaptive_limits(loaded, name, s, k);
}

enum class Loaded { yes, not_found, refused, fatal };

// A type that is not stored is not kept as the system's type, so that the
// next choice starts from the default again instead of from it.
void forget_chosen_type(LoadedType& loaded, int s) {
    std::memcpy(loaded.type_name[s], g_typedb.default_type_name[s], NAME_SIZE);
}

// What a system held before the type choice. A refused type may have been
// read into the system in part (its setup, a step of its chain); the modes
// after Run work on the name and the values of the system together.
class HeldSystem {
  public:
    HeldSystem(const LoadedType& loaded, int s)
        : s_(s), setup_(std::make_unique<TypeSetup>(loaded.setup)), c2_(loaded.c2_available[s]) {
        std::memcpy(name_, loaded.type_name[s], NAME_SIZE);
    }
    void put_back(LoadedType& loaded) const {
        loaded.setup = *setup_;
        loaded.c2_available[s_] = c2_;
        std::memcpy(loaded.type_name[s_], name_, NAME_SIZE);
    }

  private:
    int s_;
    std::unique_ptr<TypeSetup> setup_;
    std::int16_t c2_;
    char name_[NAME_SIZE];
};

void report_unknown_type(LoadedType& loaded, const char* name, int s) {
    show_error("The type \"" + shown_type_name(name) +
               "\" is not stored in V7SETUP.DBF.\nChoose one of the listed types.");
    forget_chosen_type(loaded, s);
}

// A folder of the type that the units' files would go to but that the
// folder rule refuses: the type is refused, the files never go to another
// folder instead.
std::string unresolved_folder_text(const LoadedType& loaded, int s) {
    const std::string data = unresolved_data_folder(loaded, s);
    const std::string folder = data.empty() ? unresolved_result_folder(loaded, s) : data;
    if (folder.empty()) return {};
    return std::string("The ") + (data.empty() ? "result" : "data") + " folder \"" + folder +
           "\" of type \"" + shown_type_name(loaded.type_name[s]) + "\" " +
           sys::folder_refusal(folder) + ".";
}

// A stop above what the station's rate measures is measured up to that
// frequency, which the change log says once while the type keeps it.
void name_rate_limited_stop(const LoadedType& loaded, int s) {
    const std::string what = rate_limited_stop_text(loaded, s);
    if (what.empty()) return;
    const std::string line = repair_line(g_typedb.tables.setup.table, loaded.type_name[s], what);
    const std::string subject = line.substr(0, line.find(" is measured"));
    changelog::note_repairs(g_app.home_path,
                            std::vector<changelog::RepairLine>{{line, subject, true}});
}

// The chosen type, read into the system, and with the chain function on the
// types of its chain as the units will load them: the first that its reader
// refuses, whose sweep cannot be planned or whose folder cannot be used is
// refused with a box before any unit needs it. The chosen type's setup is in
// the system again afterwards.
bool chain_loads(LoadedType& loaded, const char* name, int s) {
    char tested[CHAIN_STEPS][NAME_SIZE] = {};
    int k = 0;
    std::string why, files;
    for (;;) {
        std::memcpy(tested[k], loaded.type_name[s], NAME_SIZE);
        why = unplanned_sweep_text(loaded.type_name[s], loaded.setup.START_FREQ[s],
                                   loaded.setup.END_FREQ[s], loaded.setup.POINT[s]);
        if (why.empty()) why = unplayable_sweep_text(loaded, s);
        if (why.empty()) name_rate_limited_stop(loaded, s);
        if (why.empty()) why = unresolved_folder_text(loaded, s);
        // A unit is stored in every file of its type or in none: each can
        // be written before the first unit is.
        if (why.empty()) files = unit_files_refusal(loaded, s, k);
        if (!why.empty() || !files.empty() || g_settings.chain_on != 1 || k == CHAIN_STEPS - 1)
            break;
        char next[NAME_SIZE];
        std::memcpy(next, loaded.setup.CHAIN[s], NAME_SIZE);
        next[NAME_SIZE - 1] = '\0';
        // Where the units' chain ends: back at a tested type, or at a name
        // that is not stored.
        bool again = false;
        for (int j = 0; j <= k; ++j)
            again = again || std::strncmp(tested[j], next, NAME_SIZE - 1) == 0;
        if (again) break;
        const std::int16_t read = read_setup_of_type(next, static_cast<std::int16_t>(s), 0);
        if (read == kNotFound) break;
        ++k;
        // Its reader's box has said why; every unit would say it again.
        if (read != 0) {
            why = "The type \"" + shown_type_name(next) + "\" cannot be read.";
            break;
        }
    }
    const std::string step = k == 0
                                 ? std::string()
                                 : "\nIt is step " + std::to_string(k + 1) +
                                       " of the chain of type \"" + shown_type_name(name) + "\".";
    if (!files.empty()) {
        show_error(files + step);
        return false;
    }
    if (!why.empty()) {
        show_error(why + step + "\nChoose another type, or mend this one in Setup.");
        return false;
    }
    if (k > 0) read_setup_of_type(name, static_cast<std::int16_t>(s), 0);
    return true;
}

// One system at the run entry, with the name loaded.type_name[s].
Loaded load_entry_system(LoadedType& loaded, const RunEntrySteps& steps, int s) {
    char name[NAME_SIZE];
    std::memcpy(name, loaded.type_name[s], NAME_SIZE);
    name[NAME_SIZE - 1] = '\0';
    run_state.run_system_loaded[s] = 0;
    // 1 is a type its reader refused with a box that named it; without a
    // table the seek finds no type (7).
    const std::int16_t setup = read_setup_of_type(name, static_cast<std::int16_t>(s), 0);
    if (setup == kNotFound) {
        report_unknown_type(loaded, name, s);
        return Loaded::not_found;
    }
    if (setup != 0 || !chain_loads(loaded, name, s)) return Loaded::refused;
    // Made, or mended, before anything of the type is taken over: a table
    // that stays unusable refuses the type (its box said why).
    if (global_option_auto(18) && (loaded.setup.SAVE[s] & 4) &&
        loaded.setup.STAT_PATH[s][0] != '\0' && !open_stat_table_for_type(loaded, s))
        return Loaded::refused;
    run_state.serial_auto[s] = 0;
    restore_unit_serials(loaded, g_app.home_path, s);
    if (!checked(read_curves_of_type(name, s, 0, 0), kCurveError, s)) return Loaded::fatal;
    // The setup read has checked the numbers of these records: each is read,
    // or missing and the values stay.
    read_fave_record(name, static_cast<std::int16_t>(s), 0);
    read_s_ave_record(name, static_cast<std::int16_t>(s), 0);
    checked(read_ph_setup_record(name, s, 0), kPhSetupError, s);
    checked(read_ph_curves(name, s), kPhCurveError, s);
    load_adaptive_limits(loaded, name, s, 0);
    std::fill(std::begin(g_curves.limits_smoothed[s]), std::end(g_curves.limits_smoothed[s]),
              std::int16_t{0});
    follow_type_change(loaded, s);
    if (loaded.setup.HELP_FILE[s][0] != '\0' && steps.show_help_file) steps.show_help_file(s);
    run_state.run_system_loaded[s] = 1;
    return Loaded::yes;
}

enum class Choice { loaded, skipped, not_found, fatal };

// The choice, the ID code (once accepted, not asked again) and the load; a
// refused type brings the choice back, with the system as it was before.
Choice choose_and_load(LoadedType& loaded, const RunEntrySteps& steps, int s, int caption,
                       bool& id_accepted) {
    for (;;) {
        const HeldSystem held(loaded, s);
        g_curves.system_number = static_cast<std::int16_t>(caption);
        if (steps.choose_type(caption) != 'C') return Choice::skipped;
        const bool id_asked =
            std::tolower(static_cast<unsigned char>(g_settings.global_settings[15][1])) != 'f';
        if (id_asked && !id_accepted) {
            if (steps.ask_id_code() != 1) return Choice::skipped;
            id_accepted = true;
        }
        switch (load_entry_system(loaded, steps, s)) {
            case Loaded::yes:
                return Choice::loaded;
            case Loaded::not_found:
                return Choice::not_found;
            case Loaded::refused:
                held.put_back(loaded);
                continue;
            case Loaded::fatal:
                return Choice::fatal;
        }
        return Choice::fatal;
    }
}

}  // namespace

bool start_run_mode(LoadedType& loaded, const RunEntrySteps& steps) {
    std::fill(std::begin(run_state.run_system_loaded), std::end(run_state.run_system_loaded), 0);
    bool id_accepted = false;
    if (g_settings.multi_system == 0) {
        if (choose_and_load(loaded, steps, 0, 0, id_accepted) != Choice::loaded) return false;
        steps.start_run_window();
        return true;
    }
    const Choice first = choose_and_load(loaded, steps, 0, 1, id_accepted);
    if (first == Choice::fatal) return false;
    if (first != Choice::not_found &&
        choose_and_load(loaded, steps, 1, 2, id_accepted) == Choice::fatal)
        return false;
    if (g_settings.third_system != 0 &&
        choose_and_load(loaded, steps, 2, 3, id_accepted) != Choice::loaded)
        return false;
    // Without any system read there is nothing to test.
    if (std::none_of(std::begin(run_state.run_system_loaded), std::end(run_state.run_system_loaded),
                     [](int on) { return on == 1; }))
        return false;
    steps.start_run_window();
    return true;
}

void name_level_tests_judging_nothing(const LoadedType& loaded, int s, int k) {
    const TypeSetup& t = loaded.setup;
    if (t.group_enabled[s][GROUP_A] != 1) return;
    std::vector<changelog::RepairLine> lines;
    auto note = [&](const dbase::Table* table, const std::string& what, const char* subject_end) {
        const std::string line = repair_line(table, loaded.type_name[s], what);
        lines.push_back({line, line.substr(0, line.find(subject_end) + std::strlen(subject_end))});
        lines.back().kept = true;
    };
    if ((t.AVE_HIGH[k][s] != 0 || t.AVE_LOW[k][s] != 0) && !band_average_defined(loaded, s, k))
        note(g_typedb.tables.setup.table,
             "the F-Ave band FAVE_START " + std::to_string(t.FAVE_START[k][s]) + ".." +
                 std::to_string(t.FAVE_END[k][s]) + " holds no point of its " +
                 std::to_string(t.POINT[s]) + ": its limits AVE_HIGH and AVE_LOW judge no unit",
             "the F-Ave band");
    if (slope_test_set(loaded, s, k) && !slope_span_holds_a_slope(loaded, s, k))
        note(g_typedb.tables.s_ave.table,
             "the slope span SLP_START " + std::to_string(t.SLP_START[k][s]) + ".." +
                 std::to_string(t.SLP_END[k][s]) +
                 " Hz holds no slope of the sweep: its limits SLP_UPPER and SLP_LOWER judge no "
                 "unit",
             "the slope span");
    if (!lines.empty()) changelog::note_repairs(g_app.home_path, lines);
}

std::int16_t load_run_type(const LoadedType& loaded, const char* type_name, int s, int auto_range,
                           int step) {
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    char name[NAME_SIZE] = {};
    std::strncpy(name, type_name, NAME_SIZE - 1);
    const std::int16_t setup = read_setup_of_type(name, static_cast<std::int16_t>(s), k);
    if (setup == 1 || setup == kNotFound) return 0;
    init_osc_setup_or_exit(loaded, loaded.setup.START_FREQ[s], loaded.setup.END_FREQ[s],
                           loaded.setup.POINT[s], static_cast<std::int16_t>(s));
    auto read = [](std::int16_t r) { return r == 1 || r == kNotFound ? 0 : 1; };
    int ok = read(read_curves_of_type(name, s, auto_range, k));
    ok &= read(read_fave_record(name, static_cast<std::int16_t>(s), k));
    ok &= read(read_s_ave_record(name, static_cast<std::int16_t>(s), k));
    read_ph_setup_record(name, s, k);
    read_ph_curves(name, s);
    std::int16_t* smoothed = g_curves.limits_smoothed[s];
    std::fill(smoothed, smoothed + 5, std::int16_t{0});
    setup_main_filters(loaded, s, k);
    setup_subharmonic_filters(loaded, s, k);
    std::fill(smoothed + 5, smoothed + 9, std::int16_t{0});
    setup_tracking_filters(loaded, s, k);
    std::fill(smoothed + 9, smoothed + 11, std::int16_t{0});
    setup_band_filters(s);
    keep_step_channel_layout(loaded, s, k);
    name_level_tests_judging_nothing(loaded, s, k);
    return static_cast<std::int16_t>(ok);
}

void keep_step_channel_layout(const LoadedType& loaded, int s, int k) {
    for (int c = 0; c < 4; ++c) {
        run_state.step_channel_layout.enabled[k][c] = loaded.setup.group_enabled[s][c];
        run_state.step_channel_layout.filter_type[k][c] = loaded.setup.filter_type[s][c];
        run_state.step_channel_layout.lin_log[k][c] = loaded.setup.lin_log[s][c];
        run_state.step_channel_layout.points[k][c] = loaded.setup.POINT[s];
    }
}

std::int16_t load_type_if_multi(LoadedType& loaded, std::int16_t first_step_done, int s, int) {
    if (first_step_done == 1 && g_settings.chain_on != 0) {
        const std::int16_t back = load_run_type(loaded, run_state.chain_first_types[s], s, 0, 0);
        // The adaptive setup in the system is the last step's until the first
        // type's own is read back.
        if (back == 1) load_adaptive_limits(loaded, loaded.type_name[s], s, 0);
        return back;
    }
    return first_step_done;
}
