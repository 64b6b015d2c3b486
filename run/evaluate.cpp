/*
 * Turns one unit's measured curves into verdicts. evaluate_unit prepares the curves in place,
 * clears the flags, measures the resonance, compares the curves with their limits and then judges
 * the single values; verdict characters and the fail mask go into the unit's record. run_state
 * carries the resonance values and the per-test flags from one stage to the next, so these calls
 * depend on their order. Separate functions add the flags and the tests performed to per-step
 * totals and copy the curves into fixed result slots.
 */
#include "run/evaluate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "curves/curves_state.h"
#include "curves/frequencies.h"
#include "curves/limits.h"
#include "curves/smoothing.h"
#include "curves/units.h"
#include "run/curve_preparation.h"
#include "run/links.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "run/slope_test.h"
#include "run/test_conditions.h"
#include "rundisplay/level_tests.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// The clamp keeps loops and copies inside one block; a negative point count becomes 0, so they do
// nothing.
int points(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
}

const std::int16_t* measured(const LoadedType& loaded, int group) {
    return loaded.curves.input_data + group * INPUT_BLOCK;
}

// The limits themselves pass: with an upper limit of 50, 50 is inside and 51 is outside.
bool outside(int value, int upper, int lower) {
    return value > upper || value < lower;
}

// Group g's block copied into input_data_2 before it is smoothed in place.
void keep_unsmoothed(const LoadedType& loaded, int s, int g) {
    // Copies just the measured points; whatever the destination block held beyond them stays
    // there.
    std::memcpy(loaded.curves.input_data_2 + g * INPUT_BLOCK,
                loaded.curves.input_data + g * INPUT_BLOCK,
                sizeof(std::int16_t) * static_cast<std::size_t>(points(loaded, s)));
}

// The copy has to come first, because the smoothing overwrites the group and the unsmoothed curve
// would be lost.
void smooth_group(LoadedType& loaded, int s, int k, int g) {
    keep_unsmoothed(loaded, s, g);
    smooth_curve_octave(loaded, points(loaded, s), s, g, k);
}

// Uses channel A's own scale and gain settings, so that a raw code can be compared with limits
// entered in display units.
double channel_a_value(const LoadedType& loaded, int s, int code) {
    return raw_to_display_value(loaded, 0, static_cast<short>(code), loaded.setup.lin_log[s][0],
                                loaded.setup.channel_gain[s][0]);
}

// '*' means not tested, '0' passed and '1' failed. An inactive test gives '*' whatever the second
// argument says.
char judge(bool active, bool failed) {
    return !active ? '*' : failed ? '1' : '0';
}

// Outside the limits at any point first..last of one block.
bool block_outside(const LoadedType& loaded, const std::int16_t* curve, int limit, int first,
                   int last, int n) {
    // The window is cut to the measured points: with n = 100, a window of -1 to 150 checks points
    // 0 to 99. A window that ends before it starts checks nothing and counts as inside.
    for (int i = std::max(first, 0); i <= std::min(last, n - 1); ++i)
        if (outside(curve[i], loaded.curves.upper_limit_x[limit + i],
                    loaded.curves.lower_limit_x[limit + i]))
            return true;
    return false;
}

// A negative start or end point means that no window is set; point 0 is a valid start.
bool resonance_window_set(const LoadedType& loaded, int s, int k) {
    return loaded.setup.RES_START[k][s] >= 0 && loaded.setup.RES_END[k][s] >= 0 &&
           channel_on(loaded, s, 2);
}

// Here k is the number of a backup slot. The polarity result is kept with the curves because
// polarity_failed() speaks for the present measurement and has to be read while that is still
// current.
void store_result_set(const LoadedType& loaded, int k) {
    std::memcpy(loaded.curves.input_bak[k], loaded.curves.input_data,
                sizeof(std::int16_t) * GROUP_COUNT * INPUT_BLOCK);
    std::memcpy(loaded.curves.puls_data_bak[k], loaded.curves.puls_data,
                sizeof(std::int16_t) * MAX_POINTS);
    run_state.step_polarity_failed[k] = polarity_failed();
}

}  // namespace

// Collects one entry per criterion in c and returns the failed ones as a bit mask. Entry 9, the
// noise check, has three values: 0 quiet, 1 noise over its limit somewhere, 2 noise over its limit
// at a point where a judged curve also failed. Noise is therefore checked before the curves.
int compare_limit_curves(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step, n = points(loaded, s);
    const TypeSetup& t = loaded.setup;
    int c[16] = {};
    const bool bands = loaded.extra_limits_on[k][s] == 1;
    // Both bands start as accepted when they are in use and lose that in the channel A loop;
    // without extra limits they stay 0.
    run_state.band2_accepted = run_state.band3_accepted = bands ? 1 : 0;

    const int in = t.N_IN[k][s];
    // Input codes 12 and 22 belong to channel 1, 13 and 23 to channel 3, and other codes fall back
    // to channel 0. The noise check runs only if that channel is on.
    const int noise_channel = in == 12 || in == 22 ? 1 : in == 13 || in == 23 ? 3 : 0;
    const std::int16_t* noise = measured(loaded, GROUP_NOISE);
    const int noise_limit = limit_block_offset(LIMIT_NOISE, s);
    // Noise has no lower limit here: too little of it is not an error.
    auto noisy = [&](int i) { return noise[i] > loaded.curves.upper_limit_x[noise_limit + i]; };
    if (channel_on(loaded, s, noise_channel) && t.N_ON[k][s] == 1)
        for (int i = 0; i < n; ++i)
            if (noisy(i)) c[9] = 1;

    for (int g = 0; g < 4; ++g) {
        if (!channel_on(loaded, s, g)) continue;
        const std::int16_t* curve = measured(loaded, g);
        const int limit = limit_channel_offset(s, g);
        for (int i = 0; i < n; ++i) {
            const int v = curve[i];
            if (outside(v, loaded.curves.upper_limit_x[limit + i],
                        loaded.curves.lower_limit_x[limit + i])) {
                c[g] = 1;
                if (c[9] == 1 && i != 2 && noisy(i)) c[9] = 2;
            }
            // The two extra bands belong to channel A, so the other channels are finished at this
            // point.
            if (g != 0 || !bands) continue;
            const int b1u = loaded.curves.upper_limit_x[limit + i],
                      b1l = loaded.curves.lower_limit_x[limit + i];
            const int b2 = limit_band2_offset(s) + i, b3 = limit_band3_offset(s) + i;
            if (outside(v, loaded.curves.upper_limit_x[b2], loaded.curves.lower_limit_x[b2])) {
                c[4] = 1;
                // A band is refused only if the curve leaves it at a point where the first band is
                // tighter on at least one side. Example: at value 60, with band 2 at -55 to 55, a
                // first band of -50 to 50 clears the acceptance, while one of -70 to 70 leaves it
                // set. In both cases c[4] records the violation.
                if (b1u < loaded.curves.upper_limit_x[b2] || b1l > loaded.curves.lower_limit_x[b2])
                    run_state.band2_accepted = 0;
            }
            if (outside(v, loaded.curves.upper_limit_x[b3], loaded.curves.lower_limit_x[b3])) {
                c[5] = 1;
                if (b1u < loaded.curves.upper_limit_x[b3] || b1l > loaded.curves.lower_limit_x[b3])
                    run_state.band3_accepted = 0;
            }
        }
    }
    if (c2_active(loaded, s, k))
        c[6] = block_outside(loaded, measured(loaded, GROUP_C2), limit_block_offset(LIMIT_C2, s), 0,
                             n - 1, n);
    // Phase is judged between its own start and end points, not over the whole sweep; BL and R23
    // below work the same way.
    if (phase_active(loaded, s, k))
        c[7] =
            block_outside(loaded, measured(loaded, GROUP_PHASE), limit_block_offset(LIMIT_PHASE, s),
                          t.P_STARTPT[k][s], t.P_ENDPT[k][s], n);
    if (thd_active(loaded, s, k)) {
        const std::int16_t* thd = measured(loaded, GROUP_THD);
        const int limit = limit_block_offset(LIMIT_THD, s);
        // Written out instead of calling block_outside, because each failing point must also be
        // checked for noise and the search may not stop at the first one.
        for (int i = 0; i < n; ++i) {
            if (!outside(thd[i], loaded.curves.upper_limit_x[limit + i],
                         loaded.curves.lower_limit_x[limit + i]))
                continue;
            c[8] = 1;
            if (c[9] == 1 && noisy(i)) c[9] = 2;
        }
    }
    if (bl_active(loaded, s, k))
        c[10] = block_outside(loaded, measured(loaded, GROUP_BL), limit_block_offset(LIMIT_BL, s),
                              t.B_STARTPT[k][s], t.B_ENDPT[k][s], n);
    if (hi2_active(loaded, s, k)) {
        const std::int16_t* hi2 = measured(loaded, GROUP_HI2);
        const float* f = point_frequencies(s);
        const int limit = limit_block_offset(LIMIT_HI2, s);
        // Hi-2 is judged against its upper limit alone, and only at frequencies from 20 to 1000
        // inclusive; points outside that range cannot fail the unit.
        for (int i = 0; i < n; ++i)
            if (f[i] >= 20 && f[i] <= 1000 && hi2[i] > loaded.curves.upper_limit_x[limit + i])
                c[12] = 1;
    }
    if (r23_active(loaded, s, k))
        c[14] = block_outside(loaded, measured(loaded, GROUP_R23), limit_block_offset(LIMIT_R23, s),
                              t.R23_START[k][s], t.R23_END[k][s], n);
    c[11] = judge_slope(loaded, s, k) == 1;

    // The flag each of the first criteria is kept in for the result lines.
    constexpr int kFlagOf[13] = {1, 5, 6, 9, 11, 12, 16, 24, 25, 27, 28, 29, 30};
    // The values are stored as they are, so flag 27, which takes c[9], can hold 2 as well as 0 and
    // 1. Entries 13 to 15 are not in this table because they are not known yet.
    for (int i = 0; i < 13; ++i)
        run_state.test_fail_flags[kFlagOf[i]] = static_cast<std::int16_t>(c[i]);
    g_graph.noise_panel_hidden = c[9] > 0 ? 0 : 1;

    // The R point is found whatever; it fails the unit only where the record
    // shows the test.
    const int r_outside = find_resonance(loaded, s, k);
    c[13] = r_window_active(loaded, s, k) && r_outside;
    run_state.test_fail_flags[32] = static_cast<std::int16_t>(c[14]);
    c[15] = qr_active(loaded, s, k) && qr_failed(loaded, s, k);
    run_state.test_fail_flags[33] = static_cast<std::int16_t>(c[15]);

    // The weights are not simply powers of the index: 16 is left out, so entry 4 weighs 32. Entry
    // 9 weighs 0, which keeps noise from failing a unit by itself. Example: channel A and C2
    // failing give 1 + 128 = 129.
    const int weight[16] = {1,   2, 4,    8,    32,   64,   128,   256,
                            512, 0, 1024, 2048, 4096, 8192, 16384, 32768};
    int mask = 0;
    for (int i = 0; i < 16; ++i)
        if (c[i]) mask += weight[i];
    return mask;
}

char sen_level_verdict(const LoadedType& loaded, int system, int j, int step) {
    const int s = system, k = step;
    // The level tests read channel A: without it they judge nothing.
    if (loaded.setup.sen_ok[k][s][j] != 1 || !channel_on(loaded, s, GROUP_A)) return '*';
    const float* f = point_frequencies(s);
    int p = 0;
    // Takes the last point not above the test frequency, without interpolation. With points at
    // 100, 200 and 400 and a test at 250, p becomes 1, the point at 200. If the first point is
    // already higher, p stays 0.
    for (int i = 0; i < points(loaded, s) && f[i] <= loaded.setup.sen_freq[k][s][j]; ++i) p = i;
    const double v = channel_a_value(loaded, s, measured(loaded, 0)[p]);
    return judge(true, v > loaded.setup.sen_upper[k][s][j] || v < loaded.setup.sen_lower[k][s][j]);
}

// Step comes before system here, the reverse of sen_level_verdict; both are int, so the compiler
// does not notice a swap.
char ave_level_verdict(const LoadedType& loaded, int step, int system, int j) {
    const int s = system, k = step;
    // An average of no frequency is not a test.
    if (!ave_judged(loaded, s, k, j)) return '*';
    const double v = average_at_sen_frequencies(loaded, s, j, k);
    // The limits of the averages share the arrays of the five sensitivity tests and follow them:
    // average 0 uses index 5, average 1 index 6.
    return judge(
        true, v > loaded.setup.sen_upper[k][s][5 + j] || v < loaded.setup.sen_lower[k][s][5 + j]);
}

char band_average_verdict(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const double high = loaded.setup.AVE_HIGH[k][s], low = loaded.setup.AVE_LOW[k][s];
    if (!band_average_judged(loaded, s, k)) return '*';
    // The average is formed in raw codes and converted once, so it is compared in the same display
    // units as its limits.
    const double v = channel_a_value(loaded, s, compute_band_average_raw(loaded, s, k));
    return judge(true, v > high || v < low);
}

// Q is held as an integer a hundred times its value, and the limits are on the same scale: 0.80 is
// compared as 80. A limit of 0 switches the test off, as does a Q that was not found.
// run_state.q_x100 must already belong to this unit.
char q_verdict(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const int high = loaded.setup.Q_HIGH[k][s], low = loaded.setup.Q_LOW[k][s];
    if (!resonance_window_set(loaded, s, k) || high == 0 || low == 0 || run_state.q_x100 <= 0)
        return '*';
    return judge(true, run_state.q_x100 > high || run_state.q_x100 < low);
}

char f_verdict(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const int high = loaded.setup.F_HIGH[k][s], low = loaded.setup.F_LOW[k][s];
    // Unlike the Q test, a lower limit of 0 is allowed here. Requiring q_x100 above 0 also
    // prevents a division by zero below.
    if (!resonance_window_set(loaded, s, k) || high == 0 || high <= low || run_state.q_x100 <= 0)
        return '*';
    // This is ten times the resonance frequency divided by Q, with the fraction cut off. At a
    // frequency of 100 and q_x100 = 80 it is 100 * 1000 / 80 = 1250, standing for 125.0, so the
    // limits are in tenths too.
    const long v =
        static_cast<long>(point_frequencies(s)[run_state.res_point] * 1000.0 / run_state.q_x100);
    return judge(true, v > high || v < low);
}

// Judges the impedance at the resonance, converted from run_state.res_level. It needs no valid Q,
// so it can give a verdict where the Q and F tests give '*'.
char qr_verdict(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const double high = loaded.setup.QR_HIGH[k][s], low = loaded.setup.QR_LOW[k][s];
    if (!resonance_window_set(loaded, s, k) || high == 0.0 || low == 0.0) return '*';
    const double v = impedance_ohm(loaded, run_state.res_level, s);
    return judge(true, v > high || v < low);
}

char r_verdict(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const int high = loaded.setup.R_HIGH[k][s], low = loaded.setup.R_LOW[k][s];
    if (loaded.setup.R_START[k][s] < 0 || loaded.setup.R_END[k][s] <= 0 ||
        !channel_on(loaded, s, 2) || high == 0 || low == 0)
        return '*';
    const double v = point_frequencies(s)[std::clamp<int>(run_state.r2_point, 0, MAX_POINTS - 1)];
    // The limits are whole numbers in tenths of the frequency unit: an R_HIGH of 1250 allows up to
    // 125.0.
    return judge(true, v > 0.1 * high || v < 0.1 * low);
}

// Works in place on the measured data, so it must run once per measurement: a second call would
// smooth and convert curves that are already done.
void prepare_unit_curves(LoadedType& loaded, int system, int step, bool compensate) {
    const int s = system, k = std::clamp(step, 0, CHAIN_STEPS - 1), n = points(loaded, s);
    const TypeSetup& t = loaded.setup;
    const auto& sm = t.smooth_d[k][s];

    // Where smoothing is on, input_data_2 receives the curve as it was before smoothing. The later
    // steps are applied to both buffers, so that the two stay comparable.
    for (int g = 0; g < 4; ++g)
        if (sm[g] > 0) keep_unsmoothed(loaded, s, g);
    const std::int32_t extra_on[5] = {t.T_ON[k][s], t.N_ON[k][s], t.B_ON[k][s], t.H_ON[k][s],
                                      t.R23_ON[k][s]};
    for (int e = 0; e < 5; ++e)
        if (extra_on[e] == 1 && sm[GROUP_THD + e] > 0) smooth_group(loaded, s, k, GROUP_THD + e);
    for (int g = 0; g < 4; ++g)
        if (sm[g] > 0) smooth_curve_octave(loaded, n, s, g, k);
    // Both buffers must exist before the copy; slot 0 is the source and slot 1 + k belongs to this
    // chain step.
    if (g_settings.chain_on == 1 && loaded.curves.input_bak_a[0] &&
        loaded.curves.input_bak_a[1 + k])
        std::memcpy(loaded.curves.input_bak_a[1 + k], loaded.curves.input_bak_a[0],
                    sizeof(std::int16_t) * static_cast<std::size_t>(n));
    if (t.P_ON[k][s] == 1 && channel_on(loaded, s, 0) && sm[GROUP_PHASE] > 0)
        smooth_group(loaded, s, k, GROUP_PHASE);
    // The C2 curve must be made before it is smoothed, and while channel C still holds its
    // measured form: the conversion to impedance follows below.
    if (t.filter_type[s][2] > 0) {
        make_c2_relative_curve(loaded, k);
        if (sm[GROUP_C2] > 0) smooth_group(loaded, s, k, GROUP_C2);
    }
    // The copy of channel C is converted only if this call made one; otherwise input_data_2 holds
    // no fresh curve for it.
    if (sm[GROUP_C] > 0) convert_c_to_impedance(loaded, 1, 2);
    convert_c_to_impedance(loaded, 0, 2);
    convert_c_to_impedance(loaded, 2, 2);
    for (int pass = 0; pass < 2; ++pass) make_relative_curves(loaded, pass, k);
    for (int pass = 0; pass < 2; ++pass) make_thd_relative_curve(loaded, pass, k);
    for (int pass = 0; pass < 2; ++pass) make_hi2_relative_curve(loaded, pass, k);
    for (int target = 0; target < 2; ++target) compensate_measured_curve(loaded, s, n, target);
    if (!compensate) return;
    if (loaded.has_master_comp[k][s] == 1)
        for (int target = 0; target < 2; ++target) apply_master_comp_curve(loaded, s, n, target);
    // The type's own compensations come last, on top of the measuring chain's, and each applies
    // only where this step has such a curve.
    if (loaded.has_comp_curve[k][s] == 1)
        for (int target = 0; target < 2; ++target) compensate_with_reference(loaded, s, n, target);
}

// The step is clamped to the chain before it indexes any array. The record's system selects the
// settings.
int evaluate_unit(LoadedType& loaded, UnitRecord& rec, int step) {
    const int s = rec.system, k = std::clamp(step, 0, CHAIN_STEPS - 1), n = points(loaded, s);
    prepare_unit_curves(loaded, s, k, true);

    // Clearing has to come before the comparison, which already writes some of the flags.
    clear_test_flags();
    // The resonance window judges channel C only where it is measured.
    const std::int16_t resonance = measure_resonance_verdict(loaded, s, k);
    rec.resonance_verdict = channel_on(loaded, s, GROUP_C) ? resonance : std::int16_t{0};
    // Comes after the resonance measurement and before the value verdicts, which read the
    // resonance and R points left in run_state.
    rec.fail_mask = compare_limit_curves(loaded, s, k);
    rec.r_char = r_verdict(loaded, s, k);
    rec.qr_char = qr_verdict(loaded, s, k);
    rec.f_char = f_verdict(loaded, s, k);
    rec.q_char = q_verdict(loaded, s, k);
    rec.ebp_char = ebp_verdict(loaded, s, k);
    // Loudness is not measured: not tested, never a pass.
    std::strcpy(rec.loud_value_text, "*");
    rec.loud_char = '*';

    // Only '1' sets a flag, so a test that was not made ('*') counts like a pass here. The
    // difference survives in the record's characters.
    auto& flags = run_state.test_fail_flags;
    flags[2] = polarity_failed() != 0;
    flags[4] = rec.loud_char == '1';
    flags[7] = rec.resonance_verdict != 0;
    flags[8] = rec.f_char == '1';
    flags[31] = rec.r_char == '1';
    flags[10] = rec.q_char == '1';
    flags[26] = rec.ebp_char == '1';
    rec.fave_char = band_average_verdict(loaded, s, k);
    flags[15] = rec.fave_char == '1';
    for (int j = 0; j < 2; ++j) {
        rec.ave_char[j] = ave_level_verdict(loaded, k, s, j);
        flags[17 + j] = rec.ave_char[j] == '1';
    }
    for (int j = 0; j < 5; ++j) {
        rec.sen_char[j] = sen_level_verdict(loaded, s, j, k);
        flags[19 + j] = rec.sen_char[j] == '1';
    }

    // A channel A failure gets a second chance if the type allows the curve to be moved. Result 0
    // withdraws the failure, 1 replaces it by a sensitivity failure, 3 keeps it and adds one, and
    // other results change nothing. Flag 1 is cleared together with the mask bit so that both tell
    // the same story.
    if (loaded.setup.FREQ_MOVE[k][s] != 0 && (rec.fail_mask & FAIL_A)) {
        rec.fit_result =
            static_cast<std::int16_t>(fit_curve_between_limits(loaded, s, n, rec.fail_mask, k));
        switch (rec.fit_result) {
            case 0:
                rec.fail_mask &= ~FAIL_A, flags[1] = 0;
                break;
            case 1:
                rec.fail_mask = (rec.fail_mask & ~FAIL_A) | FAIL_SEN, flags[1] = 0;
                break;
            case 3:
                rec.fail_mask |= FAIL_SEN;
                break;
            default:
                break;
        }
    }
    // Read after the fit, since the fit can add this bit.
    flags[3] = (rec.fail_mask & FAIL_SEN) ? 1 : 0;
    return flags[3];
}

void clear_test_flags() {
    std::memset(run_state.test_fail_flags, 0, sizeof run_state.test_fail_flags);
}

void clear_step_test_arrays() {
    std::memset(run_state.step_tests_done, 0, sizeof run_state.step_tests_done);
    std::memset(run_state.step_fail_flags, 0, sizeof run_state.step_fail_flags);
}

void add_step_fail_counts(int step) {
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    // Step 0 is overwritten with the unit's flags, while later steps add to what is stored: 3 plus
    // a flag of 1 becomes 4. Those later totals need clear_step_test_arrays before a new count.
    for (int i = 0; i < kTestFlags; ++i)
        run_state.step_fail_flags[k][i] = static_cast<std::int16_t>(
            (k == 0 ? 0 : run_state.step_fail_flags[k][i]) + run_state.test_fail_flags[i]);
}

// Counts the tests made, next to the failures counted elsewhere. Column c belongs to flag c + 1:
// THD counts in column 24 and fails in flag 25. Some conditions read the Q and EBP values in
// run_state, so call this while they still belong to the unit being counted.
void count_step_tests(const LoadedType& loaded, int system, int step) {
    const int s = system, r = std::clamp(step, 0, CHAIN_STEPS - 1);
    const TypeSetup& t = loaded.setup;
    std::int16_t* done = run_state.step_tests_done[r];
    auto count = [done](int column, bool condition) {
        if (condition) ++done[column];
    };
    if (channel_on(loaded, s, 0)) {
        count(0, true);
        count(1, pulse_on(loaded, r, s) != 0);
        count(2, t.FREQ_MOVE[r][s] != 0);
        count(10, loaded.extra_limits_on[r][s] == 1);
        count(11, loaded.extra_limits_on[r][s] == 1);
        count(14, band_average_verdict(loaded, s, r) != '*');
        for (int j = 0; j < 5; ++j) count(18 + j, t.sen_ok[r][s][j] == 1);
        for (int j = 0; j < 2; ++j) count(16 + j, ave_level_verdict(loaded, r, s, j) != '*');
    }
    count(4, channel_on(loaded, s, 1));
    if (channel_on(loaded, s, 2)) {
        // Stricter than resonance_window_set: the end must lie beyond the start, so a window of a
        // single point is not counted.
        const bool res = t.RES_START[r][s] >= 0 && t.RES_END[r][s] > t.RES_START[r][s];
        count(5, true);
        count(6, res);
        count(7,
              res && t.F_HIGH[r][s] > 0 && t.F_LOW[r][s] < t.F_HIGH[r][s] && run_state.q_x100 > 0);
        count(9,
              res && t.Q_HIGH[r][s] > 0 && t.Q_LOW[r][s] < t.Q_HIGH[r][s] && run_state.q_x100 > 0);
        count(25, res && t.EBP_HIGH[r][s] > 0 && t.EBP_LOW[r][s] < t.EBP_HIGH[r][s] &&
                      run_state.ebp_value > 0);
        count(15, t.filter_type[s][2] > 0);
        count(30, r_test_shown(t, r, s));
        count(32, res && t.QR_HIGH[r][s] > 0.0 && t.QR_HIGH[r][s] > t.QR_LOW[r][s]);
    }
    count(8, channel_on(loaded, s, 3));
    // The extra tests count under the conditions they are judged under.
    count(23, phase_active(loaded, s, r));
    count(24, thd_active(loaded, s, r));
    count(27, bl_active(loaded, s, r));
    count(28, slope_judged(loaded, s, r));
    count(29, hi2_active(loaded, s, r));
    count(31, r23_active(loaded, s, r));
}

void clear_step_r_points() {
    std::memset(run_state.step_r_point, 0, sizeof run_state.step_r_point);
}
void clear_step_res_points() {
    std::memset(run_state.step_res_point, 0, sizeof run_state.step_res_point);
}
// Must be called before another measurement replaces r2_point; an out-of-range step is stored at
// the nearest valid one.
void keep_step_r_point(int step) {
    run_state.step_r_point[std::clamp(step, 0, CHAIN_STEPS - 1)] = run_state.r2_point;
}
void keep_step_res_point(int step) {
    run_state.step_res_point[std::clamp(step, 0, CHAIN_STEPS - 1)] = run_state.res_point;
}
// The second parameter is ignored in these four functions: the slot is fixed by the function
// called, not by the system.
void store_result_set_1(const LoadedType& loaded, int) {
    store_result_set(loaded, 0);
}
void store_result_set_2(const LoadedType& loaded, int) {
    store_result_set(loaded, 1);
}
void store_result_set_3(const LoadedType& loaded, int) {
    store_result_set(loaded, 2);
}
// The last set always goes to slot 3, however many steps the chain has.
void store_result_set_last(const LoadedType& loaded, int) {
    store_result_set(loaded, 3);
}

void wait_chain_delay() {
    // Sleeps where the design polled the clock: the same wait without a busy core.
    if (g_settings.chain_delay >= 1)
        std::this_thread::sleep_for(std::chrono::seconds(g_settings.chain_delay));
}
