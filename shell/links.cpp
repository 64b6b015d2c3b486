#include "shell/links.h"

#include <cstdint>
#include <string_view>

#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/limits.h"
#include "graph/graph_state.h"
#include "platform/audio/host.h"
#include "settings/links.h"
#include "shell/startup.h"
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

// Engine: no instrument link; transfers send nothing and the status read
// answers with no line set (no external amplifier).
void no_transfer() {}
void no_range_change(int, int) {}
int no_status_wait() {
    return 0;
}
int no_status() {
    return 0;
}
void no_range_factors() {}

// Engine: the link's own start-up and shut-down steps report success and
// do nothing; the driver panel is the loaded driver's, if any.
int link_steps_succeed() {
    return 0;
}
void no_link_step() {}
void driver_control_panel() {
    audio::control_panel();
}

}  // namespace stand_in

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
    install_settings_links();
    install_instrument_steps();
}

void install_instrument_steps() {
    InstrumentSteps& s = g_instrument_steps;
    s.open_instrument_audio = stand_in::link_steps_succeed;
    s.close_instrument_audio = stand_in::no_link_step;
    s.init_instrument_outputs = stand_in::no_link_step;
    s.set_input_range = stand_in::no_range_change;
    s.allocate_sample_buffers = stand_in::link_steps_succeed;
    s.free_sample_buffers = stand_in::no_link_step;
    s.send_data_block = stand_in::no_link_step;
    s.control_panel = stand_in::driver_control_panel;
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

void install_settings_links() {
    SettingsLinks& l = g_settings_links;
    l.load_default_range_factors = stand_in::no_range_factors;
    l.send_i2c_enable_begin = stand_in::no_transfer;
    l.read_instrument_inputs = stand_in::no_status_wait;
    l.instrument_status = stand_in::no_status;
    l.write_instrument_outputs = stand_in::no_transfer;
    l.set_input_range = stand_in::no_range_change;
    l.send_data_block = stand_in::no_transfer;
    l.start_test_tone = stand_in::no_transfer;
    l.finish_run = stand_in::no_transfer;
    l.output_channel = [](int system) { return static_cast<int>(g_setup.OUT_CH[system]); };
    l.set_output_channel = [](int system, int channel) {
        g_setup.OUT_CH[system] = static_cast<std::int16_t>(channel);
    };
    l.enable_channel_c = [](int system) { g_setup.group_enabled[system][2] = 1; };
}

std::vector<std::string> missing_links() {
    std::vector<std::string> missing;
    add_missing(missing, "typedb", missing_entries(g_typedb_links));
    add_missing(missing, "curves", missing_entries(g_curve_links));
    add_missing(missing, "settings", missing_entries(g_settings_links));
    return missing;
}
