/*
 * Turns the captured rings of a stepped sweep into 12-bit level codes, and can run while the
 * capture is still being written. For each point, analyse_response goes through the ring sections
 * in order; a section works out its window, waits until the ring holds it, copies it to wb.raw,
 * filters it, and stores the code of its RMS in input_data. Point 0 sets the base position that
 * later points of the same ring count from, so points must run upwards from 0. The sections share
 * one set of work buffers, so each step depends on what the one before left there. A wait that is
 * given up returns false up the chain and ends the run.
 */
#include "engine/response.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "curves/curves_state.h"
#include "engine/analysis_state.h"
#include "engine/batched_filters.h"
#include "engine/bl_offset.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/phase.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// Index 2 keeps 2.0 whatever the model flag says. For the others, 1.4125 instead of 2.0 lowers a
// log code by about 155.
double k_factor(int index) {
    return g_settings.model_flag == 1 && index != 2 ? 1.4125 : 2.0;
}

// 80 dB span 4096 steps, or 51.2 codes per dB below ratio 1. Ratio 1 gives 4095 and ratio 0.1 is
// 20 dB down, giving 3071. A ratio of 0 or less counts as 80 dB down, so exact is -1 and the code
// 0.
int log_code(double c, double* exact) {
    const double a = c > 0 ? 20 * std::log10(1 / c) : 80;
    const double e = 4095 - 4096 * a / 80;
    if (exact) *exact = e;
    return static_cast<int>(std::clamp(std::trunc(e), 0.0, 4095.0));
}

// Rings 0, 1 and 3 have a section only when their own channel is enabled and routed to them; ring
// 2 ignores the mux. A channel routed to another ring is picked up in that ring's section through
// on_ring.
bool ring_section_on(const LoadedType& loaded, int r, int s) {
    const auto& mux = loaded.setup.channel_options.MUX[s];
    switch (r) {
        case 0:
            return loaded.setup.group_enabled[s][0] == 1 && mux_ring(mux[0]) == 0;
        case 1:
            return loaded.setup.group_enabled[s][1] == 1 && mux_ring(mux[1]) == 1;
        case 2:
            return loaded.setup.group_enabled[s][2] == 1;
        case 3:
            return loaded.setup.group_enabled[s][3] == 1 && mux_ring(mux[3]) == 3;
        default:
            return false;
    }
}

float step_frequency(int slot, int k) {
    const float* f = engine_state.capture_view.step_frequencies[slot];
    return f ? f[k] : 0.0f;
}

int end_sample(int slot, int k) {
    if (k < 0) return 0;
    const int* e = engine_state.capture_view.point_end_sample[slot];
    return e ? e[k] : 0;
}

// Each group owns 501 consecutive slots, so k must stay below 501 or the code lands in the next
// group.
void store(LoadedType& loaded, int group, int k, int code) {
    loaded.curves.input_data[group * 501 + k] = static_cast<std::int16_t>(code);
}

// The plain level P of a section, computed once, at its first use.
struct PlainLevel {
    int k, r, s;
    const PointWindow& win;
    std::int32_t* w;
    bool done = false;
    double value = 0;
    double get() {
        // Above 96000 the low pass rewrites w, which is wb.raw, in place. The done flag keeps it
        // from filtering the samples twice, and whatever reads wb.raw after the first get() sees
        // them low-passed, so moving that first call changes later results.
        if (!done) {
            if (engine_state.capture_view.sample_rate > 96000)
                filter_input_lp_wide_block(k, r, w, win.length, w);
            value = compute_rms_of_range(win.trim, win.length, w);
            done = true;
        }
        return value;
    }
};

void channel_level(LoadedType& loaded, int c, int k, int s, int r, const PointWindow& win,
                   long long wait_target, PlainLevel& p, const WorkBuffers& wb, int t) {
    const int type = loaded.setup.filter_type[s][c];
    if (type == 0) {
        store(loaded, c, k, level_to_display_b(loaded, p.get(), s, c));
        return;
    }
    const bool filtered = channel_filter_point(loaded, k, c, s, wb.raw, win.length, wb.filtered, t);
    copy_filtered_to_monitor(loaded, c, k, s, r, win, wait_target, wb.filtered, t);
    if (!filtered) {
        store(loaded, c, k, 0);
        return;
    }
    // The RMS starts at win.half, not win.trim, so what the filter puts out over the first part of
    // the window does not count.
    store(
        loaded, c, k,
        level_to_display_b(loaded, compute_rms_of_range(win.half, win.length, wb.filtered), s, c));
}

// Built anew for each point, so done starts false every time. The step may be offered from several
// places and still runs once.
struct PhaseStep {
    bool on = false;
    int ring = 0;
    int system = 0;
    bool done = false;
};

// Once per point, in the section of the phase ring or, when that section
// does not run, after the point's sections.
bool run_phase_step(LoadedType& loaded, PhaseStep& ph, int k, int t) {
    // Off or already done counts as success; false is kept for a wait that was given up.
    if (!ph.on || ph.done) return true;
    ph.done = true;
    if (!wait_for_ring(ph.ring, phase_block_end(loaded, k, ph.system, t))) return false;
    analyse_phase_point(loaded, k, t);
    return true;
}

// Returns false only when a wait was given up, which makes analyse_response stop the whole run.
bool ring_section(LoadedType& loaded, int r, int k, int s, int t, int base[4], PhaseStep& ph,
                  const WorkBuffers& wb) {
    const PointWindow win = get_point_window_next(loaded, r, s, k, base[r], t);
    long long target =
        static_cast<long long>(win.start) + win.length + engine_state.capture_view.loop_latency;
    if (r == 0)
        target +=
            engine_state.capture_view.sweep_lead + engine_state.capture_view.pre_delay_samples;
    // The window lies in ring positions already: the wait ends where it does,
    // not a loop latency (nor, on ring 0, a lead) later; the stream would
    // have to run on past the stimulus for samples no section reads. Only
    // the feedback monitor's copy reads ring 0 up to the whole target.
    const long long window_end = static_cast<long long>(win.start) + win.length;
    // With start 1000, length 500, loop latency 200, lead 50 and no pre-delay, ring 0 has target
    // 1750. It waits for 1550 when the monitor copies, otherwise for 1500.
    if (!wait_for_ring(r, raw_monitor_copies(r) ? target - engine_state.capture_view.loop_latency
                                                : window_end))
        return false;
    // Ring 2 does not take the phase step here; with the phase on ring 2 it runs after the
    // sections instead.
    if (r != 2 && ph.ring == r && !run_phase_step(loaded, ph, k, t)) return false;
    copy_from_ring(r, win.start, win.length, wb.raw);
    batch_note_window(wb.raw, r, base[r]);
    PlainLevel p{k, r, s, win, wb.raw};
    const auto& mux = loaded.setup.channel_options.MUX[s];
    auto on_ring = [&](int ch) {
        return loaded.setup.group_enabled[s][ch] == 1 && mux_ring(mux[ch]) == r;
    };
    // Ring 2 yields two codes per point: GROUP_C2 from the filtered samples and GROUP_C from the
    // plain level.
    if (r == 2) {
        if (loaded.setup.filter_type[s][2] == 0) {
            store(loaded, GROUP_C2, k, 0);
            engine_state.c2_level_exact[k] = 0;
        } else {
            // Calls the chain directly, so channel 2 gets no MOD-HP choice, even with filter type
            // 8.
            channel_chain_point(loaded, k, 2, s, wb.raw, win.length, wb.filtered, t);
            store(
                loaded, GROUP_C2, k,
                level_to_display_b(loaded, compute_rms_of_range(win.half, win.length, wb.filtered),
                                   s, 2, &engine_state.c2_level_exact[k]));
        }
        // Must follow the C2 chain, because p.get() may low-pass the raw samples the chain reads.
        store(loaded, GROUP_C, k,
              level_to_display_b(loaded, p.get(), s, 2, &engine_state.c_level_exact[k]));
        if (loaded.setup.B_ON[t][s] == 1) {
            // The BL window has an end of its own, which the wait for this section's window does
            // not cover.
            if (!wait_for_ring(2, bl_window_end(loaded, s, k, t) + 1)) return false;
            analyse_bl_point(loaded, s, k, t);
        }
        return true;
    }
    copy_raw_to_monitor(loaded, r, k, s, win, target, t);
    if (r == 0) {
        // Taking the plain level first means that above 96000 the distortion tests on this ring
        // read low-passed samples. On rings 1 and 3 the tests come before the first p.get().
        store(loaded, GROUP_A, k, level_to_display_b(loaded, p.get(), s, 0));
        distortion_tests_point(loaded, k, r, s, win, wb.raw, wb.filtered, wb.filtered2, t);
        if (on_ring(1)) channel_level(loaded, 1, k, s, r, win, target, p, wb, t);
        if (on_ring(3)) channel_level(loaded, 3, k, s, r, win, target, p, wb, t);
    } else if (r == 1) {
        distortion_tests_point(loaded, k, r, s, win, wb.raw, wb.filtered, wb.filtered2, t);
        channel_level(loaded, 1, k, s, r, win, target, p, wb, t);
        if (on_ring(0)) store(loaded, GROUP_A, k, level_to_display_b(loaded, p.get(), s, 0));
        if (on_ring(3)) channel_level(loaded, 3, k, s, r, win, target, p, wb, t);
    } else {
        distortion_tests_point(loaded, k, r, s, win, wb.raw, wb.filtered, wb.filtered2, t);
        channel_level(loaded, 3, k, s, r, win, target, p, wb, t);
        if (on_ring(0)) store(loaded, GROUP_A, k, level_to_display_b(loaded, p.get(), s, 0));
        if (on_ring(1)) channel_level(loaded, 1, k, s, r, win, target, p, wb, t);
    }
    return true;
}

// Runs after the ring sections because it overwrites wb.raw, and keeps a base of its own. Level
// index 4 makes the code logarithmic whatever lin_log says.
bool noise_section(LoadedType& loaded, int ring, int k, int s, int t, int& base,
                   const WorkBuffers& wb) {
    const PointWindow win = get_point_window_next(loaded, ring, s, k, base, t);
    if (!wait_for_ring(ring, static_cast<long long>(win.start) + win.length)) return false;
    copy_from_ring(ring, win.start, win.length, wb.raw);
    batch_note_window(wb.raw, ring, base);
    filter_input_lp22_block(k, ring, wb.raw, win.length, wb.raw);
    store(loaded, GROUP_NOISE, k,
          level_to_display_b(loaded, compute_rms_of_range(win.trim, win.length, wb.raw), s, 4));
    return true;
}

}  // namespace

// For a sine, RMS times 1.414 is the peak, and 8388607 is 2^23 - 1. With level_factor 1 and a
// k_factor of 2.0, an RMS of about 2966268 gives ratio 1.
double level_ratio(double x, int index) {
    return engine_state.capture_view.level_factor * k_factor(index) * x * 1.414 / 8388607;
}

// Ratio 0.5 gives 2047 on the linear scale and 3786 on the log scale. exact receives the value
// before truncation and clamping, so it can lie outside 0..4095.
int level_to_display_b(const LoadedType& loaded, double x, int s, int index, double* exact) {
    const double c = level_ratio(x, index);
    if (loaded.setup.lin_log[s][index] != 0 && index != 4) {
        const double e = c > 0 ? 4095 * c : 0;
        if (exact) *exact = e;
        return static_cast<int>(std::clamp(std::trunc(e), 0.0, 4095.0));
    }
    return log_code(c, exact);
}

int level_to_display_a(const LoadedType& loaded, double x, int s, double* exact, int t) {
    return log_code(level_ratio(x, loaded.setup.T_CH[t][s]), exact);
}

int level_to_display_c(double x, int index, double* exact) {
    return log_code(level_ratio(x, index), exact);
}

// An empty range gives 0, which ends up as code 0. The cast makes the product a double; as 32-bit
// integers, squares of samples beyond 46340 would overflow.
double compute_rms_of_range(int start, int end, const std::int32_t* samples) {
    if (end <= start) return 0;
    double sum = 0;
    for (int i = start; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / (end - start));
}

// The sign is dropped only after summing, so alternating samples cancel: +100 and -100 give 0.
// count is the end index, not the number of samples averaged.
double compute_mean_abs_level(int start, int count, const std::int32_t* samples) {
    if (count <= start) return 0;
    std::int64_t sum = 0;
    for (int i = start; i < count; ++i) sum += samples[i];
    return std::fabs(static_cast<double>(sum) * 2 * 1.41 / (count - start));
}

double pulse_train_mean_level(const std::int32_t* w, int available, int period) {
    if (!w || period <= 0 || available < 3 * period) return 0;
    // With period 100 this averages samples 100 to 299, hence the need for 300 available.
    return compute_mean_abs_level(period, 3 * period, w);
}

// At point 0 base is written; for later points it is read, so the caller must pass the same
// variable for the whole sweep of a ring.
PointWindow get_point_window_next(const LoadedType& loaded, int r, int s, int k, int& base, int t) {
    const auto& v = engine_state.capture_view;
    const bool hi_rate = v.sample_rate >= 192000;
    const bool train = loaded.setup.uses_measured_re[t][s] == 1;
    const bool reverse = loaded.setup.SWEEP_REV[s] == 1;
    const int points = std::clamp<int>(loaded.setup.POINT[s], 1, MAX_POINTS);
    const double f = step_frequency(r, k);
    PointWindow w;
    if (k == 0) {
        long long lead;
        if (pulse_on(loaded, t, s) == 1 && loaded.setup.PULS_POS[t][s] == 0) {
            lead = v.pulse_end + v.sweep_lead + (train ? v.pulse_train_length : 0) +
                   (reverse ? (hi_rate ? 600 : 100) : 0);
        } else if (reverse) {
            lead = v.sweep_lead + (hi_rate ? 600 : 350);
        } else {
            lead = v.sweep_lead + (train ? v.pulse_train_length : 0);
        }
        // Later by as much as the loop latency the driver reports exceeds
        // the interface's the windows were laid out for: any buffer, period
        // or interface gives the same curves.
        w.start = static_cast<int>(lead + v.buffer_size + v.window_delay);
        // Later points count from base, which adds the latency and sync corrections to w.start.
        // Ring 2 gets the pre-delay only when process_output is set.
        long long b = static_cast<long long>(w.start) + g_settings.latency_correction +
                      engine_state.sync_offset + engine_state.sync_allowance;
        if (r != 2 || loaded.setup.process_output[s] != 0) b += v.pre_delay_samples;
        base = static_cast<int>(std::max(b, 0LL));
        // Point 0's window runs on to the end of point 1. With a single point the index stays 0
        // and the window ends with that point.
        w.length = end_sample(r, std::min(1, points - 1));
        w.half = end_sample(r, 0) / 2;
        w.full = end_sample(r, 0);
    } else {
        // With point ends 1000, 1900 and 2700, point 1 has d = 900: the window starts at base +
        // 100 and is 2600 long, ending where point 2 ends. half falls at base + 1450, the middle
        // of point 1, and full at its end. The last point has no successor, so its window stops at
        // its own end.
        const int d = end_sample(r, k) - end_sample(r, k - 1);
        long long start = static_cast<long long>(base) + end_sample(r, k) - 2LL * d;
        start = std::max(start, static_cast<long long>(base));
        w.start = static_cast<int>(std::max(start, 0LL));
        w.length = k == points - 1 ? 2 * d : end_sample(r, k + 1) - end_sample(r, k) + 2 * d;
        w.half = d + d / 2;
        w.full = 2 * d;
    }
    // Keeps the copy into wb.raw within the buffer. half is not reduced along with it; if it
    // reaches length, the RMS range is empty and gives 0.
    if (engine_state.work_buffers.length > 0)
        w.length = std::clamp(w.length, 0, engine_state.work_buffers.length);
    const double rate = v.sample_rate;
    // h is the number of whole half-waves that fit, and trim cuts the rest off the front. Length
    // 2600 at 100 Hz and rate 48000 holds 10.83 half-waves, so 10 are kept, 2400 samples, and trim
    // is 200.
    const double h = f > 0 ? std::trunc(w.length * 2.0 * f / rate) : 0;
    // Less than one half-wave would put trim at length and leave nothing to measure, so the whole
    // window is used.
    if (k >= 1 && h == 0) {
        w.trim = 0;
    } else {
        const float whole =
            f > 0 ? static_cast<float>(h) * static_cast<float>(rate) / (f * 2.0f) : 0.0f;
        w.trim = std::clamp(w.length - static_cast<int>(whole), 0, w.length);
    }
    return w;
}

int mod_hp_set(double f, double b) {
    if (f <= b / 5) return 0;
    if (f > b) return -1;
    // Picks the smallest set whose limit still reaches f. For b = 1000, 200 uses the normal chain,
    // 210 gives 125 (limit 250), 260 gives 150 (limit 300), and 1000 gives 500.
    for (int m = 125; m <= 500; m += 25)
        if (f <= b * m / 500) return m;
    return -1;
}

void channel_chain_point(const LoadedType& loaded, int k, int c, int s, const std::int32_t* w,
                         int n, std::int32_t* f, int t) {
    filter_chan_hp_block(loaded, k, c, s, w, n, f, t);
    const int type = loaded.setup.filter_type[s][c];
    const double fbw = loaded.setup.filter_fbw[s][c];
    const bool listed = fbw == 2 || fbw == 4 || fbw == 6 || fbw == 8 || fbw == 10 || fbw == 20;
    // Type 2 with a listed fbw uses its own low pass in place of the input low pass. Type 1 runs
    // both, and everything else, type 2 with another fbw included, gets the input low pass alone.
    // The low passes work on f in place, after the high pass has filled it from w.
    if (type == 2 && listed) {
        filter_chan_lp_block(k, c, s, f, n, f);
        return;
    }
    if (type == 1) filter_chan_lp_block(k, c, s, f, n, f);
    filter_input_lp_chosen(loaded, k, c, s, f, n);
}

bool channel_filter_point(const LoadedType& loaded, int k, int c, int s, const std::int32_t* w,
                          int n, std::int32_t* f, int t) {
    if (loaded.setup.filter_type[s][c] != 8) {
        channel_chain_point(loaded, k, c, s, w, n, f, t);
        return true;
    }
    const int m = mod_hp_set(step_frequency(c, k), loaded.setup.filter_fbw[s][c]);
    if (m < 0) return false;
    if (m == 0) {
        channel_chain_point(loaded, k, c, s, w, n, f, t);
    } else {
        // The MOD-HP filter takes the place of the normal high pass, and only the input low pass
        // follows.
        filter_mod_hp_block(loaded, k, c, s, w, n, f, m, t);
        filter_input_lp_chosen(loaded, k, c, s, f, n);
    }
    return true;
}

bool wait_for_ring(int r, long long target, int poll_ms) {
    auto* pos = engine_state.capture_view.write_position;
    // With no position function the capture counts as complete and no wait happens.
    if (!pos) return true;
    if (pos(r) >= target) return true;
    // The callback posts once ring r has reached the target; the poll stays
    // as the bound of a view whose positions no callback writes.
    engine_state.ring_wait_target.store(target, std::memory_order_relaxed);
    engine_state.ring_wait_ring.store(r, std::memory_order_release);
    // Orders the request before the position is read again below. Otherwise an advance in between
    // could go unnoticed on both sides until the poll runs out.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    bool reached = true;
    while (pos(r) < target) {
        if (engine_state.analysis_abandoned.load(std::memory_order_acquire)) {
            reached = false;
            break;
        }
        engine_state.ring_wake.wait_until(
            [&] {
                return pos(r) >= target ||
                       engine_state.analysis_abandoned.load(std::memory_order_acquire);
            },
            std::chrono::steady_clock::now() + std::chrono::milliseconds(poll_ms));
    }
    // Withdraws the request, whether the target was reached or the wait given up; -1 names no
    // ring.
    engine_state.ring_wait_ring.store(-1, std::memory_order_relaxed);
    return reached;
}

void copy_from_ring(int r, long long start, int n, std::int32_t* out) {
    const std::int32_t* ring = engine_state.capture_view.rings[r];
    const long long len = engine_state.capture_view.ring_length;
    const long long written = engine_state.capture_view.write_position
                                  ? engine_state.capture_view.write_position(r)
                                  : len;
    int i = 0;
    // Before the ring's start and past what is written: 0.
    for (; i < n && start + i < 0; ++i) out[i] = 0;
    // Stops at the write position, so the tail beyond it is zeroed and no samples of an earlier
    // point stay in the buffer.
    const long long end = std::min(start + n, written);
    while (ring && start + i < end) {
        const long long p = (start + i) % len;
        // A run stops at the ring's physical end. With ring length 1000, start 950 and n = 100, it
        // copies 50 samples from 950 and then 50 from 0.
        const int run = static_cast<int>(std::min(end - (start + i), len - p));
        std::copy(ring + p, ring + p + run, out + i);
        i += run;
    }
    for (; i < n; ++i) out[i] = 0;
}

void abandon_analysis() {
    // Set before the post, so that a woken waiter finds the flag and leaves its loop.
    engine_state.analysis_abandoned.store(true, std::memory_order_release);
    engine_state.ring_wake.post();
}

void clear_abandon() {
    // While the flag stays set, a wait whose target is not yet reached fails at once.
    engine_state.analysis_abandoned.store(false, std::memory_order_release);
}

void analyse_response(LoadedType& loaded, int n, int s, int t) {
    const WorkBuffers wb = engine_state.work_buffers;
    n = std::clamp(n, 0, MAX_POINTS);
    if (!wb.raw || !wb.filtered || !wb.filtered2 || !loaded.curves.input_data) return;
    const int noise_ring = loaded.setup.N_ON[t][s] == 1 ? mux_ring(loaded.setup.N_IN[t][s]) : -1;
    // Borrows wb.raw before the first point uses it; a failure here ends the run before any point
    // is stored.
    if (loaded.setup.uses_measured_re[t][s] == 1 &&
        !measure_pulse_train_level(loaded, s, t, wb.raw))
        return;
    if (pulse_on(loaded, t, s) == 1 && loaded.setup.PULS_POS[t][s] == 0 &&
        !pulse_response_before_sweep(loaded, s, t))
        return;
    reset_monitor_copy();
    // The destructor ends the batch on each early return below as well as at the normal end.
    struct BatchRun {
        BatchRun(const LoadedType& loaded, int s, int t) { batch_begin_run(loaded, s, t); }
        ~BatchRun() { batch_end_run(); }
    } batch(loaded, s, t);
    int base[4] = {}, noise_base = 0;
    for (int k = 0; k < n; ++k) {
        batch_begin_point(k);
        PhaseStep ph{loaded.setup.P_ON[t][s] == 1 && engine_state.phase_context.ready,
                     engine_state.phase_context.ring, s, false};
        for (int r : {0, 1, 2, 3}) {
            if (ring_section_on(loaded, r, s) && !ring_section(loaded, r, k, s, t, base, ph, wb))
                return;
        }
        // Covers a phase ring whose section is off, or ring 2; if the step already ran for this
        // point, it does nothing.
        if (!run_phase_step(loaded, ph, k, t)) return;
        if (noise_ring >= 0 && loaded.setup.group_enabled[s][noise_ring] == 1 &&
            !noise_section(loaded, noise_ring, k, s, t, noise_base, wb))
            return;
    }
}
