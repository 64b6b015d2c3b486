/*
 * Runs one measurement step of a unit from the sweep plan to the finished curves. run_measurement
 * prepares geometry and buffers, starts a worker thread that analyses the recording while the run
 * plays, waits for both, and then corrects the curves and judges the pulse polarity. The two
 * threads share engine_state: parameters are written before the worker starts, and its results are
 * used after it has been joined. Steps that belong to other parts of the engine are called through
 * the optional hooks of measurement_engine.
 */
#include "engine/measurement.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <new>
#include <thread>

#include "app/boxes.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/edit.h"
#include "curves/units.h"
#include "engine/bl_offset.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/phase.h"
#include "engine/response.h"
#include "platform/sys/timing.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// All three buffers or none: a partial allocation is released before returning false. The buffers
// start zeroed and belong to engine_state.work_buffers, which is overwritten here, so earlier ones
// must be freed first.
bool allocate_work_buffers(int length) {
    auto* a = new (std::nothrow) std::int32_t[length]();
    auto* b = new (std::nothrow) std::int32_t[length]();
    auto* c = new (std::nothrow) std::int32_t[length]();
    if (!a || !b || !c) {
        delete[] a;
        delete[] b;
        delete[] c;
        return false;
    }
    engine_state.work_buffers = WorkBuffers{a, b, c, length};
    return true;
}

// Also valid when nothing was allocated, as on the failure path of run_measurement; the cleared
// struct makes a second call harmless.
void free_work_buffers() {
    delete[] engine_state.work_buffers.raw;
    delete[] engine_state.work_buffers.filtered;
    delete[] engine_state.work_buffers.filtered2;
    engine_state.work_buffers = WorkBuffers{};
}

int end_sample(int slot, int k) {
    const int* e = engine_state.capture_view.point_end_sample[slot];
    return e && k >= 0 ? e[k] : 0;
}

// The planned run in milliseconds: lead, sweep, pulses and latency.
long long planned_run_ms(const LoadedType& loaded, int s) {
    const auto& v = engine_state.capture_view;
    const int points = std::clamp<int>(loaded.setup.POINT[s], 1, MAX_POINTS);
    long long samples = static_cast<long long>(v.sweep_lead) + end_sample(0, points - 1) +
                        v.pulse_end + v.pulse_train_length + v.wakeup_samples +
                        v.pre_delay_samples + std::max(v.loop_latency, 0) +
                        16LL * engine_state.sync_allowance;
    // The lower limit of 1 avoids a division by zero while no rate is set.
    return samples * 1000 / std::max(v.sample_rate, 1);
}

}  // namespace

// P_DELAY counts tenths of a millisecond: 25 at 96000 gives 25 * 96 * 0.1 = 240 samples. Zero or
// less means no delay.
int pre_delay_samples(const LoadedType& loaded, int s) {
    const int d = loaded.setup.P_DELAY[s];
    if (d <= 0) return 0;
    const int rate = engine_state.capture_view.sample_rate;
    const int per_ms = rate >= 192000 ? 192 : rate >= 96000 ? 96 : 48;
    return static_cast<int>(d * per_ms * 0.1);
}

// Sizes the buffers by five times the end of the lowest point, which a reversed sweep has at its
// last index. The longer of slots 0 and 1 counts: an end sample of 4799 with a lead of 1000 and no
// wake-up tone gives 24000 + 1000 + 96000 = 121000.
int work_buffer_length(const LoadedType& loaded, int s) {
    const auto& v = engine_state.capture_view;
    const int points = std::clamp<int>(loaded.setup.POINT[s], 1, MAX_POINTS);
    const int lowest = loaded.setup.SWEEP_REV[s] == 1 ? points - 1 : 0;
    long long longest = 0;
    for (int slot : {0, 1})
        longest = std::max(longest, 5LL * (end_sample(slot, lowest) + 1) + v.sweep_lead);
    return static_cast<int>(longest + v.wakeup_samples + 96000);
}

void run_analysis_worker(LoadedType& loaded) {
    analyse_response(loaded, engine_state.analysis_points, engine_state.analysis_system,
                     engine_state.analysis_step);
    // Stored with release before the post, so that the waiting thread sees the finished curves
    // once it reads 1.
    engine_state.analysis_done.store(1, std::memory_order_release);
    engine_state.analysis_wake.post();
}

void start_analysis_thread(LoadedType& loaded, int points, int s, int t) {
    // An earlier worker must be gone before its parameters, the done flag and the abandon request
    // are overwritten below.
    if (engine_state.analysis_worker.thread.joinable()) engine_state.analysis_worker.thread.join();
    clear_abandon();
    engine_state.analysis_done.store(0, std::memory_order_release);
    engine_state.analysis_points = points;
    engine_state.analysis_system = s;
    engine_state.analysis_step = t;
    // Joined on every path, the program's end included, where the analysis
    // is abandoned first.
    engine_state.analysis_worker.stop = &abandon_analysis;
    engine_state.analysis_worker.thread = std::jthread(run_analysis_worker, std::ref(loaded));
}

// Returns only after the worker has ended, on a timeout too: the analysis is then told to give up
// and is still joined. The result says whether it finished in time.
bool wait_analysis_done(long long limit_ms) {
    const bool done = engine_state.analysis_wake.wait_until(
        [] { return engine_state.analysis_done.load(std::memory_order_acquire) == 1; },
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms));
    if (!done) abandon_analysis();
    if (engine_state.analysis_worker.thread.joinable()) engine_state.analysis_worker.thread.join();
    return done;
}

void read_pulse_after_sweep(LoadedType& loaded, int s, int t) {
    if (!loaded.curves.puls_data) return;
    const auto& v = engine_state.capture_view;
    const double window = pulse_window_samples(loaded.setup.PULS_FREQ[t][s]);
    // Spreads the pulse window over 500 or 250 entries. A window of 1000 samples at 250 points
    // gives q = 4, so entry 10 is taken 40 samples into the window.
    const double q = loaded.setup.POINT[s] > 250 ? window / 500 : window / 250;
    const int r = channel_a_ring(loaded, s);
    const int points = std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
    // Entries past POINT would keep an earlier unit's pulse and enter the
    // polarity decision: they read as silence.
    const int listed = loaded.setup.POINT[s] > 250 ? 500 : 250;
    std::fill(loaded.curves.puls_data, loaded.curves.puls_data + listed, std::int16_t{0});
    const long long from = static_cast<long long>(v.slot_sample_count[r]) + v.pulse_start +
                           (loaded.setup.uses_measured_re[t][s] == 1 ? v.pulse_train_length : 0) +
                           g_settings.latency_correction + v.loop_latency;
    for (int j = 0; j < points; ++j) {
        const long long o = static_cast<long long>(q * j);
        // A negative latency correction would reach back before the pulse; those entries keep
        // their zero. With -10 and q = 4, entries 0 to 2 are skipped.
        if (o + g_settings.latency_correction < 0) continue;
        std::int32_t x = 0;
        copy_from_ring(r, from + o, 1, &x);
        loaded.curves.puls_data[j] = static_cast<std::int16_t>(x / 4096);
    }
}

// Turns the first n points of each group around together with the frequency table, so that each
// value keeps its frequency. Groups lie 501 entries apart.
void reverse_descending_curves(LoadedType& loaded, int n, int s) {
    n = std::clamp(n, 0, MAX_POINTS);
    for (int g = 0; g < GROUP_COUNT; ++g)
        std::reverse(loaded.curves.input_data + g * 501, loaded.curves.input_data + g * 501 + n);
    if (float* f = engine_state.capture_view.point_frequencies[s]) std::reverse(f, f + n);
}

void copy_display_curves(LoadedType& loaded, int n) {
    n = std::clamp(n, 0, MAX_POINTS);
    // Target row of each group; -1 is not copied. Rows are 500 entries apart in demo_data but 501
    // in input_data, so group 4 goes from offset 2004 to 2500. The table must cover GROUP_COUNT
    // entries.
    static constexpr int kRowOfBlock[11] = {0, 1, 2, 3, 5, 6, 7, 8, 9, -1, 11};
    if (loaded.curves.demo_data)
        for (int g = 0; g < GROUP_COUNT; ++g)
            if (kRowOfBlock[g] >= 0)
                std::copy(loaded.curves.input_data + g * 501,
                          loaded.curves.input_data + g * 501 + n,
                          loaded.curves.demo_data + kRowOfBlock[g] * 500);
    if (loaded.curves.input_bak_a[0])
        std::copy(loaded.curves.input_data, loaded.curves.input_data + n,
                  loaded.curves.input_bak_a[0]);
}

void apply_spl_display_offsets(LoadedType& loaded, int s) {
    for (int c = 0; c < 4; ++c) {
        if (loaded.setup.lin_log[s][c] == 0 && loaded.setup.spl_scale[s][c] == 1)
            shift_curve_down(loaded, 3, c, held_shift_steps(loaded.setup, s, c));
        else if (loaded.setup.spl_gain[s][c] != 0)
            shift_curve_up(loaded, 3, c, loaded.setup.channel_options.SPL_OLD[s][c]);
    }
}

// Returns the polarity verdict, which is also 1 when the measurement failed; measurement_failed
// tells the two apart, with 0 for a completed run. Every exit after the buffers are requested has
// to free them and finish the phase analysis if it is on.
int run_measurement(LoadedType& loaded, int points, int s, int t) {
    auto& e = engine_state.measurement_engine;
    const int n = std::clamp(points, 0, MAX_POINTS);
    engine_state.measurement_failed = 0;
    if (e.follow_driver_changes) e.follow_driver_changes();
    const int pre_delay = pre_delay_samples(loaded, s);
    if (e.fill_capture_view) e.fill_capture_view(engine_state.capture_view, pre_delay);
    engine_state.capture_view.pre_delay_samples = pre_delay;
    if (loaded.setup.SWEEP_REV[s] == 1 && e.plan_sweep) e.plan_sweep(loaded, s);
    if (e.setup_pulses) e.setup_pulses(loaded, s, t);
    if (loaded.has_out_comp_curve[t][s] != 1 && e.set_output_level_all)
        e.set_output_level_all(played_output_level(loaded.setup.OUT_LEVEL2[s]));
    if (e.reset_record_channels) e.reset_record_channels();
    // The plan and the pulses are set now: take the run's geometry.
    if (e.fill_capture_view) e.fill_capture_view(engine_state.capture_view, pre_delay);
    engine_state.capture_view.pre_delay_samples = pre_delay;
    // Needs the geometry filled in just above, since the length depends on the planned end
    // samples.
    engine_state.work_buffer_length =
        std::max(work_buffer_length(loaded, s), engine_state.capture_view.pulse_train_length);

    const bool phase_on = loaded.setup.P_ON[t][s] == 1;
    const bool bl_on = loaded.setup.B_ON[t][s] == 1 && loaded.setup.group_enabled[s][2] == 1;
    bool buffers =
        loaded.curves.input_data && allocate_work_buffers(engine_state.work_buffer_length);
    // The checks stop at the first failure, so the clean-up below may finish a phase analysis that
    // never began.
    if (buffers && phase_on) buffers = begin_phase_analysis(loaded, n, s);
    if (buffers && bl_on) buffers = begin_bl_analysis(engine_state.work_buffer_length);
    if (!buffers) {
        // Without buffers the curves would be the previous unit's: the
        // measurement fails visibly instead.
        free_work_buffers();
        if (phase_on) finish_phase_analysis(loaded, s, 0, t);
        engine_state.measurement_failed = 1;
        show_error("-meas 1, ERROR not enough memory for the measurement !!!");
        engine_state.polarity_failed = 1;
        return engine_state.polarity_failed;
    }

    // Taken before the worker starts: the worker writes the sync allowance.
    const long long bound_ms = sys::scaled_ms(planned_run_ms(loaded, s) + 10000);
    const std::int64_t lost_before = engine_state.lost_buffers.load(std::memory_order_acquire);
    start_analysis_thread(loaded, n, s, t);
    const bool ran = e.start_stepped_run ? e.start_stepped_run(s, t) : true;
    // If the run did not start there is no wait, and the worker is abandoned and joined by the
    // next two lines.
    const bool analysed = ran && wait_analysis_done(bound_ms);
    if (!analysed) abandon_analysis();
    if (engine_state.analysis_worker.thread.joinable()) engine_state.analysis_worker.thread.join();
    // The request must not stay set for a later analysis.
    clear_abandon();
    if (e.wait_run_done) e.wait_run_done();
    // A lost buffer leaves a gap or a stale buffer somewhere in the rings:
    // the curves are not the unit's, whatever they show.
    const bool disturbed =
        analysed && (engine_state.lost_buffers.load(std::memory_order_acquire) != lost_before ||
                     engine_state.foreign_rate.load() != 0);
    // The worker has been joined and the run has ended, so the buffers can go. Zero points are
    // passed on because the recording is unusable.
    if (disturbed) {
        free_work_buffers();
        if (phase_on) finish_phase_analysis(loaded, s, 0, t);
        if (bl_on) finish_bl_analysis(loaded, s, t);
        engine_state.measurement_failed = kMeasurementDisturbed;
        engine_state.polarity_failed = 1;
        return engine_state.polarity_failed;
    }
    if (!analysed) {
        free_work_buffers();
        if (phase_on) finish_phase_analysis(loaded, s, 0, t);
        if (bl_on) finish_bl_analysis(loaded, s, t);
        engine_state.measurement_failed = 1;
        if (e.link_broken) e.link_broken();
        engine_state.polarity_failed = 1;
        return engine_state.polarity_failed;
    }
    // Where each slot ended its sweep is known now.
    if (e.fill_capture_view) e.fill_capture_view(engine_state.capture_view, pre_delay);
    if (phase_on) finish_phase_analysis(loaded, s, n, t);
    if (bl_on) finish_bl_analysis(loaded, s, t);
    if (pulse_on(loaded, t, s) == 1 && loaded.setup.PULS_POS[t][s] == 1)
        read_pulse_after_sweep(loaded, s, t);
    free_work_buffers();

    // Must precede the display copy, which would otherwise hold the points in the order they were
    // played.
    if (loaded.setup.SWEEP_REV[s] == 1) reverse_descending_curves(loaded, n, s);
    if (e.scale_input_gain) e.scale_input_gain(loaded, n, s);
    copy_display_curves(loaded, n);
    apply_spl_display_offsets(loaded, s);
    clear_harmonic_points_above_limit(loaded, s, 0, t);
    if (loaded.setup.spl_scale[s][6] == 1)
        shift_curve_down(loaded, 53, 6, held_shift_steps(loaded.setup, s, GROUP_THD));
    clear_points_above_limit(loaded, s, 0, t);
    // Without a pulse, or without the hook, the polarity counts as passed.
    engine_state.polarity_failed = 0;
    if (pulse_on(loaded, t, s) == 1 && e.evaluate_pulse_polarity)
        engine_state.polarity_failed =
            static_cast<std::int16_t>(e.evaluate_pulse_polarity(loaded, s, t));
    return engine_state.polarity_failed;
}
