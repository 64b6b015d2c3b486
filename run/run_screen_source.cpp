/*
 * Copies the run core's state into plain structures for the Run windows to draw from.
 * current_run_screen_state gathers the unit on the screen with all its chain steps,
 * step_statistics the sums and counts of one step of one system. Both limit their indexes before
 * touching an array. The counts and values are copies, so the windows have to ask again after a
 * unit to see new ones.
 */
#include "run/run_screen_source.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "run/evaluate.h"
#include "run/resonance.h"
#include "run/result_records.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/slope_test.h"
#include "run/test_conditions.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"

rundisplay::RunScreenState current_run_screen_state(const LoadedType& loaded) {
    rundisplay::RunScreenState u;
    u.system = std::clamp<int>(engine_state.run_record.system, 0, SYSTEM_COUNT - 1);
    u.displayed_step = std::clamp<int>(engine_state.run_record.stat_step, 0, CHAIN_STEPS - 1);
    u.chain_count = std::clamp<int>(engine_state.run_record.chain_counter, 0, CHAIN_STEPS - 1);
    // Counted from 1 for display: system index 2 gives 3, and a single system gives 1.
    u.system_number = g_settings.multi_system != 0 ? u.system + 1 : 1;
    std::copy(std::begin(run_state.test_fail_flags), std::end(run_state.test_fail_flags),
              u.test_fail);
    const RunStatistics& st = run_state.run_stats;
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        std::copy(std::begin(run_state.step_fail_flags[k]), std::end(run_state.step_fail_flags[k]),
                  u.step_fail[k]);
        std::copy(std::begin(run_state.step_tests_done[k]), std::end(run_state.step_tests_done[k]),
                  u.step_test_counts[k]);
        u.slope_value[k] = run_state.step_slope_value[k];
        u.slope_measured[k] = run_state.step_slope_done[k];
        std::memcpy(u.chain_type_names[k], run_state.chain_type_names[k], NAME_SIZE - 1);
        // Takes 16 characters whatever they hold and sets the end itself, so the source needs no
        // terminator among them.
        std::memcpy(u.serial_text[k], run_state.last_serial_text[k], 16);
        u.serial_text[k][16] = 0;
        u.serial_written[k] = run_state.serial_advanced[k];
        u.serial_selected[k] = run_state.serial_step_flags[k];
        std::copy(std::begin(st.last_value[k]), std::end(st.last_value[k]), u.stat_last_value[k]);
        u.stat_ohm_units[k] = run_state.stat_c_scale[k];
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            // Only the first of the two counters goes to this screen; step_statistics hands on
            // both for units tested.
            u.stat_tested[k][s] = st.unit_count[k][s][0];
            u.stat_approved[k][s] = st.approved_count[k][s][0];
            u.stat_rejected[k][s] = st.rejected_count[k][s][0];
            std::copy(std::begin(st.reject_count[k][s]), std::end(st.reject_count[k][s]),
                      u.stat_rejects[k][s]);
        }
        for (int c = 0; c < 4; ++c) {
            u.step_channel_valid[k][c] = run_state.step_channel_layout.enabled[k][c];
            u.step_lin_log[k][c] = run_state.step_channel_layout.lin_log[k][c];
            u.step_filter_type[k][c] = run_state.step_channel_layout.filter_type[k][c];
        }
    }
    // Needs u.system, already limited above.
    for (int k = 0; k < CHAIN_STEPS; ++k)
        u.r_test_judged[k] = r_test_shown(loaded.setup, k, u.system);
    u.band2_accepted = run_state.band2_accepted;
    u.band3_accepted = run_state.band3_accepted;
    u.q_x100 = run_state.q_x100;
    u.ebp = run_state.ebp_value;
    // Read from engine_state, not through polarity_failed() of the run links.
    u.polarity_failed = engine_state.polarity_failed;
    u.noise_check_hidden = g_graph.noise_panel_hidden;
    return u;
}

rundisplay::StepStatistics step_statistics(int system, int step) {
    // An index out of range shows the nearest valid one: system -1 gives the figures of system 0.
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1), t = std::clamp(step, 0, CHAIN_STEPS - 1);
    const RunStatistics& st = run_state.run_stats;
    rundisplay::StepStatistics out;
    for (int c = 0; c < 2; ++c) {
        out.tested[c] = st.unit_count[t][s][c];
        out.index_sum[c] = st.unit_index_sum[t][s][c];
    }
    std::copy(std::begin(st.reject_count[t][s]), std::end(st.reject_count[t][s]), out.rejects);
    for (int v = 0; v < kStatRows; ++v) {
        // The run names the value x and the unit number n.
        out.sum[v] = st.sum_x[t][s][v];
        // The names cross over: the table's sum_xx is the sum of squared unit numbers, while the
        // run's sum_xx goes to sum_sq. A value 5 of unit 3 stands for 25 in sum_sq, 15 in sum_xy
        // and 9 in sum_xx, so copying by equal names would spoil what is computed from them.
        out.sum_sq[v] = st.sum_xx[t][s][v];
        out.sum_xy[v] = st.sum_xn[t][s][v];
        out.sum_xx[v] = st.sum_nn[t][s][v];
        out.value_count[v] = st.row_count[t][s][v];
        out.value_index_sum[v] = st.row_index_sum[t][s][v];
        // Kept per step only, so each system asked for gets the same last value.
        out.last_value[v] = st.last_value[t][v];
    }
    out.ohm_units = run_state.stat_c_scale[t];
    return out;
}
