#pragma once
// When a test of the unit is active for system s at chain step k. The verdict
// and every result record take the same condition, so a test that was not
// judged is never recorded as passed.

#include "curves/curves_state.h"
#include "run/unit_record.h"
#include "rundisplay/level_tests.h"
#include "typedb/typedb_state.h"

inline bool channel_on(const LoadedType& loaded, int s, int channel) {
    return channel >= 0 && channel < GROUP_COUNT && loaded.setup.group_enabled[s][channel] == 1;
}
inline bool polarity_active(const LoadedType& loaded, int s, int k) {
    return pulse_on(loaded, k, s) == 1;
}
inline bool sen_active(const LoadedType& loaded, int s, int k) {
    return loaded.setup.FREQ_MOVE[k][s] == 1;
}
inline bool bands_active(const LoadedType& loaded, int s, int k) {
    return loaded.extra_limits_on[k][s] == 1 && channel_on(loaded, s, GROUP_A);
}
inline bool c2_active(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_C) && loaded.setup.filter_type[s][2] > 0;
}
inline bool phase_active(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_A) && loaded.setup.P_ON[k][s] == 1;
}
// THD is measured on its source channel T_IN (A..D).
inline bool thd_active(const LoadedType& loaded, int s, int k) {
    const int in = loaded.setup.T_IN[k][s];
    return loaded.setup.T_ON[k][s] == 1 && in >= 0 && in <= 3 && channel_on(loaded, s, in);
}
inline bool bl_active(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_C) && loaded.setup.B_ON[k][s] == 1;
}
// Hi-2 is taken relative to channel A.
inline bool hi2_active(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_A) && loaded.setup.H_ON[k][s] == 1;
}
// The band of step k holds at least one point: FAVE_START >= 0, not above
// FAVE_END and below POINT. A band of one point is judged like any other;
// one that holds none judges nothing.
inline bool band_average_defined(const LoadedType& loaded, int s, int k) {
    const int first = loaded.setup.FAVE_START[k][s], last = loaded.setup.FAVE_END[k][s];
    return first >= 0 && first <= last && first < loaded.setup.POINT[s];
}
inline bool r_window_active(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_C) && loaded.setup.R_START[k][s] >= 0 &&
           loaded.setup.R_END[k][s] > loaded.setup.R_START[k][s];
}
inline bool r23_active(const LoadedType& loaded, int s, int k) {
    const int in = loaded.setup.R23_IN[k][s];
    if (loaded.setup.R23_ON[k][s] != 1 || in < 0 || in >= GROUP_COUNT) return false;
    const int on = loaded.setup.group_enabled[s][in];
    return on == 1 || on == 3;
}
inline bool qr_active(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_C) && loaded.setup.RES_START[k][s] >= 0 &&
           loaded.setup.RES_END[k][s] > loaded.setup.RES_START[k][s];
}
// The type of step k judges the R point: by its window with its frequency
// limits, or wherever the R frequency limits judge alone. The Run window
// shows the R test by this rule, so that a reject by them is always seen.
inline bool r_test_shown(const TypeSetup& t, int k, int s) {
    const bool window = t.R_START[k][s] >= 0 && t.R_START[k][s] < t.R_END[k][s] &&
                        t.R_HIGH[k][s] > 0 && t.R_LOW[k][s] < t.R_HIGH[k][s];
    const bool limits_judge =
        t.R_START[k][s] >= 0 && t.R_END[k][s] > 0 && t.R_HIGH[k][s] != 0 && t.R_LOW[k][s] != 0;
    return window || limits_judge;
}
// The R point is judged twice: by its window (mask bit R) and by the R
// frequency limits (r_char), which have no record field of their own. The
// record's R test shows both, so that a reject by either is seen.
inline bool r_test_judged(const LoadedType& loaded, const UnitRecord& r, int s, int k) {
    return r_window_active(loaded, s, k) || r.r_char != '*';
}
inline char r_test_verdict(const LoadedType& loaded, const UnitRecord& r, int s, int k) {
    if (!r_test_judged(loaded, r, s, k)) return '*';
    return (r.fail_mask & FAIL_R) || r.r_char == '1' ? '1' : '0';
}
// The level tests read channel A.
inline bool band_average_judged(const LoadedType& loaded, int s, int k) {
    return channel_on(loaded, s, GROUP_A) &&
           (loaded.setup.AVE_HIGH[k][s] != 0 || loaded.setup.AVE_LOW[k][s] != 0) &&
           band_average_defined(loaded, s, k);
}
inline bool ave_judged(const LoadedType& loaded, int s, int k, int j) {
    return channel_on(loaded, s, GROUP_A) && loaded.setup.sen_ok[k][s][5 + j] == 1 &&
           ave_member_count(loaded, s, j, k) > 0;
}
