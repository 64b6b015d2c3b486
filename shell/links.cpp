#include "shell/links.h"

#include <atomic>
#include <cstdint>
#include <string_view>

#include "app/app_state.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/limits.h"
#include "graph/graph_state.h"
#include "graphcmd/links.h"
#include "settings/code_prompts.h"
#include "typedb/globals.h"

namespace {

// Stand-ins for entries whose owner subsystem is missing. Each answers as
// the program does without that subsystem; the subsystem, once there,
// replaces its stand-in in install_*_links.
namespace stand_in {

// Engine: with no sample rate known, the readers keep the rules of the rates
// below 192 kHz.
int max_frequency_below_192khz() {
    return 0;
}

// Engine: no instrument link to send the control words over.
void no_system_select_outputs() {}

// Run: no results table; its steps succeed and no question was answered.
std::int16_t no_results_table() {
    return 0;
}
std::int16_t g_no_results_answer = 0;

// Adaptive limits: no tables; their steps succeed.
std::int16_t no_adaptive_table() {
    return 0;
}
void no_adaptive_tables_to_close() {}

// Run: without the unit's current calibration the absolute C2 display reads 0.
double c2_current_unknown(short, int) {
    return 0.0;
}

// Engine: no tone to play, no feedback monitor.
void no_tone_point(int, int) {}
void no_output_level(int, int, int) {}
void no_engine_run() {}
std::atomic<int> g_no_monitor_on{0}, g_no_monitor_channel{0}, g_no_monitor_changed{0};

// Run display: no level-test results drawn over the panels.
void no_level_results(graph::Canvas&, int, int, int, int) {}

// Setup modes: the sub-modes open nothing and no reference unit was
// measured, so the openers that need one do nothing.
void no_edit_submode(int, ui::Window*) {}
std::int16_t no_reference_measured() {
    return 0;
}
std::int16_t measure_compensated() {
    return 1;
}

// Adaptive limits: no include flags to clear.
void no_ai_include_flags() {}

// Change log: not in this build; nothing is logged.
void no_change_log(const char*, int, const char*, int, int) {}

}  // namespace stand_in

int ask_secure_key_code(ui::Window* parent) {
    return ask_user_key_code(parent, g_home_path);
}

// The state a new type starts from. Not here: the engine's resonance
// (g_res_point, g_res_level) and the setup editor's g_edit_smoothing and
// g_limits_edited_smoothed; their owners add them.
void reset_type_state_for_new_type() {
    reset_line_marks();
    reset_marker_lines();
    reset_cursor_marks();
    for (int g = 0; g < GROUP_COUNT; ++g) {
        g_group_smoothing[g] = 0;
        g_limits_smoothed[0][g] = 0;
    }
}

int active_test_system_slot() {
    return get_active_system_slot();
}

void add_missing(std::vector<std::string>& out, std::string_view table,
                 const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) out.push_back(std::string(table) + "." + entry);
}

}  // namespace

void install_links() {
    install_typedb_links();
    install_curve_links();
    install_graphcmd_links();
}

void install_typedb_links() {
    TypeDbLinks& l = g_typedb_links;
    l.max_frequency = stand_in::max_frequency_below_192khz;
    l.set_system_select_outputs = stand_in::no_system_select_outputs;
    l.active_system_slot = active_test_system_slot;
    l.auto_range_channels = auto_range_channels;
    l.reset_type_state_for_new_type = reset_type_state_for_new_type;

    l.prepare_stat_table = stand_in::no_results_table;
    l.open_stat_table = stand_in::no_results_table;
    l.close_stat_table = stand_in::no_results_table;
    l.stat_file_answer = &stand_in::g_no_results_answer;

    l.open_ai_setup_table = stand_in::no_adaptive_table;
    l.open_ai_curve_table = stand_in::no_adaptive_table;
    l.open_log_ai_setup_table = stand_in::no_adaptive_table;
    l.open_log_ai_curve_table = stand_in::no_adaptive_table;
    l.reindex_ai_setup_table = stand_in::no_adaptive_table;
    l.reindex_ai_curve_table = stand_in::no_adaptive_table;
    l.open_existing_log_ai_setup_table = stand_in::no_adaptive_table;
    l.open_existing_log_ai_curve_table = stand_in::no_adaptive_table;
    l.close_log_ai_setup_table = stand_in::no_adaptive_table;
    l.close_log_ai_curve_table = stand_in::no_adaptive_table;
    l.close_ai_tables = stand_in::no_adaptive_tables_to_close;
}

void install_curve_links() {
    g_curve_links.c2_point_to_current_db = stand_in::c2_current_unknown;
}

void install_graphcmd_links() {
    GraphCmdLinks& l = g_graphcmd_links;
    l.set_tone_to_point = stand_in::no_tone_point;
    l.convert_level_offset = stand_in::no_tone_point;
    l.set_output_level_all = stand_in::no_output_level;
    l.start_continuous_run = stand_in::no_engine_run;
    l.stop_run = stand_in::no_engine_run;
    l.fb_monitor_on = &stand_in::g_no_monitor_on;
    l.fb_monitor_channel = &stand_in::g_no_monitor_channel;
    l.fb_monitor_changed = &stand_in::g_no_monitor_changed;
    l.draw_band_average_result = stand_in::no_level_results;
    l.draw_ave_results = stand_in::no_level_results;
    l.start_edit_submode = stand_in::no_edit_submode;
    l.reference_measured = stand_in::no_reference_measured;
    l.measure_compensated = stand_in::measure_compensated;
    l.clear_ai_include_flags = stand_in::no_ai_include_flags;
    l.write_change_log = stand_in::no_change_log;
    l.ask_user_key_code = ask_secure_key_code;
}

std::vector<std::string> missing_links() {
    std::vector<std::string> missing;
    add_missing(missing, "typedb", missing_entries(g_typedb_links));
    add_missing(missing, "curves", missing_entries(g_curve_links));
    add_missing(missing, "graphcmd", missing_entries(g_graphcmd_links));
    return missing;
}
