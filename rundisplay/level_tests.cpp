/*
 * Judges channel A of a measured unit by two averages over chosen frequencies and by the mean of a
 * band of points. The calculating functions only read the loaded type; compute_ave_results and
 * evaluate_band_average store their results in g_rundisplay with flags that tell whether they
 * count. clear_level_results drops those flags before a new unit. Groups are decided on raw codes,
 * while the stored levels are converted to the display unit. The link table must be installed
 * before a band average is evaluated.
 */
#include "rundisplay/level_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "rundisplay/links.h"
#include "typedb/typedb_state.h"

namespace {

// Used by the two functions that store results; the calculations index with the step they are
// given.
int clamp_step(int k) {
    return std::clamp(k, 0, CHAIN_STEPS - 1);
}

double channel_a_level(const LoadedType& loaded, int s, int code) {
    return raw_to_display_value(loaded, 0, static_cast<short>(code), loaded.setup.lin_log[s][0],
                                loaded.setup.channel_gain[s][0]);
}

// The test point nearest to `freq`; the mid-point between two goes up.
int nearest_point(const LoadedType& loaded, int s, double freq) {
    const float* f = point_frequencies(s);
    const int n = loaded.setup.POINT[s];
    int e = 0;
    // Needs frequencies in rising order, since the search stops at the first one above `freq`. A
    // frequency below the first point gives point 0.
    for (int i = 0; i < n && f[i] <= freq; ++i) e = i;
    // With points at 100, 200 and 400, a frequency of 299 stays at the second and 300 moves to the
    // third. The test against n - 1 keeps f[e + 1] inside the measured points.
    if (e < n - 1 && freq >= (static_cast<double>(f[e]) + f[e + 1]) / 2) ++e;
    return e;
}

bool member(const LoadedType& loaded, int s, int which, int k, int i) {
    // Each step and system has ten flags in a row: 0 to 4 for Ave-1, 5 to 9 for Ave-2.
    return loaded.setup.ave_include[k][s][which * 5 + i] == 1;
}

bool band_has_limits(const LoadedType& loaded, int s, int k) {
    return loaded.setup.AVE_HIGH[k][s] != 0 || loaded.setup.AVE_LOW[k][s] != 0;
}

// Sum and count of the band's points.
int band_points(const LoadedType& loaded, int s, int k, long* sum) {
    const int n = loaded.setup.POINT[s];
    // The band is cut to the measured points: with POINT 100, a band of 90 to 120 gives the ten
    // points 90 to 99. A start beyond the end gives a count of 0.
    const int first = std::max<int>(0, loaded.setup.FAVE_START[k][s]);
    const int last = std::min<int>(n - 1, loaded.setup.FAVE_END[k][s]);
    *sum = 0;
    int count = 0;
    for (int j = first; j <= last; ++j, ++count) *sum += loaded.curves.input_data[j];
    return count;
}

}  // namespace

int ave_member_count(const LoadedType& loaded, int system, int which, int step) {
    int count = 0;
    for (int i = 0; i < 5; ++i) count += member(loaded, system, which, step, i);
    return count;
}

double average_at_sen_frequencies(const LoadedType& loaded, int system, int which, int step) {
    const int s = system, k = step;
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 5; ++i) {
        if (!member(loaded, s, which, k, i)) continue;
        // Each code is converted before the sum, so this is a mean of display levels; the band
        // average takes the mean of the codes first and converts that.
        sum += channel_a_level(
            loaded, s,
            loaded.curves.input_data[nearest_point(loaded, s, loaded.setup.sen_freq[k][s][i])]);
        ++count;
    }
    return count ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

int compute_band_average_raw(const LoadedType& loaded, int system, int step) {
    long sum = 0;
    const int count = band_points(loaded, system, step, &sum);
    // The fraction is cut off: 4095 over two points gives 2047. A mean can be 0 too, so callers
    // ask band_average_defined first instead of testing the result.
    return count ? static_cast<int>(sum / count) : 0;
}

std::int16_t classify_group(const LoadedType& loaded, int system, int reference, int value,
                            int step) {
    // The table holds two blocks: upper bounds at 0 to 6 and lower at 7 to 13 for groups 1 to 7,
    // then upper at 14 to 21 and lower at 22 to 29 for groups 8 to 15. Group 8 thus reads entries
    // 14 and 22.
    const std::int16_t* tol = loaded.setup.tol[step][system];
    for (int n = 1; n <= 15; ++n) {
        // TOL numbers are 1-based: n and n + 7 for P1..P7, n + 7 and n + 15 after.
        const int high = tol[(n <= 7 ? n : n + 7) - 1];
        const int low = tol[(n <= 7 ? n + 7 : n + 15) - 1];
        // An unset bound takes part as -1: a window open below reaches down to
        // reference - 2048, one open above holds nothing over it.
        if (high < 0 && low < 0) continue;
        // Bounds are stored with 2047 standing for no offset, and both ends belong to the window.
        // For reference 2100, bounds of 1996 and 2098 give 2049 to 2151. Where windows overlap,
        // the lower group number wins.
        if (reference + low - 2047 <= value && value <= reference + high - 2047)
            return static_cast<std::int16_t>(n);
    }
    return 0;
}

const char* group_name(int group) {
    static const char* const kNames[16] = {"??", "P1", "P2", "P3", "P4", "P5", "P6", "P7",
                                           " 0", "M1", "M2", "M3", "M4", "M5", "M6", "M7"};
    return group >= 0 && group <= 15 ? kNames[group] : kNames[0];
}

std::string format_level_text(double level) {
    // The casts below cut towards zero, so half a hundredth is added away from zero first. For
    // -3.456, r is -3.461, i is 3 and h is 346, which prints "-3.46 db".
    const double r = level > 0 ? level + 0.005 : level < 0 ? level - 0.005 : 0.0;
    const long i = std::labs(static_cast<long>(r));
    const long h = std::labs(static_cast<long>(100 * r));
    char out[48];
    std::snprintf(out, sizeof out, "%s%ld.%02ld db", r < 0 ? "-" : "+", i, h - 100 * i);
    return out;
}

void compute_ave_results(const LoadedType& loaded, int system, int step) {
    const int s = system, k = clamp_step(step);
    for (int which = 0; which < 2; ++which) {
        // An average with no frequency would judge a mean of nothing, one
        // without channel A a level never measured.
        if (loaded.setup.sen_ok[k][s][5 + which] != 1 ||
            ave_member_count(loaded, s, which, k) == 0 || loaded.setup.group_enabled[s][0] != 1) {
            // Only the flag is cleared and the former value stays, so readers must look at
            // ave_valid first.
            g_rundisplay.ave_valid[k][which] = 0;
            continue;
        }
        // These fields have no system index: a pass of another system at the same step overwrites
        // them.
        g_rundisplay.ave_value[k][which] = average_at_sen_frequencies(loaded, s, which, k);
        g_rundisplay.ave_upper[k][which] = loaded.setup.sen_upper[k][s][5 + which];
        g_rundisplay.ave_lower[k][which] = loaded.setup.sen_lower[k][s][5 + which];
        g_rundisplay.ave_valid[k][which] = 1;
    }
}

// Group and limits are separate judgements with a flag each, and a band may have either, both or
// none. The log line is written only when a group was looked for, even if the answer is group 0.
void evaluate_band_average(const LoadedType& loaded, int system, int step) {
    const int s = system, k = clamp_step(step);
    if (!g_level_test_links.band_average_defined(loaded, s, k) ||
        loaded.setup.group_enabled[s][0] != 1) {
        g_rundisplay.fave_group_valid[s][k] = 0;
        g_rundisplay.fave_limit_valid[s][k] = 0;
        return;
    }
    const int c = compute_band_average_raw(loaded, s, k);
    const float level = static_cast<float>(channel_a_level(loaded, s, c));
    if (loaded.setup.FAVE_REF[k][s] >= 0) {
        g_rundisplay.fave_value[s][k] = level;
        const std::int16_t g = classify_group(loaded, s, loaded.setup.FAVE_REF[k][s], c, k);
        // Mind the index order: the group and the limits go by step and then system, the value and
        // the flags by system and then step.
        g_rundisplay.fave_group[k][s] = g;
        g_rundisplay.fave_group_valid[s][k] = 1;
        g_level_test_links.write_ave_log_line(loaded, level, g, s);
    } else {
        g_rundisplay.fave_group_valid[s][k] = 0;
        if (band_has_limits(loaded, s, k)) g_rundisplay.fave_value[s][k] = level;
    }
    // Without limits nothing is written here, so the flag relies on clear_level_results having
    // reset it.
    if (band_has_limits(loaded, s, k)) {
        g_rundisplay.fave_limit_valid[s][k] = 1;
        g_rundisplay.fave_upper[k][s] = loaded.setup.AVE_HIGH[k][s];
        g_rundisplay.fave_lower[k][s] = loaded.setup.AVE_LOW[k][s];
    }
}

void clear_level_results(int system) {
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        g_rundisplay.fave_group_valid[system][k] = 0;
        g_rundisplay.fave_limit_valid[system][k] = 0;
        // The averages are kept per step only, so clearing any system drops them for all.
        g_rundisplay.ave_valid[k][0] = g_rundisplay.ave_valid[k][1] = 0;
    }
}

const char* format_group_limit(std::int16_t code) {
    static char text[10];
    if (code < 0) {
        std::strcpy(text, "--.--");
        return text;
    }
    // 80 dB are spread over 4096 codes around 2047: code 2098 gives 51 * 80 / 4096, printed as
    // "1.00". The format pads to six characters, and the loop below strips the blanks again.
    std::snprintf(text, sizeof text, "%-6.2f", (code - 2047) * 80.0 / 4096.0);
    for (std::size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = '\0';
    return text;
}

void set_reference_f_from_cursor(LoadedType& loaded, int res_point, int q_x100) {
    if (loaded.setup.group_enabled[0][2] != 1 || loaded.setup.RES_START[0][0] <= 0 ||
        loaded.setup.RES_END[0][0] <= 0)
        return;
    // Without a usable Q the division below is impossible, and the reference is set to 1.
    if (q_x100 <= 0) {
        loaded.setup.F_VALUE[0][0] = 1;
        return;
    }
    const double start = loaded.setup.START_FREQ[0], end = loaded.setup.END_FREQ[0];
    // The points are spaced evenly on a logarithmic scale: from 100 to 10000 with 101 points,
    // point 50 lies at 1000.
    const double f =
        start * std::pow(10.0, res_point * std::log10(end / start) / (loaded.setup.POINT[0] - 1));
    // The member is 16-bit: a value beyond it is held at its top, not wrapped.
    const double v = std::floor(f * 2000 / q_x100);
    // For f 1000 and q_x100 250 the result is 8000, that is 800 Hz in tenths. With q_x100 10 it
    // would be 200000 and is held at 32767.
    loaded.setup.F_VALUE[0][0] = static_cast<std::int16_t>(std::min(v, 32767.0));
}
