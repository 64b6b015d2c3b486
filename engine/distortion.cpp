/*
 * Turns captured samples into distortion codes, level figures and a pulse response, and feeds the
 * monitor ring that plays a sweep back. For a sweep point distortion_tests_point filters the
 * window, takes its RMS and stores a code; the clear functions zero points whose multiplied
 * frequency reaches a limit, so they have to run after the codes are stored.
 * pulse_response_before_sweep waits for the ring, lets sync_delay_detect set sync_offset for a
 * tone burst and then reads the response with it. In the monitor copy point 0 sets the offset on
 * which the following points build.
 */
#include "engine/distortion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "curves/curves_state.h"
#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/response.h"
#include "settings/settings_state.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

void store(LoadedType& loaded, int group, int k, int code) {
    loaded.curves.input_data[group * 501 + k] = static_cast<std::int16_t>(code);
}

// Without a frequency table this is 0, and the limit tests below then clear nothing.
float point_frequency(int s, int i) {
    const float* f = engine_state.capture_view.point_frequencies[s];
    return f ? f[i] : 0.0f;
}

// Rates between the steps take the next one up: 44100 uses the first value, 88200 the second,
// 176400 the third.
int rate_limit(int at48, int at96, int at192) {
    const int rate = engine_state.capture_view.sample_rate;
    return rate <= 48000 ? at48 : rate <= 96000 ? at96 : at192;
}

// Sets the code of point i to 0 in the chosen buffer (and its display copy).
void clear_point(const LoadedType& loaded, int buffer, int group, int demo_row, int i) {
    // Groups are 501 entries apart in the data buffers, but rows are 500 apart in the display
    // copy.
    if (buffer == 0) {
        if (loaded.curves.input_data) loaded.curves.input_data[group * 501 + i] = 0;
        if (loaded.curves.demo_data) loaded.curves.demo_data[demo_row * 500 + i] = 0;
    } else if (loaded.curves.input_data_2) {
        loaded.curves.input_data_2[group * 501 + i] = 0;
    }
}

double ring_ratio(double x, int index) {
    return level_ratio(x, index);
}

}  // namespace

// The high-pass stage fills f from w and a later stage works on f in place. With T_HAR from 4 up
// and T_LIMIT other than 1 there is no second stage.
void thd_filter_point(const LoadedType& loaded, int k, int s, const std::int32_t* w, int n,
                      std::int32_t* f, int t) {
    filter_thd_hp_block(loaded, k, s, w, n, f, t);
    if (loaded.setup.T_HAR[t][s] < 4)
        filter_thd_lp_block(k, s, f, n, f);
    else if (loaded.setup.T_LIMIT[t][s] == 1)
        filter_thd_limit_block(k, f, n, f);
}

void apply_band_filters(int k, int s, const std::int32_t* w, int n, std::int32_t* f) {
    filter_hi2_weight_block(k, s, w, n, f);
    filter_hi2_hp_block(k, s, f, n, f);
    filter_hi2_lp_block(k, s, f, n, f);
}

void harmonic_bands_point(const LoadedType& loaded, int k, int r, int s, const std::int32_t* w,
                          int n, std::int32_t* f, std::int32_t* f2, int t) {
    filter_harmonic_bands_block(loaded, k, r, s, w, n, f, f2, t);
}

// On the linear scale the code is 4095 times the ratio of x, and y has no part in it. Index 4
// takes the dB scale whatever lin_log says.
int relative_level_code(const LoadedType& loaded, double x, int s, int index, double y) {
    const double cx = ring_ratio(x, index);
    const double cy = ring_ratio(y, index);
    double code;
    if (loaded.setup.lin_log[s][index] != 0 && index != 4) {
        code = cx > 0 ? std::trunc(4095 * cx) : 0;
    } else {
        // Ratios of zero or less, and those more than 110 dB down, count as 110 dB, which keeps
        // the logarithm finite.
        const double ax = cx > 0 ? std::min(20 * std::log10(1 / cx), 110.0) : 110.0;
        const double ay = cy > 0 ? std::min(20 * std::log10(1 / cy), 110.0) : 110.0;
        // Equal levels give 2047 and one dB is worth 51.2 codes: x 20 dB below y gives 4095 - 1024
        // - 2048 = 1023. Differences of 40 dB or more to either side end at 0 or 4095.
        code = std::trunc(4095 - 4096 * (ax - ay) / 80 - 2048);
    }
    return static_cast<int>(std::clamp(code, 0.0, 4095.0));
}

// The tests are independent: ring r may serve several of them in turn. Each filters w afresh into
// the shared f, so its code has to be stored before the next test runs.
void distortion_tests_point(LoadedType& loaded, int k, int r, int s, const PointWindow& win,
                            std::int32_t* w, std::int32_t* f, std::int32_t* f2, int t) {
    if (loaded.setup.T_ON[t][s] == 1 && loaded.setup.T_IN[t][s] == r) {
        thd_filter_point(loaded, k, s, w, win.length, f, t);
        double e = 0;
        store(loaded, GROUP_THD, k,
              level_to_display_a(loaded, compute_rms_of_range(win.half, win.length, f), s, &e, t));
    }
    if (loaded.setup.H_ON[t][s] == 1 && loaded.setup.H_IN[t][s] == r) {
        apply_band_filters(k, s, w, win.length, f);
        store(loaded, GROUP_HI2, k,
              level_to_display_c(compute_rms_of_range(win.half, win.length, f), r));
    }
    if (loaded.setup.R23_ON[t][s] == 1 && loaded.setup.R23_IN[t][s] == r) {
        harmonic_bands_point(loaded, k, r, s, w, win.length, f, f2, t);
        store(loaded, GROUP_R23, k,
              relative_level_code(loaded, compute_rms_of_range(win.half, win.length, f), s, r,
                                  compute_rms_of_range(win.half, win.length, f2)));
    }
}

// A point is cleared when its frequency times h reaches the limit. At a rate of 48000 the limit is
// 22000, so that happens from 11000 Hz up with h = 2 and from about 7333 Hz with h = 3. Buffer 1
// is left alone unless the curve is smoothed.
void clear_points_above_limit(const LoadedType& loaded, int s, int buffer, int t) {
    if (loaded.setup.T_ON[t][s] != 1) return;
    if (buffer == 1 && loaded.setup.smooth_d[t][s][GROUP_THD] <= 0) return;
    const float h = loaded.setup.T_HAR[t][s] == 2 ? 3.0f : 2.0f;
    const float limit =
        loaded.setup.T_LIMIT[t][s] == 1 ? 22000.0f : rate_limit(22000, 38000, 45000);
    const int points = std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
    for (int i = 0; i < points; ++i)
        if (limit <= point_frequency(s, i) * h) clear_point(loaded, buffer, GROUP_THD, 7, i);
}

void clear_harmonic_points_above_limit(const LoadedType& loaded, int s, int buffer, int t) {
    const int base = rate_limit(18432, 38000, 45000);
    static constexpr int kBits[4][3] = {{0, 0, 0}, {1, 8, 16}, {4, 128, 256}, {2, 32, 64}};
    static constexpr int kHz[3] = {22000, 52000, 34000};
    const int points = std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
    for (int c = 1; c <= 3; ++c) {
        if (loaded.setup.filter_type[s][c] != 2) continue;
        int limit = base;
        // There is no break in the bit loop, so a later bit wins: for channel 1 with bits 1 and 16
        // both set the limit ends at 34000. At 96000 and below the bits are ignored.
        if (engine_state.capture_view.sample_rate > 96000)
            for (int b = 0; b < 3; ++b)
                if (loaded.setup.F_LIMIT[s] & kBits[c][b]) limit = kHz[b];
        int group = c, row = c;
        bool smoothed = loaded.setup.smooth_d[t][s][c] > 0;
        if (c == 2) {
            if (loaded.setup.lin_log[s][2] != 0) continue;
            group = GROUP_C2;
            row = 5;
        }
        if (c == 3) smoothed = true;
        if (buffer == 1 && !smoothed) continue;
        // filter_har is the multiple tested: with 3 and a limit of 18432, points from 6144 Hz up
        // are cleared.
        const float har = loaded.setup.filter_har[s][c];
        for (int i = 0; i < points; ++i)
            if (limit <= point_frequency(s, i) * har) clear_point(loaded, buffer, group, row, i);
    }
}

bool measure_pulse_train_level(const LoadedType& loaded, int s, int t, std::int32_t* w) {
    const auto& v = engine_state.capture_view;
    const int len = v.pulse_train_length;
    // A negative latency correction does not shorten the wait, though it does lower the read
    // offset below, which stops at 0.
    const long long target = static_cast<long long>(len) + v.loop_latency +
                             std::max(g_settings.latency_correction, 0) + v.sweep_lead;
    if (!wait_for_ring(2, target, 2)) return false;
    const int o = std::max(v.loop_latency + g_settings.latency_correction, 0);
    copy_from_ring(2, o, len, w);
    double e = 0;
    level_to_display_b(loaded,
                       pulse_train_mean_level(w, len, engine_state.generator_slots[0].train_period),
                       s, 2, &e);
    engine_state.pulse_level = e;
    return true;
}

// Converts a period in milliseconds to whole samples: 10 ms at 48000 gives 480.
double pulse_window_samples(int puls_freq) {
    return std::trunc(engine_state.capture_view.sample_rate *
                      kPulsePeriodMs[pulse_code(puls_freq)] / 1000);
}

bool pulse_response_before_sweep(LoadedType& loaded, int s, int t) {
    const auto& v = engine_state.capture_view;
    const double window = pulse_window_samples(loaded.setup.PULS_FREQ[t][s]);
    const double q = loaded.setup.POINT[s] <= 250 ? window / 250 : window / 500;
    const int r = channel_a_ring(loaded, s);
    const long long target = 16LL * engine_state.sync_allowance + v.pre_delay_samples +
                             v.pulse_end + v.loop_latency +
                             std::max(g_settings.latency_correction, 0) + v.sweep_lead +
                             (loaded.setup.uses_measured_re[t][s] == 1 ? v.pulse_train_length : 0);
    if (!wait_for_ring(r, target, 2)) return false;
    // Both are zeroed after the target above has used the allowance and before detection, which
    // subtracts it twice. read_pulse_response may add both, so old values would shift the curve.
    engine_state.sync_offset = 0;
    engine_state.sync_allowance = 0;
    if (loaded.setup.tone_burst[s] == 1) sync_delay_detect(loaded, s);
    read_pulse_response(loaded, q, r, s, t);
    return true;
}

void read_pulse_response(LoadedType& loaded, double spacing, int r, int s, int t) {
    if (!loaded.curves.puls_data) return;
    const auto& v = engine_state.capture_view;
    const int n = loaded.setup.POINT[s] <= 250 ? 250 : 500;
    std::fill(loaded.curves.puls_data, loaded.curves.puls_data + n, std::int16_t{0});
    long long o = loaded.setup.uses_measured_re[t][s] == 1
                      ? static_cast<long long>(v.pulse_train_length) + v.loop_latency +
                            g_settings.latency_correction + engine_state.sync_offset
                      : static_cast<long long>(v.loop_latency) + g_settings.latency_correction +
                            engine_state.sync_offset + engine_state.sync_allowance +
                            v.pre_delay_samples;
    if (loaded.setup.tone_burst[s] == 1) o += v.sample_rate >= 192000 ? 576 : 384;
    for (int j = 0; j < n; ++j) {
        // Truncation picks the sample: with a spacing of 1.92, j = 3 reads step 5. A negative step
        // + o is skipped and keeps the 0 from the fill.
        const long long step = static_cast<long long>(spacing * j);
        if (step + o < 0) continue;
        std::int32_t sample = 0;
        copy_from_ring(r, v.pulse_start + step + o, 1, &sample);
        // Brings 24-bit samples into a signed 12-bit range: 8388607 / 4096 = 2047.
        loaded.curves.puls_data[j] = static_cast<std::int16_t>(sample / 4096);
    }
}

// Finds the sync offset from ring 0. The recording is scaled up, band filtered and condensed into
// the level curve env; the search then goes from its peak to the first entry under a tenth of it.
void sync_delay_detect(const LoadedType& loaded, int s) {
    const auto& v = engine_state.capture_view;
    const int rate = v.sample_rate;
    const int n = std::clamp(rate - v.wakeup_samples, 0, 192000);
    const int b = rate >= 192000 ? 48 : rate >= 96000 ? 24 : 12;
    std::vector<std::int32_t> a(192000), band(192000);
    std::vector<double> env(8000);
    // Starting at 1 keeps hi from being a zero divisor; lo can become 0 and is tested for it.
    int hi = 1, lo = 1;
    const long long first =
        static_cast<long long>(v.pulse_start) + v.loop_latency + g_settings.latency_correction;
    // A negative start leaves that many zeros at the head, so the indexes keep their meaning and
    // no negative ring position is asked for.
    const int skip = static_cast<int>(std::clamp<long long>(-first, 0, n));
    copy_from_ring(0, first + skip, n - skip, a.data() + skip);
    for (int i = 0; i < n; ++i) {
        hi = std::max(hi, a[i]);
        lo = std::min(lo, a[i]);
    }
    const std::int64_t fmax = 8388607 / hi;
    const std::int64_t fmin = lo != 0 ? -8388607 / lo : 0;
    std::int64_t factor = std::max(fmax, fmin);
    // The position does not depend on the factor as long as no product
    // overflows, so it is bounded by the largest sample.
    const std::int64_t peak = std::max<std::int64_t>(
        {std::abs(static_cast<std::int64_t>(hi)), std::abs(static_cast<std::int64_t>(lo)), 1});
    // With hi = 8000000 and lo = -1, fmin gives 8388607, but the peak allows only 2147483647 /
    // 8000000 = 268.
    factor = std::min<std::int64_t>(factor, std::numeric_limits<std::int32_t>::max() / peak);
    for (int i = 0; i < n; ++i) a[i] = static_cast<std::int32_t>(a[i] * factor);
    filter_sync_band_block(s, a.data(), n, band.data());
    int count = 0, m = 0;
    double sum = 0;
    for (int i = 0; i < n && m < 8000; ++i) {
        const double x = std::abs(static_cast<double>(band[i]));
        if (count == b) {
            env[m++] = sum / b;
            count = 0;
            sum = x;
        } else {
            sum += x;
            ++count;
        }
    }
    // Smoothing in place works because entry i - 3 is overwritten at its last use. Entry 0 and
    // those from 3997 on stay as they were.
    for (int i = 4; i < 4000; ++i) env[i - 3] = (env[i - 3] + env[i - 2] + env[i - 1] + env[i]) / 4;
    int top = 0;
    for (int i = 1; i < 8000; ++i)
        if (env[i] > env[top]) top = i;
    // j stays 0 when the level never falls that low, as with pure silence, where 0 < 0 is false.
    int j = 0;
    for (int i = top; i < 8000; ++i)
        if (env[i] < 0.1 * env[top]) {
            j = i;
            break;
        }
    // c is the number of samples in one millisecond at 48000, 96000 and 192000, so S_DELAY counts
    // tenths of a millisecond there: at 48000 a value of 10 adds 48.
    const int c = rate >= 192000 ? 192 : rate >= 96000 ? 96 : 48;
    engine_state.sync_offset = j * b - 2 * engine_state.sync_allowance + 48 +
                               static_cast<int>(loaded.setup.S_DELAY[s] * c * 0.1);
}

// Counts the samples ahead of the sweep. With a pulse in front, the train is added in both sweep
// directions; otherwise a reversed sweep leaves it out.
int sweep_start_offset(const LoadedType& loaded, int s, int t) {
    const auto& v = engine_state.capture_view;
    const bool train = loaded.setup.uses_measured_re[t][s] == 1;
    int o;
    if (pulse_on(loaded, t, s) == 1 && loaded.setup.PULS_POS[t][s] == 0)
        o = v.pulse_end + v.sweep_lead + (train ? v.pulse_train_length : 0);
    else
        o = v.sweep_lead + (train && loaded.setup.SWEEP_REV[s] != 1 ? v.pulse_train_length : 0);
    return o + v.buffer_size + v.window_delay;
}

// Flips the first POINT phase codes in place, so a second call undoes the first.
void reverse_phase_curve(LoadedType& loaded, int s) {
    if (loaded.setup.SWEEP_REV[s] != 1 || !loaded.curves.input_data) return;
    const int n = std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
    std::reverse(loaded.curves.input_data + GROUP_PHASE * 501,
                 loaded.curves.input_data + GROUP_PHASE * 501 + n);
}

void reset_monitor_copy() {
    auto& m = engine_state.fb_copy_link;
    if (!m.monitor_on || !m.copy_count) return;
    // Playback is held before the count goes back, so a callback that sees the new count through
    // an acquire load sees the hold as well.
    m.play_hold->store(1, std::memory_order_release);
    m.copy_count->store(0, std::memory_order_release);
    *m.play_position[0] = *m.play_position[1] = 0;
    *m.copy_offset = 0;
}

namespace {

// Appends samples up to `end` (a count of samples since the first sweep
// sample), bounded by the monitor ring; the callback plays below the count.
template <typename Source>
void append_to_monitor(long long end, Source source) {
    auto& m = engine_state.fb_copy_link;
    int count = m.copy_count->load(std::memory_order_relaxed);
    end = std::min<long long>(end, m.ring_length);
    for (int i = count; i < end; ++i) m.ring[i] = source(i);
    // The count is published after the samples it covers, and an end at or below it changes
    // nothing.
    if (end > count) m.copy_count->store(static_cast<int>(end), std::memory_order_release);
}

int monitor_end_sample(int r, int k) {
    const int* e = engine_state.capture_view.point_end_sample[r];
    return e ? e[k] : 0;
}

}  // namespace

bool raw_monitor_copies(int r) {
    const auto& m = engine_state.fb_copy_link;
    return m.monitor_on && m.ring && m.channel == 0 && r == 0;
}

void copy_raw_to_monitor(const LoadedType& loaded, int r, int k, int s, const PointWindow& win,
                         long long wait_target, int t) {
    auto& m = engine_state.fb_copy_link;
    // Only the monitored channel's own section copies, so no later section
    // replaces what it copied.
    if (!raw_monitor_copies(r)) return;
    const int points = std::clamp<int>(loaded.setup.POINT[s], 1, MAX_POINTS);
    if (k == 0) {
        *m.play_start = static_cast<int>(wait_target);
        *m.copy_offset = sweep_start_offset(loaded, s, t);
    }
    const long long off = *m.copy_offset;
    long long end = monitor_end_sample(r, k);
    // The last point also takes in what the wait has made available: with a wait_target of 100000,
    // a latency of 2000 and an offset of 3000 the copy goes on to at least 95000, as far as the
    // ring allows.
    if (k == points - 1)
        end = std::max(end, wait_target - engine_state.capture_view.loop_latency - off);
    append_to_monitor(end, [&](int i) {
        std::int32_t x = 0;
        copy_from_ring(r, i + off, 1, &x);
        return x;
    });
    // A forward sweep may play after point 0. A reversed one waits for more than 19200 copied
    // samples, which is 0.4 s at 48000.
    if (k == 0 && loaded.setup.SWEEP_REV[s] != 1) m.play_hold->store(0, std::memory_order_release);
    if (k > 0 && loaded.setup.SWEEP_REV[s] == 1 &&
        m.copy_count->load(std::memory_order_relaxed) > 19200)
        m.play_hold->store(0, std::memory_order_release);
}

void copy_filtered_to_monitor(const LoadedType& loaded, int c, int k, int s, int r,
                              const PointWindow& win, long long wait_target, const std::int32_t* f,
                              int t) {
    auto& m = engine_state.fb_copy_link;
    if (!m.monitor_on || !m.ring || m.channel != c) return;
    const int type = loaded.setup.filter_type[s][c];
    const float freq = engine_state.capture_view.step_frequencies[r]
                           ? engine_state.capture_view.step_frequencies[r][k]
                           : 0.0f;
    // Muted points are still appended, as zeros, so the count keeps step with the sweep.
    const bool silent = (type == 3 || type == 5 || type == 6 || type == 8) &&
                        2 * freq > loaded.setup.filter_fbw[s][c];
    if (k == 0) {
        *m.play_start = static_cast<int>(wait_target);
        *m.copy_offset = sweep_start_offset(loaded, s, t);
        append_to_monitor(monitor_end_sample(r, 0), [&](int i) { return silent ? 0 : f[i]; });
        if (loaded.setup.SWEEP_REV[s] != 1) m.play_hold->store(0, std::memory_order_release);
        return;
    }
    // The window's last d samples are the new ones: with a length of 4800 and d = 480, reading
    // starts at 4320. If d exceeds the length, the missing front is filled with zeros.
    const int d = monitor_end_sample(r, k) - monitor_end_sample(r, k - 1);
    const int from = m.copy_count->load(std::memory_order_relaxed);
    append_to_monitor(monitor_end_sample(r, k), [&](int i) {
        const int idx = win.length - d + (i - from);
        return silent || idx < 0 || idx >= win.length ? 0 : f[idx];
    });
    if (loaded.setup.SWEEP_REV[s] == 1 && m.copy_count->load(std::memory_order_relaxed) > 19200)
        m.play_hold->store(0, std::memory_order_release);
}
