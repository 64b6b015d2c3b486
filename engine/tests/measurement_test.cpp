#include "engine/measurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "app/testing/box_script.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/tests/analysis_fixture.h"

namespace {

// An engine whose run copies a prepared recording into live rings in
// buffer-sized steps, the worker reading behind it.
struct FakeEngine {
    static inline SyntheticSweep sweep;
    static inline std::vector<std::int32_t> live[kMeasureRings];
    static inline std::atomic<int> written{0};
    static inline int runs = 0;

    static int position(int) { return written.load(std::memory_order_acquire); }
    // Called before the worker starts: it must not find the last run's
    // position while this run's samples are copied in.
    static void fill(CaptureView& v, int) {
        written = 0;
        sweep.attach();
        for (int r = 0; r < kMeasureRings; ++r) live[r].assign(sweep.rings[r].size(), 0);
        for (int r = 0; r < kMeasureRings; ++r)
            v.rings[r] = live[r].empty() ? nullptr : live[r].data();
        v.write_position = position;
        v.sweep_lead = 4800;
        v.buffer_size = 256;
    }
    static bool run(int, int) {
        ++runs;
        const int total = static_cast<int>(sweep.rings[0].size());
        for (int p = 0; p < total; p += 256) {
            const int n = std::min(256, total - p);
            for (int r = 0; r < kMeasureRings; ++r)
                if (!sweep.rings[r].empty())
                    std::copy_n(sweep.rings[r].begin() + p, n, live[r].begin() + p);
            written.store(p + n, std::memory_order_release);
        }
        return true;
    }
    static void plan(const LoadedType&, int) {
        std::reverse(sweep.freqs.begin(), sweep.freqs.end());
        // Descending: the point durations reverse with the frequencies.
        std::vector<int> d;
        for (std::size_t k = 0; k < sweep.ends.size(); ++k)
            d.push_back(sweep.ends[k] - (k ? sweep.ends[k - 1] : 0));
        std::reverse(d.begin(), d.end());
        int end = 0;
        for (std::size_t k = 0; k < d.size(); ++k) sweep.ends[k] = end += d[k];
    }
};

class MeasurementTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& sw = FakeEngine::sweep;
        sw = SyntheticSweep{};
        sw.rate = 48000;
        sw.plan(50, 200, 5000, 960, 8);
        g_typedb.loaded.setup.POINT[0] = 50;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        g_typedb.loaded.setup.channel_options.MUX[0][0] = 11;
        engine_state.measurement_engine = MeasurementEngine{};
        engine_state.measurement_engine.fill_capture_view = FakeEngine::fill;
        engine_state.measurement_engine.start_stepped_run = FakeEngine::run;
        engine_state.measurement_engine.plan_sweep = FakeEngine::plan;
    }
    void TearDown() override {
        engine_state.measurement_engine = audio_engine_operations();
        EngineTest::TearDown();
    }
    void record_level(double rms) {
        const double a = rms * std::sqrt(2.0);
        FakeEngine::sweep.write(
            0, 4800 + 256, [=](int, double ph, float) { return a * std::sin(ph); }, 20000);
    }
};

TEST_F(MeasurementTest, WorkerFollowsTheCaptureAndFillsEveryPoint) {
    record_level(sine_rms_for_code(3071));
    EXPECT_EQ(run_measurement(g_typedb.loaded, 50, 0, 0), 0);  // no polarity test
    EXPECT_EQ(engine_state.measurement_failed, 0);
    EXPECT_EQ(engine_state.analysis_done.load(), 1);
    for (int k = 0; k < 50; ++k) {
        EXPECT_NEAR(code(GROUP_A, k), 3071, 2) << k;
        EXPECT_EQ(g_typedb.loaded.curves.demo_data[k], g_typedb.loaded.curves.input_data[k]);
    }
}

TEST_F(MeasurementTest, DescendingSweepEndsInRisingOrder) {
    g_typedb.loaded.setup.SWEEP_REV[0] = 1;
    auto& sw = FakeEngine::sweep;
    // Recorded as played, falling, with a level that falls with frequency so
    // that the order shows; the measurement plans the falling sweep again.
    FakeEngine::plan(g_typedb.loaded, 0);
    sw.write(
        0, 4800 + 256 + 350,
        [&](int, double ph, float f) { return 4e5 * (200.0 / f) * std::sin(ph); }, 20000);
    FakeEngine::plan(g_typedb.loaded, 0);
    run_measurement(g_typedb.loaded, 50, 0, 0);
    for (int k = 1; k < 50; ++k) {
        EXPECT_LT(sw.freqs[k - 1], sw.freqs[k]);
        EXPECT_GT(code(GROUP_A, k - 1), code(GROUP_A, k)) << k;
    }
}

TEST_F(MeasurementTest, ProcessDelayInSamples) {
    g_typedb.loaded.setup.P_DELAY[0] = 25;
    for (auto [rate, samples] :
         {std::pair{48000, 120}, std::pair{96000, 240}, std::pair{192000, 480}}) {
        engine_state.capture_view.sample_rate = rate;
        EXPECT_EQ(pre_delay_samples(g_typedb.loaded, 0), samples);
    }
}

// With POINT 100 the pulse after the sweep refreshes entries 0..99; the
// entries after them hold no earlier unit's pulse.
TEST_F(MeasurementTest, PulseAfterTheSweepLeavesNoStaleEntries) {
    auto& sw = FakeEngine::sweep;
    sw.plan(100, 200, 5000, 480, 4);
    g_typedb.loaded.setup.POINT[0] = 100;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_POS[0][0] = 1;
    record_level(1e5);
    std::fill(g_typedb.loaded.curves.puls_data, g_typedb.loaded.curves.puls_data + 500,
              std::int16_t{777});
    for (int i = 0; i < 4000; ++i) sw.rings[0][sw.rings[0].size() - 20000 + i] = 8192 * 100;
    sw.attach();
    engine_state.capture_view.slot_sample_count[0] = static_cast<int>(sw.rings[0].size()) - 20000;
    read_pulse_after_sweep(g_typedb.loaded, 0, 0);
    for (int j = 0; j < 100; ++j) EXPECT_EQ(g_typedb.loaded.curves.puls_data[j], 200) << j;
    for (int j = 100; j < 250; ++j) EXPECT_EQ(g_typedb.loaded.curves.puls_data[j], 0) << j;
    EXPECT_EQ(g_typedb.loaded.curves.puls_data[250], 777);
}

TEST_F(MeasurementTest, MissingBuffersFailVisibly) {
    free_curve_buffers();  // no input_data to measure into
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    FakeEngine::runs = 0;
    EXPECT_EQ(run_measurement(g_typedb.loaded, 50, 0, 0), 1);
    EXPECT_EQ(engine_state.measurement_failed, 1);
    EXPECT_EQ(FakeEngine::runs, 0);
    EXPECT_TRUE(boxes.done());
    alloc_curve_buffers();
}

// A run that cannot start (the link broke before it) gives up at once, so
// the worker may not even have begun when it is told to stop: it must stop
// all the same, and the measurement fails and reports the broken link.
TEST_F(MeasurementTest, RunThatNeverStartsEndsTheWorkerAndFails) {
    static int reported = 0;
    reported = 0;
    record_level(sine_rms_for_code(3071));
    engine_state.measurement_engine.start_stepped_run = [](int, int) { return false; };
    engine_state.measurement_engine.link_broken = [] { ++reported; };
    // The worker's start races the stop: many tries make a lost stop likely.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(run_measurement(g_typedb.loaded, 50, 0, 0), 1);
        EXPECT_EQ(engine_state.measurement_failed, 1);
    }
    EXPECT_EQ(reported, 30);
    // The next run is measured again.
    engine_state.measurement_engine.start_stepped_run = FakeEngine::run;
    EXPECT_EQ(run_measurement(g_typedb.loaded, 50, 0, 0), 0);
    EXPECT_EQ(engine_state.analysis_done.load(), 1);
    EXPECT_NEAR(code(GROUP_A, 10), 3071, 2);
}

// A link that breaks during the run frees the rings on its way to the end of
// the program, from inside the run: the analysis reading them has stopped by
// then.
TEST_F(MeasurementTest, RingsAreFreedOnlyOnceTheAnalysisHasStopped) {
    static bool worker_ended = false;
    worker_ended = false;
    engine_state.measurement_engine.start_stepped_run = [](int, int) {
        free_sample_buffers();
        worker_ended = !engine_state.analysis_worker.thread.joinable();
        return false;
    };
    engine_state.measurement_engine.link_broken = [] {};
    EXPECT_EQ(run_measurement(g_typedb.loaded, 50, 0, 0), 1);
    EXPECT_TRUE(worker_ended);
}

}  // namespace
