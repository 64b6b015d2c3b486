/*
 * Turns the third capture ring into one curve of half-wave asymmetry, a code per sweep point. For
 * a point, a window over the previous, current and next point is copied from the ring, smoothed by
 * a moving average and searched for a positive and a negative peak, whose imbalance becomes the
 * stored code. The scratch buffers are shared through engine_state, so begin_bl_analysis must
 * succeed before analyse_bl_point and finish_bl_analysis comes last; analyse_third_input_points
 * runs that sequence. bl_start_offset and bl_window_end say where in the ring the samples lie.
 */
#include "engine/bl_offset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "curves/curves_state.h"
#include "curves/smoothing.h"
#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "engine/response.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

void free_buffers() {
    auto& e = engine_state;
    e.bl_raw.reset();
    e.bl_smoothed.reset();
    e.bl_part.reset();
    e.bl_length = 0;
}

// Index -1 and below count as 0, so the first point starts at sample 0 without a special case.
int end_sample(int k) {
    if (k < 0) return 0;
    const int* e = engine_state.capture_view.point_end_sample[2];
    return e ? e[k] : 0;
}

int point_count(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
}

// Setting 0 and settings outside -2 to 4 give a factor of 1.
double gain_factor(int setting) {
    switch (setting) {
        case -2:
            return 0.2;
        case -1:
            return 0.5;
        case 1:
            return 2.0;
        case 2:
            return 5.0;
        case 3:
            return 10.0;
        case 4:
            return 20.0;
        default:
            return 1.0;
    }
}

struct BlWindow {
    int start = 0;     // window start in sweep samples
    int previous = 0;  // samples of the previous point
    int length = 0;    // all three points
};

// With end samples 100, 250 and 450, point 1 gets start 0, previous 100 and length 100 + 150 + 200
// = 450. The first point has no previous part and the last no next part.
BlWindow bl_window(const LoadedType& loaded, int s, int j) {
    BlWindow w;
    const int last = point_count(loaded, s) - 1;
    w.start = j == 0 ? 0 : end_sample(j - 2);
    w.previous = j == 0 ? 0 : end_sample(j - 1) - end_sample(j - 2);
    const int next = j < last ? end_sample(j + 1) - end_sample(j) : 0;
    w.length = w.previous + (end_sample(j) - end_sample(j - 1)) + next;
    return w;
}

}  // namespace

// All or nothing: if one allocation fails, the others are freed and bl_raw stays null, which
// analyse_bl_point tests. A length below 1 is raised to 1.
bool begin_bl_analysis(int length) {
    free_buffers();
    length = std::max(length, 1);
    auto& e = engine_state;
    e.bl_raw.reset(new (std::nothrow) std::int32_t[length]());
    e.bl_smoothed.reset(new (std::nothrow) std::int32_t[length]());
    e.bl_part.reset(new (std::nothrow) std::int32_t[length]());
    if (!e.bl_raw || !e.bl_smoothed || !e.bl_part) {
        free_buffers();
        return false;
    }
    e.bl_length = length;
    return true;
}

// Ring position of the sweep's start, before the 14 samples that analyse_bl_point and
// bl_window_end add. The branches differ in which signal parts precede the sweep; the sum is
// 64-bit and a negative result becomes 0.
long long bl_start_offset(const LoadedType& loaded, int s, int t) {
    const auto& v = engine_state.capture_view;
    const bool train = loaded.setup.uses_measured_re[t][s] == 1;
    long long base;
    if (pulse_on(loaded, t, s) == 1 && loaded.setup.PULS_POS[t][s] == 0) {
        base = static_cast<long long>(v.pulse_end) + v.sweep_lead + engine_state.sync_offset +
               engine_state.sync_allowance +
               (loaded.setup.process_output[s] != 0 ? v.pre_delay_samples : 0) +
               (train ? v.pulse_train_length : 0);
    } else if (loaded.setup.SWEEP_REV[s] == 1) {
        base = v.sweep_lead;
    } else {
        base = static_cast<long long>(v.sweep_lead) + engine_state.sync_offset +
               engine_state.sync_allowance + (train ? v.pulse_train_length : 0);
    }
    const long long p = base + v.loop_latency + g_settings.latency_correction +
                        engine_state.sync_offset + engine_state.sync_allowance - 12;
    return std::max(p, 0LL);
}

// Index of the last sample the point reads, inclusive. Offset 1000, start 0 and length 450 give
// 1463, matching a copy of 1014 to 1463; the 14 must stay equal to the one in analyse_bl_point.
long long bl_window_end(const LoadedType& loaded, int s, int j, int t) {
    const BlWindow w = bl_window(loaded, s, j);
    return bl_start_offset(loaded, s, t) + w.start + w.length + 14 - 1;
}

void smooth_moving_average(const std::int32_t* raw, int n, int period, std::int32_t* out) {
    // The width is an eighteenth of a period: 480 samples give 26, covering i - 13 to i + 12.
    // Periods below 36 give less than 2 and are copied unsmoothed.
    const int w = 2 * period / 36;
    const int h = w / 2;
    if (w < 2) {
        std::copy(raw, raw + n, out);
        return;
    }
    for (int i = 0; i < n; ++i) {
        int start = i - h, m = w;
        if (start <= 0) start = 0, m = i;
        std::int64_t sum = 0;
        int taken = 0;
        for (int q = start; q < start + m && q < n; ++q, ++taken) sum += raw[q];
        // Near the end fewer than m samples remain, so the divisor is the number taken. At i = 0
        // none are taken, and the lower limit of 1 avoids dividing by zero.
        out[i] = static_cast<std::int32_t>(sum / std::max(taken, 1));
    }
}

// Finds the first zero crossing c0, takes the extreme of the leading part, then searches for the
// polarity still missing. -1 stands for no peak, and for no crossing in c0.
HalfWavePeaks find_half_wave_peaks(const std::int32_t* x, int n, int period) {
    HalfWavePeaks r;
    if (n <= 0) return r;
    int c0 = -1;
    if (x[0] == 0) {
        c0 = 0;
    } else {
        for (int i = 1; i < n; ++i)
            if ((x[i] < 0) != (x[i - 1] < 0)) {
                c0 = i;
                break;
            }
    }
    if (c0 >= 0) {
        // Outside the buffer this returns the crossing's own magnitude, so c0 cannot move past
        // either end. The 64-bit cast keeps abs defined for the smallest 32-bit value.
        auto mag = [&](int i) {
            return i < 0 || i >= n ? std::abs(static_cast<std::int64_t>(x[c0]))
                                   : std::abs(static_cast<std::int64_t>(x[i]));
        };
        const std::int64_t here = mag(c0);
        int move = 0;
        // Moves the crossing towards a smaller neighbour: in 40, -90, -200 it goes from -90 back
        // to 40. If both neighbours are smaller, the moves cancel.
        if (mag(c0 - 1) < here) --move;
        if (mag(c0 + 1) < here) ++move;
        c0 += move;
    }
    // The leading half-wave, before the first crossing.
    {
        const bool minimum = x[0] <= 0 || (n > 1 && x[1] <= 0);
        // With no crossing, or one at 0, the search covers the whole buffer. An extreme at index 0
        // is not taken, as no sample before it shows a peak.
        const int end = c0 >= 1 ? c0 : n;
        int best = x[0], at = 0;
        for (int i = 1; i < end; ++i)
            if (minimum ? x[i] < best : x[i] > best) best = x[i], at = i;
        if (at != 0 && at != c0) {
            if (best <= 0)
                r.negative = best, r.negative_index = at;
            else
                r.positive = best, r.positive_index = at;
        }
    }
    if (c0 >= 0) {
        // Two periods from the crossing, cut at the buffer end; a period of 0 leaves nothing to
        // search.
        const int end = static_cast<int>(
            std::min<std::int64_t>(static_cast<std::int64_t>(c0) + 2LL * period, n));
        if (r.positive == -1)
            for (int i = c0; i < end; ++i)
                if (x[i] > r.positive) r.positive = x[i], r.positive_index = i;
        if (r.negative == -1)
            for (int i = c0; i < end; ++i)
                if (x[i] < r.negative) r.negative = x[i], r.negative_index = i;
    }
    // An extreme on the last sample or on the crossing lies at the edge of the search, not on a
    // proven peak, so it is dropped.
    if (r.positive_index == n - 1 || r.positive_index == c0) r.positive = -1;
    if (r.negative_index == n - 1 || r.negative_index == c0) r.negative = -1;
    return r;
}

// Half the sum of the peaks over the larger magnitude. p = 1000 and q = -800 give 0.1, hence 2560
// at gain setting 0; p = 800 and q = -1000 give -0.1, hence 1536. A missing peak gives the centre,
// 2048.
int bl_value_code(int p, int q, int gain_setting) {
    double a = 0;
    if (p != -1 && q != -1) {
        a = (static_cast<double>(p) + q) / 2;
        if (-q < p)
            a = a / p;
        else
            a = q != 0 ? -a / q : 0;
    }
    const double v = std::trunc(a * 2048 * 2.5 * gain_factor(gain_setting) + 2048);
    // Not clamped to the curve range, only to what the 16-bit block holds.
    return static_cast<int>(std::clamp<double>(v, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max()));
}

void analyse_bl_point(LoadedType& loaded, int s, int j, int t) {
    std::int32_t* const raw = engine_state.bl_raw.get();
    std::int32_t* const smoothed = engine_state.bl_smoothed.get();
    std::int32_t* const part_buffer = engine_state.bl_part.get();
    if (!raw || !loaded.curves.input_data) return;
    const auto& v = engine_state.capture_view;
    const BlWindow w = bl_window(loaded, s, j);
    const int n = std::clamp(w.length, 0, engine_state.bl_length);
    const long long p = bl_start_offset(loaded, s, t);
    // Samples whose position plus the window length passes the ring's
    // length limit read as 0.
    const long long valid = std::clamp<long long>(kRingLength - (p + w.start + w.length) + 1, 0, n);
    copy_from_ring(2, p + w.start + 14, static_cast<int>(valid), raw);
    std::fill(raw + valid, raw + n, 0);
    const float f = v.step_frequencies[0] ? v.step_frequencies[0][j] : 0.0f;
    // Without a usable frequency the period is 0, which turns smoothing into a plain copy.
    const int period = f > 0 ? static_cast<int>(static_cast<float>(v.sample_rate) / f) : 0;
    smooth_moving_average(raw, n, period, smoothed);
    // The previous point's samples serve as run-in for the moving average; the peak search sees
    // the current and next point only.
    const int part = std::max(n - w.previous, 0);
    std::copy(smoothed + std::min(w.previous, n), smoothed + n, part_buffer);
    const HalfWavePeaks pk = find_half_wave_peaks(part_buffer, part, period);
    loaded.curves.input_data[GROUP_BL * 501 + j] = static_cast<std::int16_t>(
        bl_value_code(pk.positive, pk.negative, loaded.setup.B_GAIN[t][s]));
}

// Must follow the last point, since the octave smoothing works on the stored curve; the scratch
// buffers are no longer needed by then.
void finish_bl_analysis(LoadedType& loaded, int s, int t) {
    free_buffers();
    if (loaded.setup.smooth_d[t][s][GROUP_BL] > 0)
        smooth_curve_octave(loaded, loaded.setup.POINT[s], s, GROUP_BL, t);
}

// If the input is switched off or memory is short, it returns without touching the curve.
void analyse_third_input_points(LoadedType& loaded, int s, int t) {
    if (loaded.setup.B_ON[t][s] != 1 || loaded.setup.group_enabled[s][2] != 1) return;
    if (!begin_bl_analysis(engine_state.work_buffer_length)) return;
    for (int j = 0; j < point_count(loaded, s); ++j) analyse_bl_point(loaded, s, j, t);
    finish_bl_analysis(loaded, s, t);
}
