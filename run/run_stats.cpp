/*
 * Gathers the statistics of the tested units per chain step and system: unit totals, failures per
 * test and the sums behind the value rows. Each value x enters as x, x*n, n*n and x*x, n being a
 * running count, so that mean, spread and trend can be worked out without keeping the units. A
 * count has to be raised before its value is taken, because n is read from it. Measured inputs
 * come from run_state, where the undo copy lies as well.
 */
#include "run/run_stats.h"

#include <cstring>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "run/evaluate.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"

bool screen_statistics_on() {
    return global_option_on(16);
}
// Only the first character decides, and it must be a capital P.
bool stat_pass_mode() {
    return g_settings.global_settings[17][0] == 'P';
}

// The count rises first, so three units add 1, 2 and 3: count 3, sum 6.
void count_unit_number(std::int32_t& count, std::int32_t& number_sum) {
    count += 1;
    // Added as unsigned numbers, because signed overflow would be undefined.
    number_sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(number_sum) +
                                           static_cast<std::uint32_t>(count));
}

namespace {

// In PASS mode n is the row's own count, otherwise the unit count of the kind: 0 for all units, 1
// for those with a Q above zero. Values 10 and 12 taken at n = 1 and 2 give sum_x 22, sum_xn 34,
// sum_nn 5 and sum_xx 244.
void accumulate_stat_value(int s, int r, int kind, int k) {
    RunStatistics& st = run_state.run_stats;
    const double x = st.last_value[k][r];
    const double n = stat_pass_mode() ? st.row_count[k][s][r] : st.unit_count[k][s][kind];
    st.sum_x[k][s][r] += x;
    st.sum_xn[k][s][r] += x * n;
    st.sum_nn[k][s][r] += n * n;
    st.sum_xx[k][s][r] += x * x;
}

// last_value has no system index, so a later system at the same step overwrites it; the sums read
// it straight away.
void take(int s, int r, int kind, int k, double x) {
    run_state.run_stats.last_value[k][r] = x;
    accumulate_stat_value(s, r, kind, k);
}

// A point outside the table gives 0.0 instead of a read past its ends.
double frequency_at(int s, int point) {
    if (point < 0 || point >= MAX_POINTS) return 0.0;
    return point_frequencies(s)[point];
}

// The impedance rows are shown in the scale run_state.stat_c_scale names.
void take_impedance_rows(const LoadedType& loaded, int s, int k) {
    take(s, 1, 0, k, frequency_at(s, run_state.res_point));
    take(s, 2, 0, k, impedance_value(loaded, run_state.res_level, s));
    take(s, 3, 0, k, frequency_at(s, run_state.zmin_point));
    take(s, 4, 0, k, impedance_value(loaded, run_state.zmin_level, s));
}

double q_value() {
    return run_state.q_x100 * 0.01;
}
// Works out as the frequency divided by q_bw_x100 / 100: a frequency of 50 with q_bw_x100 = 400
// gives 12.5. Callers check that q_bw_x100 is above zero, since it is the divisor.
double bandwidth(int s) {
    return frequency_at(s, run_state.res_point) * 10000.0 / run_state.q_bw_x100 / 100.0;
}

// A negative start switches the window off, and so does an end that is not beyond the start.
bool r2_window_on(const LoadedType& loaded, int s, int k) {
    return loaded.setup.R_START[k][s] >= 0 && loaded.setup.R_END[k][s] > loaded.setup.R_START[k][s];
}

}  // namespace

void update_stats_after_unit(const LoadedType& loaded, const UnitRecord& rec, int k) {
    const int s = rec.system;
    RunStatistics& st = run_state.run_stats;
    count_unit_number(st.unit_count[k][s][0], st.unit_index_sum[k][s][0]);
    if (run_state.q_x100 > 0) count_unit_number(st.unit_count[k][s][1], st.unit_index_sum[k][s][1]);

    // Loudness is not measured, so the Loud row has no value to take.
    if (loaded.setup.LOUDNESS[k][s] >= 1 && loaded.setup.LOUDNESS[k][s] <= 6 &&
        loaded.setup.group_enabled[s][0] == 1 && run_state.row_done[k][0] == 0)
        run_state.row_done[k][0] = 1;

    // Nothing more is taken when the impedance group is off, the resonance range is empty or
    // row_done shows that this step's rows are in already. The unit counts above have risen by
    // then.
    if (loaded.setup.group_enabled[s][2] != 1 || loaded.setup.RES_START[k][s] < 0 ||
        loaded.setup.RES_END[k][s] <= loaded.setup.RES_START[k][s] || run_state.row_done[k][1] != 0)
        return;
    run_state.stat_c_scale[k] = loaded.setup.lin_log[s][2];
    run_state.row_done[k][1] = 1;

    // In PASS mode a value enters only when its own test was passed, so each row needs a count of
    // its own.
    if (stat_pass_mode()) {
        if (rec.resonance_verdict != 0) return;
        count_unit_number(st.row_count[k][s][1], st.row_index_sum[k][s][1]);
        // Rows 1 to 4 are taken together, so one count serves all four. It must be copied before
        // the values are taken.
        for (int r = 2; r <= 4; ++r) {
            st.row_count[k][s][r] = st.row_count[k][s][1];
            st.row_index_sum[k][s][r] = st.row_index_sum[k][s][1];
        }
        take_impedance_rows(loaded, s, k);
        if (run_state.q_x100 > 0) {
            count_unit_number(st.row_count[k][s][5], st.row_index_sum[k][s][5]);
            take(s, 5, 1, k, q_value());
            if (rec.f_char == '0' && run_state.q_bw_x100 > 0) {
                count_unit_number(st.row_count[k][s][6], st.row_index_sum[k][s][6]);
                take(s, 6, 1, k, bandwidth(s));
            }
        }
        if (r2_window_on(loaded, s, k) && rec.r_char == '0') {
            count_unit_number(st.row_count[k][s][7], st.row_index_sum[k][s][7]);
            st.row_count[k][s][8] = st.row_count[k][s][7];
            st.row_index_sum[k][s][8] = st.row_index_sum[k][s][7];
            take(s, 7, 1, k, frequency_at(s, run_state.r2_point));
            take(s, 8, 1, k,
                 curve_value_to_unit(loaded, 2, run_state.r2_level, static_cast<short>(s), k));
        }
        return;
    }

    // Outside PASS mode failed units enter too, and n is the unit count raised at the top.
    take_impedance_rows(loaded, s, k);
    if (run_state.q_x100 > 0) {
        take(s, 5, 1, k, q_value());
        if (resonance_test_on(loaded, s, k) && run_state.q_bw_x100 > 0)
            take(s, 6, 1, k, bandwidth(s));
    }
    // PASS mode takes '0' alone; here '1' is taken as well.
    if (r2_window_on(loaded, s, k) && (rec.r_char == '0' || rec.r_char == '1')) {
        count_unit_number(st.row_count[k][s][7], st.row_index_sum[k][s][7]);
        take(s, 7, 1, k, frequency_at(s, run_state.r2_point));
        take(s, 8, 1, k, impedance_value(loaded, run_state.r2_level, s));
    }
}

// step_fail_flags remembers which tests were counted at the step, so a test that fails again
// before those flags are cleared adds nothing. Flag t counts in column t - 1: a failure of test 5
// raises column 4.
void update_reject_stats(int s, int k) {
    bool failed = false;
    for (int t = 1; t <= 32; ++t) {
        // 27 holds the noise state, 13 and 14 are no failures of their own.
        if (t == 13 || t == 14 || t == 27 || run_state.test_fail_flags[t] != 1) continue;
        failed = true;
        if (run_state.step_fail_flags[k][t] == 0)
            run_state.run_stats.reject_count[k][s][t - 1] += 1;
        run_state.step_fail_flags[k][t] = 1;
    }
    // Entry 0 says that at least one counted test failed at the step.
    if (failed) run_state.step_fail_flags[k][0] = 1;
}

void count_unit_total(int s, int k, bool rejected) {
    if (rejected)
        run_state.run_stats.rejected_count[k][s][0] += 1;
    else
        run_state.run_stats.approved_count[k][s][0] += 1;
}

// The copy covers all steps and systems, so an undo takes back every change made since, not just
// one step's.
void keep_statistics_copy(int) {
    run_state.run_stats_undo = run_state.run_stats;
}
// The copy stays as it is, so a second undo without a new copy changes nothing more.
void undo_last_unit_statistics(int) {
    run_state.run_stats = run_state.run_stats_undo;
}

// last_value is left alone because the systems share it; only clearing all of them resets it.
void clear_system_statistics(int s) {
    RunStatistics& st = run_state.run_stats;
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        for (int e = 0; e < 2; ++e)
            st.unit_count[k][s][e] = st.unit_index_sum[k][s][e] = st.approved_count[k][s][e] =
                st.rejected_count[k][s][e] = 0;
        for (int r = 0; r < kStatRows; ++r) {
            st.row_count[k][s][r] = st.row_index_sum[k][s][r] = 0;
            st.sum_x[k][s][r] = st.sum_xn[k][s][r] = st.sum_nn[k][s][r] = st.sum_xx[k][s][r] = 0;
        }
        for (int t = 0; t < kRejectCounters; ++t) st.reject_count[k][s][t] = 0;
    }
}

void clear_run_statistics() {
    std::memset(run_state.run_stats.last_value, 0, sizeof run_state.run_stats.last_value);
    for (int s = 0; s < SYSTEM_COUNT; ++s) clear_system_statistics(s);
}

void follow_type_change(const LoadedType& loaded, int s) {
    if (std::strncmp(loaded.type_name[s], run_state.stat_type_names[s], NAME_SIZE) == 0) return;
    std::memcpy(run_state.stat_type_names[s], loaded.type_name[s], NAME_SIZE);
    // Ends the name even when the loaded one fills the whole field.
    run_state.stat_type_names[s][NAME_SIZE - 1] = '\0';
    clear_system_statistics(s);
}
