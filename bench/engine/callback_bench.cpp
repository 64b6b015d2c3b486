// The engine's real-time callback at 192 kHz with 128-sample buffers, as in a
// stepped run: all four stimulus outputs generated (wake-up tone, pulse train,
// pulse-window bursts, stepped sine with right invert), inputs 1 to 4
// captured with their range gains, outputs 5 and 6 zero-filled. "share_pct"
// is the callback's time as a percentage of the 667 us buffer period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kRate = 192000;
constexpr int kBuffer = 128;

// Buffers of a six-in, six-out interface in place of a driver.
struct FakeInterface {
    std::vector<std::vector<std::int32_t>> halves;
    FakeInterface() : halves(24, std::vector<std::int32_t>(kBuffer, 0)) {
        AsioHostRecord& h = engine_state.asio_host;
        h.input_buffers = h.output_buffers = 6;
        h.preferred_buffer = kBuffer;
        h.output_ready = 0;
        for (int k = 0; k < 12; ++k) {
            h.buffer_infos[k].is_input = k < 6;
            h.buffer_infos[k].channel = k % 6;
            h.buffer_infos[k].buffers[0] = halves[2 * k].data();
            h.buffer_infos[k].buffers[1] = halves[2 * k + 1].data();
            h.channel_infos[k] = audio::ChannelInfo{};
        }
        // A measured signal on the inputs: a 1 kHz tone near full scale.
        for (int k = 0; k < 6; ++k)
            for (int half = 0; half < 2; ++half)
                for (int j = 0; j < kBuffer; ++j)
                    halves[2 * k + half][j] =
                        static_cast<std::int32_t>(1.5e9 * std::sin(2 * 3.141592653589793 * 1000 *
                                                                   (half * kBuffer + j) / kRate));
    }
};

void arm_run() {
    setup_pulse_window(g_typedb.loaded, 0, 0);
    setup_pulse_train(g_typedb.loaded, 0, 0);
    arm_stepped_generators(g_typedb.loaded, 0);
    for (int s = 0; s < engine::kSlots; ++s) engine_state.output_channel_on[s] = s < 4 ? 1 : 0;
    reset_record_channels();
    engine_state.reference_pos = 0;
    engine_state.io_command_state = engine::kStepped;
}

void BM_StepRunCallback(benchmark::State& state) {
    engine_state.sample_rate = kRate;
    init_audio_engine(g_typedb.loaded);
    allocate_sample_buffers();
    FakeInterface iface;
    g_settings.right_invert = 1;
    g_settings.calibration_gain = 1.0;
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 42;
    g_typedb.loaded.setup.WAKEUP[0] = 50;
    g_typedb.loaded.setup.uses_measured_re[0][0] = 1;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_FREQ[0][0] = 2;
    g_typedb.loaded.setup.tone_burst[0] = 1;
    init_osc_PC_setup(g_typedb.loaded, 20, 50000, 500, 0);
    set_output_level_all(600);
    for (int c = 0; c < 4; ++c) engine_state.input_gain[c] = 1.0421;
    arm_run();
    audio::TimeInfo t;
    int half = 0;
    for (auto _ : state) {
        on_asio_buffer_switch(&t, half, true);
        half ^= 1;
        if (engine_state.io_command_state.load(std::memory_order_relaxed) != engine::kStepped) {
            state.PauseTiming();
            arm_run();
            state.ResumeTiming();
        }
    }
    const double period = static_cast<double>(kBuffer) / kRate;
    state.counters["share_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * period / 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    free_sample_buffers();
    release_audio_engine();
}
BENCHMARK(BM_StepRunCallback);

// Each of 100,000 callbacks timed on its own, with a ring waiter armed as in
// a measurement: median, 99.9th percentile and maximum in microseconds, the
// worst also as a percentage of the buffer period.
void BM_CallbackSpread(benchmark::State& state) {
    engine_state.sample_rate = kRate;
    init_audio_engine(g_typedb.loaded);
    allocate_sample_buffers();
    FakeInterface iface;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 42;
    g_typedb.loaded.setup.WAKEUP[0] = 50;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    init_osc_PC_setup(g_typedb.loaded, 20, 50000, 500, 0);
    set_output_level_all(600);
    constexpr int kBuffers = 100000;
    // The whole rings, as a run makes its own extent present before it
    // starts (100,000 buffers go round them twice).
    populate_rings(engine::kRingLength);
    std::vector<double> us(kBuffers);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        arm_run();
        audio::TimeInfo t;
        for (int i = 0; i < kBuffers; ++i) {
            if (engine_state.io_command_state.load(std::memory_order_relaxed) != engine::kStepped)
                arm_run();
            engine_state.ring_wait_target.store(engine_state.ring[0].position.load() + kBuffer);
            engine_state.ring_wait_ring.store(0);
            const auto t0 = Clock::now();
            on_asio_buffer_switch(&t, i & 1, true);
            us[static_cast<std::size_t>(i)] =
                std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        }
    }
    std::sort(us.begin(), us.end());
    const double period_us = 1e6 * kBuffer / kRate;
    // The machine's own floor: as many intervals of a plain busy wait as
    // long as the median callback. Its worst shows what the processor is
    // taken away for (another thread, the hypervisor), callback or not.
    const auto busy = std::chrono::duration<double, std::micro>(us[kBuffers / 2]);
    double floor_max = 0;
    for (int i = 0; i < kBuffers; ++i) {
        const auto t0 = Clock::now();
        while (Clock::now() - t0 < busy) {
        }
        floor_max = std::max(floor_max,
                             std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    state.counters["floor_max_us"] = floor_max;
    state.counters["median_us"] = us[kBuffers / 2];
    state.counters["p999_us"] = us[kBuffers - kBuffers / 1000];
    state.counters["max_us"] = us.back();
    state.counters["max_pct"] = 100 * us.back() / period_us;
    free_sample_buffers();
    release_audio_engine();
}
BENCHMARK(BM_CallbackSpread)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
