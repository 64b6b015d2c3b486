/*
 * Smooths a measured curve in place with a moving average whose width comes from the system's
 * frequency span and the group's setting. The group first maps to the channel whose enable switch
 * counts; a disabled channel or unusable span gives width 0. The average then reads sums taken
 * before any point is overwritten.
 */
#include "curves/smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "curves/curve_math.h"
#include "curves/curves_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// The channel whose enable switch decides whether group g is smoothed; -1
// when that channel is not one of the groups.
int source_channel(const LoadedType& loaded, int s, int g, int k) {
    const TypeSetup& t = loaded.setup;
    switch (g) {
        case GROUP_A:
        case GROUP_B:
        case GROUP_C:
        case GROUP_D:
            return g;
        case GROUP_C2:
        case GROUP_BL:
            return GROUP_C;
        case GROUP_PHASE:
        case GROUP_HI2:
            return GROUP_A;
        case GROUP_THD:
            // The setup names the input here, so the caller checks the result against the group
            // range before indexing with it.
            return t.T_IN[k][s];
        case GROUP_NOISE: {
            const int in = t.N_IN[k][s];
            return in == 12 || in == 22 ? GROUP_B : in == 13 || in == 23 ? GROUP_D : GROUP_A;
        }
        case GROUP_R23:
            return t.R23_IN[k][s];
        default:
            return -1;
    }
}

// Window width in points for n points over the span of system s.
int window_width(const LoadedType& loaded, int n, int s, int setting) {
    const double start = loaded.setup.START_FREQ[s];
    const double end = loaded.setup.END_FREQ[s];
    const double octaves_exact = (std::log10(end) - std::log10(start)) / 0.301;
    // Written as a negated test so that NaN, from a negative frequency, also ends here; past it o
    // is at least 1 and no division below is by zero.
    if (!(octaves_exact >= 1.0) || !std::isfinite(octaves_exact)) return 0;
    // 20 Hz to 20 kHz gives 3 / 0.301 = 9.97, so o is 9; 500 points at setting 5 then give 500 /
    // 27 = 18 points.
    const int o = static_cast<int>(octaves_exact);
    switch (setting) {
        case 2:
            return n / (o * 24);
        case 3:
            return n / (o * 12);
        case 4:
            return n / (o * 6);
        case 5:
            return n / (o * 3);
        case 6:
            return (2 * n) / (o * 3);
        case 7:
            return n / o;
        default:
            return n / (o * 48);
    }
}

}  // namespace

void smooth_curve_octave(LoadedType& loaded, int points, int system, int group, int step) {
    const int s = system, g = group, k = step;
    if (g < 0 || g >= GROUP_COUNT) return;
    const int n = clamp_point_count(points);
    const int src = source_channel(loaded, s, g, k);
    const bool enabled = src >= 0 && src < GROUP_COUNT && loaded.setup.group_enabled[s][src] == 1;
    const int w = enabled ? window_width(loaded, n, s, loaded.setup.smooth_d[k][s][g]) : 0;

    if (w > 1) {
        std::int16_t* curve = loaded.curves.input_data + g * INPUT_BLOCK;
        // Sums over the unsmoothed values: prefix[j] holds points 0..j-1.
        std::int32_t prefix[MAX_POINTS + 1];
        prefix[0] = 0;
        for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + curve[i];
        const int h = w / 2;
        for (int i = 0; i < n; ++i) {
            const int first = std::max(i - h, 0);
            // Near the ends the window shrinks instead of shifting: w = 4 covers i-2..i+1, so
            // point 0 averages points 0 and 1 only.
            const int last = std::min(i - h + w, n);  // one past the window
            curve[i] = static_cast<std::int16_t>((prefix[last] - prefix[first]) / (last - first));
        }
        if (g == GROUP_A) std::copy_n(curve, n, loaded.curves.input_bak_a[0]);
    }
    if (loaded.setup.smooth_r[k][s][g] == 0) g_curves.limits_smoothed[s][g] = 1;
}
