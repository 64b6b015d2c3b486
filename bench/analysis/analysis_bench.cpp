// The measurement analysis against its speed goals:
// - a full 500-point sweep at 192 kHz, channels A to D with C2, phase and
//   THD: "cpu_s_per_audio_s" is CPU seconds per second of captured audio
//   (goal below 0.01), with the filters on the scalar path (lanes 1) and side
//   by side in four or eight SIMD lanes, as far as the processor has them;
// - run_measurement at 96 kHz with the capture fed in real time:
//   "last_sample_to_return_ms" from the last captured sample to the return
//   with all curves (goal below 10 ms), scalar and in lanes;
// - the spectrum transform of 131072 points (goal below 3 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <thread>
#include <vector>

#include "bench/smoke.h"
#include "engine/analysis_state.h"
#include "engine/batched_filters.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/filter_lanes.h"
#include "engine/measurement.h"
#include "engine/phase.h"
#include "engine/response.h"
#include "engine/spectrum.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kPoints = 500;

// A stepped sweep of 20 Hz .. 20 kHz over `seconds`, each point at least
// four periods, on all four rings and the reference.
struct Recording {
    int rate;
    std::vector<float> freqs, rising;
    std::vector<int> ends;
    std::vector<std::int32_t> rings[4], reference;
    int offset = 0;

    Recording(int r, double seconds, int lead) : rate(r), offset(lead) {
        int end = 0;
        for (int k = 0; k < kPoints; ++k) {
            const double f = 20 * std::pow(10, k * 3.0 / (kPoints - 1));
            freqs.push_back(static_cast<float>(f));
            end += std::max(static_cast<int>(seconds * rate / kPoints),
                            static_cast<int>(4 * rate / f));
            ends.push_back(end);
        }
        rising = freqs;
        const int total = offset + end + rate / 2;
        for (auto& ring : rings) ring.assign(total, 0);
        reference.assign(total, 0);
        double phase = 0;
        int k = 0;
        for (int i = 0; i < end; ++i) {
            while (i >= ends[k]) ++k;
            const double x = std::sin(phase) + 0.01 * std::sin(2 * phase);
            for (int r = 0; r < 4; ++r)
                rings[r][offset + i] = static_cast<std::int32_t>(2e6 * (r + 1) * x);
            reference[i] = static_cast<std::int32_t>(4e6 * std::sin(phase));
            phase += 2 * std::numbers::pi * freqs[k] / rate;
        }
    }
    double seconds() const { return static_cast<double>(ends.back()) / rate; }
    void attach(int (*position)(int)) {
        auto& v = engine_state.capture_view;
        v.sample_rate = rate;
        v.sweep_lead = offset - 128;
        v.buffer_size = 128;
        for (int s = 0; s < 4; ++s) {
            v.point_end_sample[s] = ends.data();
            v.step_frequencies[s] = freqs.data();
            v.rings[s] = rings[s].data();
        }
        v.point_frequencies[0] = rising.data();
        engine_state.sample_rate = rate;
        std::copy(rising.begin(), rising.end(), engine_state.point_frequencies[0]);
        v.reference = reference.data();
        v.write_position = position;
    }
};

// Channels A, B (tracking high-pass), C with C2, D (tracking band), phase
// and THD on ring 0.
void full_type() {
    auto& t = g_typedb.loaded.setup;
    t.POINT[0] = kPoints;
    for (int c = 0; c < 4; ++c) t.group_enabled[0][c] = 1;
    t.channel_options.MUX[0][0] = 11;
    t.channel_options.MUX[0][1] = 12;
    t.channel_options.MUX[0][3] = 13;
    t.filter_type[0][1] = 2, t.filter_har[0][1] = 2, t.filter_fbw[0][1] = 25;
    t.filter_type[0][2] = 3, t.filter_fbw[0][2] = 10;
    t.filter_type[0][3] = 1, t.filter_har[0][3] = 1, t.filter_fbw[0][3] = 1;
    t.P_ON[0][0] = 1;
    t.T_ON[0][0] = 1;
    t.T_HAR[0][0] = 3;
}

int all_written(int) {
    return 1 << 30;
}

// Limits the filters to the lanes of argument 0; false (and the benchmark
// skipped) where the processor has no kernel that wide.
bool use_lanes(benchmark::State& state) {
    set_filter_lane_limit(static_cast<int>(state.range(0)));
    if (filter_lane_width() == state.range(0)) return true;
    set_filter_lane_limit(0);
    state.SkipWithError("no kernel this wide on this processor");
    return false;
}

void BM_AnalysisOfAFullSweepAt192k(benchmark::State& state) {
    if (!use_lanes(state)) return;
    alloc_curve_buffers();
    full_type();
    Recording rec(192000, 4.2, 4800);
    rec.attach(all_written);
    setup_main_filters(g_typedb.loaded, 0, 0);
    engine_state.work_buffer_length = work_buffer_length(g_typedb.loaded, 0);
    std::vector<std::int32_t> w(engine_state.work_buffer_length),
        f(engine_state.work_buffer_length), f2(engine_state.work_buffer_length);
    engine_state.work_buffers =
        WorkBuffers{w.data(), f.data(), f2.data(), engine_state.work_buffer_length};
    double cpu = 0;
    for (auto _ : state) {
        begin_phase_analysis(g_typedb.loaded, kPoints, 0);
        const std::clock_t c0 = std::clock();
        analyse_response(g_typedb.loaded, kPoints, 0, 0);
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        finish_phase_analysis(g_typedb.loaded, 0, kPoints, 0);
    }
    state.counters["cpu_s_per_audio_s"] = cpu / state.iterations() / rec.seconds();
    state.counters["calls_served"] = static_cast<double>(batch_calls_served());
    set_filter_lane_limit(0);
    engine_state.work_buffers = WorkBuffers{};
    free_curve_buffers();
}
BENCHMARK(BM_AnalysisOfAFullSweepAt192k)
    ->ArgName("lanes")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(3, 1));

// One block filter over a long block: nanoseconds per section and sample,
// the unit the sweep's cost is made of (each window is filtered from the
// state its previous point left, so every sample passes each cascade about
// three times).
void BM_BlockFilterPerSection(benchmark::State& state) {
    alloc_curve_buffers();
    full_type();
    Recording rec(192000, 0.5, 0);
    rec.attach(all_written);
    setup_main_filters(g_typedb.loaded, 0, 0);
    const int sections = static_cast<int>(state.range(0));
    const int n = 1 << 18, k = 250;
    std::vector<std::int32_t> in(rec.rings[0].begin(), rec.rings[0].begin() + n), out(n);
    const std::clock_t c0 = std::clock();
    for (auto _ : state) {
        if (sections == 2) filter_input_lp_wide_block(k, 0, in.data(), n, out.data());
        if (sections == 4) filter_thd_lp_block(k, 0, in.data(), n, out.data());
        if (sections == 6) filter_thd_hp_block(g_typedb.loaded, k, 0, in.data(), n, out.data(), 0);
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    state.counters["ns_per_section_sample"] =
        cpu * 1e9 / (static_cast<double>(state.iterations()) * n * sections);
    free_curve_buffers();
}
BENCHMARK(BM_BlockFilterPerSection)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// Six-section cascades side by side over a long block, with the kernels of
// up to `lanes` lanes: nanoseconds per section and sample of one job, as
// above.
void BM_FilterLanesPerSection(benchmark::State& state) {
    if (!use_lanes(state)) return;
    const int lanes = static_cast<int>(state.range(1));
    alloc_curve_buffers();
    full_type();
    Recording rec(192000, 0.5, 0);
    rec.attach(all_written);
    setup_main_filters(g_typedb.loaded, 0, 0);
    const int n = 1 << 16;
    std::vector<std::int32_t> in(rec.rings[0].begin(), rec.rings[0].begin() + n);
    std::vector<std::vector<std::int32_t>> out(lanes, std::vector<std::int32_t>(n));
    std::vector<FilterState> st(lanes);
    std::vector<LaneJob> jobs;
    for (int l = 0; l < lanes; ++l)
        jobs.push_back(LaneJob{engine_state.filter_bank.thd_hp_coefs[0][100 + 50 * l].c, st[l].w, 6,
                               true, false, in.data(), out[l].data()});
    const std::clock_t c0 = std::clock();
    for (auto _ : state) {
        run_filter_lanes(jobs.data(), lanes, n);
        benchmark::DoNotOptimize(out[0].data());
    }
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    state.counters["ns_per_section_sample"] =
        cpu * 1e9 / (static_cast<double>(state.iterations()) * n * 6 * lanes);
    set_filter_lane_limit(0);
    free_curve_buffers();
}
BENCHMARK(BM_FilterLanesPerSection)
    ->ArgNames({"lanes", "jobs"})
    ->Args({4, 4})
    ->Args({8, 4})
    ->Args({8, 8})
    ->Unit(benchmark::kMillisecond);

// The capture of a run fed in real time, buffer by buffer.
struct RealTimeFeed {
    static inline std::atomic<int> written{0};
    static inline Recording* rec = nullptr;
    static inline std::chrono::steady_clock::time_point last;
    static int position(int) { return written.load(std::memory_order_acquire); }
    static void fill(CaptureView& v, int) { rec->attach(position); }
    static bool run(int, int) {
        written = 0;
        const int total = static_cast<int>(rec->rings[0].size());
        const auto period = std::chrono::duration<double>(128.0 / rec->rate);
        auto next = std::chrono::steady_clock::now();
        for (int p = 0; p < total; p += 128) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
            written.store(std::min(p + 128, total), std::memory_order_release);
        }
        last = std::chrono::steady_clock::now();
        return true;
    }
};

void BM_LastSampleToReturnAt96k(benchmark::State& state) {
    if (!use_lanes(state)) return;
    alloc_curve_buffers();
    full_type();
    Recording rec(96000, 4.2, 4800);
    RealTimeFeed::rec = &rec;
    engine_state.measurement_engine = MeasurementEngine{};
    engine_state.measurement_engine.fill_capture_view = RealTimeFeed::fill;
    engine_state.measurement_engine.start_stepped_run = RealTimeFeed::run;
    rec.attach(all_written);
    setup_main_filters(g_typedb.loaded, 0, 0);
    double total_ms = 0;
    for (auto _ : state) {
        run_measurement(g_typedb.loaded, kPoints, 0, 0);
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              RealTimeFeed::last)
                        .count();
    }
    state.counters["last_sample_to_return_ms"] = total_ms / state.iterations();
    set_filter_lane_limit(0);
    engine_state.measurement_engine = audio_engine_operations();
    free_curve_buffers();
}
BENCHMARK(BM_LastSampleToReturnAt96k)
    ->ArgName("lanes")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(2, 1));

void BM_Spectrum131072(benchmark::State& state) {
    engine_state.capture_view.sample_rate = 192000;
    for (int j = 0; j < 1000; ++j)
        engine_state.fft_display_freqs[j] = static_cast<float>(20 * std::pow(10, j * 3.0 / 999));
    std::vector<float> x(131072);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(1e6 * std::sin(0.01 * i));
    SpectrumFft warm;
    warm.Transform(x.data(), 131072, 131072, 1);  // the plan is made once
    for (auto _ : state) {
        SpectrumFft fft;
        fft.Transform(x.data(), 131072, 131072, 1);
        benchmark::DoNotOptimize(engine_state.fft_display_codes);
    }
}
BENCHMARK(BM_Spectrum131072)->Unit(benchmark::kMillisecond);

}  // namespace
