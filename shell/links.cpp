/*
 * Joins the program's modules at start-up: each builder fills one table with functions, lambdas
 * and addresses of shared state, and install_links hands the tables to the modules that call
 * through them. Lambdas adapt a signature or read global state at the moment of the call, while
 * plain addresses let two modules work on the same variable. missing_links then collects the
 * entries the modules report as unset, and check_links_installed stops the start if there are
 * some. install_links therefore has to run before that check and before work that goes through a
 * table.
 */
#include "shell/links.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "adaptive/engine.h"
#include "adaptive/services.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "app/app_state.h"
#include "app/boxes.h"
#include "changelog/change_log.h"
#include "changelog/links.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/frequencies.h"
#include "curves/limits.h"
#include "curves/links.h"
#include "engine/analysis_state.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/links.h"
#include "engine/measurement.h"
#include "engine/output_levels.h"
#include "engine/run_record.h"
#include "engine/sweep_plan.h"
#include "graph/links.h"
#include "graph/sources.h"
#include "graphcmd/commands.h"
#include "graphcmd/links.h"
#include "modes/gui/submode_windows.h"
#include "modes/modes_state.h"
#include "platform/audio/host.h"
#include "run/ave_log.h"
#include "run/c2_current.h"
#include "run/curve_preparation.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/test_conditions.h"
#include "rundisplay/level_drawing.h"
#include "rundisplay/level_tests.h"
#include "rundisplay/links.h"
#include "settings/code_prompts.h"
#include "settings/links.h"
#include "settings/settings_state.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "shell/startup.h"
#include "testdialogs/links.h"
#include "transfer/gui/reference_utility_window.h"
#include "transfer/gui/type_text_dialogs.h"
#include "typedb/links.h"
#include "typedb/typedb_state.h"
#include "utility/links.h"
#include "utility/utility_state.h"

namespace {

// The home path is read at each call, because init_instance fills g_app.home_path only after the
// links are installed.
int ask_secure_key_code(ui::Window* parent) {
    return ask_user_key_code(parent, g_app.home_path);
}

// The graph commands' engine calls in their own form.
void set_all_output_levels(int attenuation, int, int) {
    set_output_level_all(attenuation);
}
// Starts with whatever level, frequency and channels are already set, unlike the start_test_tone
// entry in settings_links, which sets its own first.
void start_test_tone() {
    start_continuous_run();
}

// The state a new type starts from. Not here: the engine's resonance
// (run_state.res_point, run_state.res_level); its owner adds them.
void reset_type_state_for_new_type() {
    reset_line_marks();
    reset_marker_lines();
    reset_cursor_marks();
    // A new type has no smoothing of its own, so edit_smoothing goes to 0 here, whereas
    // reset_edit_state_for_loaded_type takes it from the type's smooth_d. Only row 0 of
    // limits_smoothed is cleared.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        g_curves.group_smoothing[g] = 0;
        g_curves.limits_smoothed[0][g] = 0;
        g_graphcmd.edit_smoothing[g] = 0;
        g_graphcmd.limits_edited_smoothed[g] = 0;
    }
}

int active_test_system_slot() {
    return get_active_system_slot();
}

// Appends to out and leaves what is there, so one list can gather several tables. An entry "x" of
// table "run" becomes "run.x"; an empty entries list adds nothing.
void add_missing(std::vector<std::string>& out, std::string_view table,
                 const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) out.push_back(std::string(table) + "." + entry);
}

InstrumentSteps instrument_steps() {
    InstrumentSteps s;
    // The loaded type is looked up when the step runs, not when it is installed, so a type loaded
    // later is the one used.
    s.open_instrument_audio = [] { return open_instrument_audio(g_typedb.loaded); };
    s.close_instrument_audio = close_instrument_audio;
    s.init_instrument_outputs = init_instrument_outputs;
    s.set_input_range = [](int channel, int system) {
        set_input_range(g_typedb.loaded, channel, system);
    };
    s.allocate_sample_buffers = allocate_sample_buffers;
    s.free_sample_buffers = free_sample_buffers;
    s.send_data_block = send_data_block;
    // CMainFrame::asio_setup opens the driver's panel through this step.
    s.control_panel = [] { audio::control_panel(); };
    return s;
}

TypeDbLinks typedb_links() {
    TypeDbLinks l;
    l.max_frequency = engine_max_frequency;
    l.set_system_select_outputs = set_system_select_outputs;
    l.active_system_slot = active_test_system_slot;
    l.auto_range_channels = auto_range_channels;
    l.reset_type_state_for_new_type = reset_type_state_for_new_type;

    l.prepare_stat_table = prepare_stat_table;
    l.open_stat_table = open_stat_table;
    // The entry has to return a std::int16_t, so the lambda supplies a constant 0; a caller learns
    // nothing from it about how the close went.
    l.close_stat_table = [] {
        close_stat_table();
        return std::int16_t{0};
    };
    // Addresses, not copies: the type database and the run code share these two variables of
    // run_state.
    l.stat_file_answer = &run_state.stat_file_answer;
    l.stat_table_refused = &run_state.stat_table_refused;

    // Mind the names in this group: the open entries are served by the check functions, and the
    // reindex entries below by the open_..._for_use functions.
    l.open_ai_setup_table = check_ai_setup_table;
    l.open_ai_curve_table = check_ai_curve_table;
    l.open_log_ai_setup_table = open_log_ai_setup_table;
    l.open_log_ai_curve_table = open_log_ai_curve_table;
    l.reindex_ai_setup_table = open_ai_setup_table_for_use;
    l.reindex_ai_curve_table = open_ai_curve_table_for_use;
    l.open_existing_log_ai_setup_table = open_existing_log_ai_setup_table;
    l.open_existing_log_ai_curve_table = open_existing_log_ai_curve_table;
    l.close_log_ai_setup_table = close_log_ai_setup_table;
    l.close_log_ai_curve_table = close_log_ai_curve_table;
    l.close_ai_tables = close_ai_tables;
    l.ai_setup_table = &g_adaptive.ai_setup_table;
    l.ai_curve_table = &g_adaptive.ai_curve_table;
    l.log_ai_setup_table = &g_adaptive.log_ai_setup_table;
    l.log_ai_curve_table = &g_adaptive.log_ai_curve_table;
    l.ai_setup_fields = ai_setup_fields;
    return l;
}

CurveLinks curve_links() {
    CurveLinks l;
    l.c2_point_to_current_db = [](short value, int step) {
        return c2_point_to_current_db(g_typedb.loaded, value, step);
    };
    // The same engine table is given to the graphs in graph_sources, so curves and graphs share
    // one set of point frequencies.
    l.point_frequency_table = engine_state.point_frequencies;
    return l;
}

changelog::ChangeLogLinks change_log_links() {
    changelog::ChangeLogLinks l;
    l.log_ai_changes = log_ai_changes;
    l.backup_ai_records = backup_ai_records;
    l.restore_ai_records = restore_ai_records;
    l.delete_ai_backups_up_to = delete_ai_backups_up_to;
    // These two are passed on unwrapped, so the caller says which loaded type they work on;
    // setup_mode wraps the same functions to fix it to g_typedb.loaded.
    l.read_ai_setup_record = read_ai_setup_record;
    l.read_ai_curves = read_ai_curves;
    return l;
}

RunLinks run_links() {
    RunLinks l;
    // What the run code calls measured_re is the engine's pulse_level, read through its address.
    l.measured_re = &engine_state.pulse_level;
    l.c_level_exact = engine_state.c_level_exact;
    l.c2_level_exact = engine_state.c2_level_exact;
    l.clear_points_above_limit = clear_points_above_limit;
    l.clear_harmonic_points_above_limit = clear_harmonic_points_above_limit;
    l.polarity_failed = [] { return engine_state.polarity_failed; };
    // Read at each call, since run_mode sets the operator number back to 0 on every entry that
    // gets its tables and log open.
    l.operator_number = [] { return g_settings.operator_number; };
    l.load_adaptive_limits = load_adaptive_limits;
    l.learn_adaptive_limits = learn_adaptive_limits;
    return l;
}

LevelTestLinks level_test_links() {
    LevelTestLinks l;
    // run_mode opens this log before start_run_mode and closes it afterwards, so lines written
    // during the run find it open.
    l.write_ave_log_line = write_ave_log_line;
    l.band_average_defined = band_average_defined;
    return l;
}

SettingsLinks settings_links() {
    SettingsLinks l;
    l.load_default_range_factors = load_default_range_factors;
    l.send_i2c_enable_begin = send_i2c_enable_begin;
    l.read_instrument_inputs = read_instrument_inputs;
    l.instrument_status = [] { return engine_state.instrument_status.load(); };
    l.write_instrument_outputs = write_instrument_outputs;
    l.set_input_range = [](int channel, int system) {
        set_input_range(g_typedb.loaded, channel, system);
    };
    l.send_data_block = send_data_block;
    l.start_test_tone = [] {
        // The attenuation counts in hundredths of a dB: 2000 / 100 = 20 dB down. Level, frequency
        // and channels of both slots are set before the run starts, and the earlier values are not
        // kept.
        set_output_level_all(2000);  // -20 dB
        for (int slot : {0, 1}) {
            engine_state.slot_start_freq[slot] = 1000;
            engine_state.output_channel_on[slot] = 1;
        }
        start_continuous_run();
    };
    l.finish_run = finish_run;
    l.output_channel = [](int system) {
        return static_cast<int>(g_typedb.loaded.setup.OUT_CH[system]);
    };
    // Changes the loaded type in memory only; nothing here saves it. The cast narrows to 16 bits,
    // so a channel number has to fit in that range.
    l.set_output_channel = [](int system, int channel) {
        g_typedb.loaded.setup.OUT_CH[system] = static_cast<std::int16_t>(channel);
    };
    // Groups count from 0, so channel C is index 2. The entry can only switch the group on.
    l.enable_channel_c = [](int system) { g_typedb.loaded.setup.group_enabled[system][2] = 1; };
    return l;
}

TestDialogsLinks testdialogs_links() {
    TestDialogsLinks l;
    l.make_thd_relative_curve = make_thd_relative_curve;
    l.make_hi2_relative_curve = make_hi2_relative_curve;
    return l;
}

UtilityLinks utility_links() {
    UtilityLinks l;
    l.delete_ai_type = delete_ai_type;
    l.plan_point_frequencies = init_osc_PC_setup;
    l.run_reference_utility = run_reference_utility;
    l.export_types_to_text = export_types_to_text;
    l.import_setup_text = import_setup_text;
    return l;
}

GraphCmdLinks graphcmd_links() {
    GraphCmdLinks l;
    l.set_tone_to_point = set_tone_to_point;
    l.convert_level_offset = convert_level_offset;
    // These two go through the wrappers above, which fit the engine calls to the signatures the
    // graph commands use.
    l.set_output_level_all = set_all_output_levels;
    l.start_continuous_run = start_test_tone;
    l.stop_run = stop_run;
    // The monitor's on flag and channel belong to the engine, but its changed mark belongs to
    // modes_state.
    l.fb_monitor_on = &engine_state.fb_monitor_on;
    l.fb_monitor_channel = &engine_state.fb_monitor_channel;
    l.fb_monitor_changed = &modes_state.fb_monitor_point_changed;
    l.draw_band_average_result = rundisplay::paint_band_average_result;
    l.draw_ave_results = rundisplay::paint_ave_results;
    l.start_edit_submode = start_edit_submode;
    l.reference_measured = [] { return modes_state.ref_measured; };
    l.measure_compensated = [] { return modes_state.ref_data_compensated; };
    l.clear_ai_include_flags = clear_ai_include_flags;
    l.write_change_log = changelog::write_change_log;
    l.ask_user_key_code = ask_secure_key_code;
    return l;
}

GraphSources graph_sources() {
    GraphSources s;
    s.point_frequencies = engine_state.point_frequencies;
    // The graphs and the graph commands read the unit's polarity verdict.
    s.polarity_failed = &engine_state.polarity_failed;
    // The graphs' reference_mode_on follows show_passed_pulse of modes_state; being an address, it
    // shows a change at once.
    s.reference_mode_on = &modes_state.show_passed_pulse;
    s.res_point = &run_state.res_point;
    s.r2_point = &run_state.r2_point;
    return s;
}

}  // namespace

// A table added here also needs its line in missing_links, or its unset entries go unreported. The
// setup editor's table is the one not built above: setup_editor_links supplies it.
void install_links() {
    install_typedb_links(typedb_links());
    install_curve_links(curve_links());
    changelog::install_change_log_links(change_log_links());
    install_run_links(run_links());
    install_level_test_links(level_test_links());
    install_testdialogs_links(testdialogs_links());
    install_graphcmd_links(graphcmd_links());
    install_graph_sources(graph_sources());
    install_settings_links(settings_links());
    install_setup_editor_links(setup_editor_links());
    install_instrument_steps(instrument_steps());
    install_utility_links(utility_links());
}

// init_instance calls this after install_links and install_gui_boxes, and before settings are read
// or the main window is made. On false it gives up there. The box lists each unset entry on a line
// of its own.
bool check_links_installed() {
    const std::vector<std::string> missing = missing_links();
    if (missing.empty()) return true;
    std::string text = "Program error: link entries not installed:";
    for (const std::string& m : missing) text += "\n" + m;
    message_box(text, "Error Message", BoxIcon::Error);
    end_program(1);
    return false;
}

std::vector<std::string> missing_links() {
    std::vector<std::string> missing;
    add_missing(missing, "typedb", missing_typedb_links());
    add_missing(missing, "curves", missing_curve_links());
    add_missing(missing, "changelog", changelog::missing_change_log_links());
    add_missing(missing, "run", missing_run_links());
    add_missing(missing, "rundisplay", missing_level_test_links());
    add_missing(missing, "testdialogs", missing_testdialogs_links());
    add_missing(missing, "graphcmd", missing_graphcmd_links());
    add_missing(missing, "graph", missing_graph_sources());
    add_missing(missing, "settings", missing_settings_links());
    add_missing(missing, "setupeditor", missing_setup_editor_links());
    add_missing(missing, "utility", missing_utility_links());
    // The instrument steps are reported under "shell", just as the level test links above appear
    // under "rundisplay".
    add_missing(missing, "shell", missing_instrument_steps());
    return missing;
}
