#include "engine/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/tests/analysis_fixture.h"

namespace {

using ResponseTest = EngineTest;

constexpr double kFullSineRms = 8388607 / 1.414;

TEST_F(ResponseTest, LevelCodes) {
    g_typedb.loaded.setup.lin_log[0][1] = 1;
    g_typedb.loaded.setup.lin_log[0][4] = 1;
    // x giving the ratio c on a channel with k = 2.
    auto x_of = [](double c) { return c * 8388607 / (0.965 * 2 * 1.414); };
    struct Case {
        double x;
        int index;
        int code;
        double exact;
    } cases[] = {
        {0, 0, 0, -1},  // silence, logarithmic
        {kFullSineRms, 0, 4095, 4095 + 4096 * 20 * std::log10(0.965 * 2) / 80},
        {x_of(0.1), 0, 3071, 3071},    // -20 dB
        {x_of(0.5), 1, 2047, 2047.5},  // linear channel: 4095 c
        {0, 1, 0, 0},                  // silence, linear
        {x_of(0.1), 4, 3071, 3071},    // noise check stays logarithmic
    };
    for (const auto& c : cases) {
        double e = 0;
        EXPECT_EQ(level_to_display_b(g_typedb.loaded, c.x, 0, c.index, &e), c.code)
            << c.x << " on " << c.index;
        EXPECT_NEAR(e, c.exact, 1e-6);
    }
    g_settings.model_flag = 1;  // 1.4125 on every channel but C
    EXPECT_EQ(level_to_display_c(x_of(0.1) * 2 / 1.4125, 0), 3071);
    EXPECT_EQ(level_to_display_c(x_of(0.1), 2), 3071);
}

TEST_F(ResponseTest, MeanAbsLevelIsTheScaledMeanNotTheMeanOfMagnitudes) {
    const std::int32_t x[] = {999, 1000000000, 1000000000, -1000000000, 1000000000, 4};
    // Positions 1..4 of a 64-bit sum that overflows 32 bits.
    EXPECT_DOUBLE_EQ(compute_mean_abs_level(1, 5, x), 2e9 * 2 * 1.41 / 4);
    const std::int32_t y[] = {-10, -30};
    EXPECT_DOUBLE_EQ(compute_mean_abs_level(0, 2, y), 20 * 2 * 1.41);
    EXPECT_EQ(compute_mean_abs_level(3, 3, y), 0);
    EXPECT_EQ(compute_rms_of_range(2, 2, y), 0);
}

TEST_F(ResponseTest, PointWindows) {
    allocate_work(100000);
    const int ends[] = {960, 1920, 2400, 2900};
    const float freqs[] = {1000, 1000, 1500, 100};
    engine_state.capture_view.sample_rate = 48000;
    engine_state.capture_view.point_end_sample[0] = engine_state.capture_view.point_end_sample[2] =
        ends;
    engine_state.capture_view.step_frequencies[0] = engine_state.capture_view.step_frequencies[2] =
        freqs;
    engine_state.capture_view.sweep_lead = 4800;
    engine_state.capture_view.buffer_size = 256;
    engine_state.capture_view.pre_delay_samples = 120;
    g_settings.latency_correction = -10;
    engine_state.sync_offset = 5;
    g_typedb.loaded.setup.POINT[0] = 4;
    int base = 0, base_c = 0;
    const PointWindow w0 = get_point_window_next(g_typedb.loaded, 0, 0, 0, base, 0);
    EXPECT_EQ(w0.start, 5056);
    EXPECT_EQ(base, 5056 - 10 + 5 + 120);
    EXPECT_EQ(w0.length, 1920);
    EXPECT_EQ(w0.half, 480);
    EXPECT_EQ(w0.full, 960);
    EXPECT_EQ(w0.trim, 0);  // 80 whole half periods of 1000 Hz
    get_point_window_next(g_typedb.loaded, 2, 0, 0, base_c, 0);
    EXPECT_EQ(base_c, 5056 - 10 + 5);  // channel C: process delay only with its "Out" option
    const PointWindow w1 = get_point_window_next(g_typedb.loaded, 0, 0, 1, base, 0);
    EXPECT_EQ(w1.start, base + 1920 - 2 * 960);
    EXPECT_EQ(w1.length, 480 + 2 * 960);
    EXPECT_EQ(w1.half, 960 + 480);
    EXPECT_EQ(w1.full, 1920);
    const PointWindow w3 = get_point_window_next(g_typedb.loaded, 0, 0, 3, base, 0);  // last point
    EXPECT_EQ(w3.start, base + 2900 - 1000);
    EXPECT_EQ(w3.length, 1000);
    EXPECT_EQ(w3.trim, 40);  // 4 whole half periods of 100 Hz fill 960 samples
}

TEST_F(ResponseTest, ModHpSetByFrequency) {
    EXPECT_EQ(mod_hp_set(300, 2000), 0);
    EXPECT_EQ(mod_hp_set(400, 2000), 0);
    EXPECT_EQ(mod_hp_set(500, 2000), 125);
    EXPECT_EQ(mod_hp_set(1000, 2000), 250);
    EXPECT_EQ(mod_hp_set(2000, 2000), 500);
    EXPECT_EQ(mod_hp_set(2500, 2000), -1);
}

TEST_F(ResponseTest, RelativeLevelOfTheHarmonicBands) {
    EXPECT_EQ(relative_level_code(g_typedb.loaded, 1000, 0, 0, 1000), 2047);
    EXPECT_EQ(relative_level_code(g_typedb.loaded, 0, 0, 0, 0), 2047);  // both capped at 110 dB
    EXPECT_EQ(relative_level_code(g_typedb.loaded, 10000, 0, 0, 1000), 2047 + 1024);
    g_typedb.loaded.setup.lin_log[0][1] = 1;
    EXPECT_EQ(relative_level_code(g_typedb.loaded, 0, 0, 1, 1000), 0);
}

class SweepAnalysisTest : public EngineTest {
  protected:
    SyntheticSweep sw;
    static constexpr int kLead = 4800, kBuffer = 256;

    void SetUp() override {
        EngineTest::SetUp();
        sw.rate = 48000;
        sw.plan(100, 400, 4000, 960, 8);
        allocate_work(200000);
        engine_state.capture_view.sweep_lead = kLead;
        engine_state.capture_view.buffer_size = kBuffer;
        use_points(sw);
        auto& m = g_typedb.loaded.setup.channel_options.MUX[0];
        m[0] = 11, m[1] = 12, m[3] = 13;
    }
    // Writes channel `r` with a fundamental of `rms` and optional harmonics
    // (amplitude relative to the fundamental).
    void record(int r, double rms, double h2 = 0, double h3 = 0) {
        const double a = rms * std::sqrt(2.0);
        sw.write(r, kLead + kBuffer, [=](int, double ph, float) {
            return a * (std::sin(ph) + h2 * std::sin(2 * ph) + h3 * std::sin(3 * ph));
        });
    }
    void analyse() {
        sw.attach();
        setup_main_filters(g_typedb.loaded, 0, 0);
        analyse_response(g_typedb.loaded, static_cast<int>(sw.freqs.size()), 0, 0);
    }
};

TEST_F(SweepAnalysisTest, ChannelLevelsEveryPoint) {
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][2] =
        g_typedb.loaded.setup.group_enabled[0][3] = 1;
    record(0, sine_rms_for_code(3071));  // -20 dB
    record(2, sine_rms_for_code(2047));  // -40 dB
    record(3, sine_rms_for_code(3071));
    g_typedb.loaded.setup.filter_type[0][3] = 3;  // D through a fixed 100 Hz high-pass
    g_typedb.loaded.setup.filter_fbw[0][3] = 100;
    analyse();
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(code(GROUP_A, k), 3071, 2);
        EXPECT_NEAR(code(GROUP_C, k), 2047, 2);
        EXPECT_NEAR(engine_state.c_level_exact[k], 2047, 2);
        EXPECT_EQ(code(GROUP_C2, k), 0);  // no C filter
        EXPECT_NEAR(code(GROUP_D, k), 3071, 3);
    }
}

// A channel routed to a ring whose lead channel is not measured is not
// computed: A on ring 1 while B is off.
TEST_F(SweepAnalysisTest, ChannelOnARingWithoutItsLeadIsNotComputed) {
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][0] = 12;
    for (int k = 0; k < 100; ++k) g_typedb.loaded.curves.input_data[k] = 1234;
    record(1, sine_rms_for_code(3071));
    analyse();
    EXPECT_EQ(code(GROUP_A, 0), 1234);
    g_typedb.loaded.setup.group_enabled[0][1] = 1;
    analyse();
    EXPECT_NEAR(code(GROUP_A, 50), 3071, 2);
}

TEST_F(SweepAnalysisTest, DistortionTestsFollowTheHarmonics) {
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.T_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 1;
    g_typedb.loaded.setup.T_HAR[0][0] = 3;
    record(0, sine_rms_for_code(4095 - 512), 0.01, 0.01);  // -10 dB, each harmonic 40 dB down
    analyse();
    // Both harmonics together: -10 - 40 + 3 dB.
    const int thd = 4095 - static_cast<int>(51.2 * (50 - 10 * std::log10(2.0)));
    for (int k = 5; k < 100; k += 10) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(code(GROUP_THD, k), thd, 20);
        EXPECT_NEAR(code(GROUP_R23, k), 2047, 20);
    }
}

TEST_F(SweepAnalysisTest, ModHpChannelGivesZeroAboveItsBand) {
    g_typedb.loaded.setup.group_enabled[0][1] = 1;
    g_typedb.loaded.setup.filter_type[0][1] = 8;
    g_typedb.loaded.setup.filter_fbw[0][1] = 2000;
    // A fundamental with its 7th harmonic 20 dB down.
    const double a = sine_rms_for_code(3071) * std::sqrt(2.0);
    sw.write(1, kLead + kBuffer,
             [=](int, double ph, float) { return a * (std::sin(ph) + 0.1 * std::sin(7 * ph)); });
    analyse();
    // 1.26 kHz lies in the band: set 325, a high-pass at 6.5 kHz that keeps
    // only the harmonic.
    EXPECT_NEAR(code(GROUP_B, 50), 3071 - 1024, 30);
    EXPECT_EQ(code(GROUP_B, 99), 0);  // 4 kHz, above the band
}

TEST_F(SweepAnalysisTest, ClearsPointsWhoseHarmonicsPassTheLimit) {
    sw.plan(20, 1000, 20000, 960);
    sw.attach();
    use_points(sw);
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_HAR[0][0] = 2;  // third harmonic
    for (int k = 0; k < 20; ++k) g_typedb.loaded.curves.input_data[GROUP_THD * 501 + k] = 1000;
    clear_points_above_limit(g_typedb.loaded, 0, 0, 0);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(code(GROUP_THD, k), sw.freqs[k] * 3 >= 22000 ? 0 : 1000) << sw.freqs[k];

    sw.rate = 192000;
    sw.attach();
    g_typedb.loaded.setup.T_HAR[0][0] = 1;
    g_typedb.loaded.setup.T_LIMIT[0][0] = 1;  // "22 KHz" at every rate
    clear_points_above_limit(g_typedb.loaded, 0, 0, 0);
    for (int k = 0; k < 20; ++k)
        if (sw.freqs[k] * 2 >= 22000) {
            EXPECT_EQ(code(GROUP_THD, k), 0) << sw.freqs[k];
        }

    sw.rate = 96000;
    sw.attach();
    g_typedb.loaded.setup.filter_type[0][1] = 2;
    g_typedb.loaded.setup.filter_har[0][1] = 2;
    for (int k = 0; k < 20; ++k) g_typedb.loaded.curves.input_data[GROUP_B * 501 + k] = 1000;
    clear_harmonic_points_above_limit(g_typedb.loaded, 0, 0, 0);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(code(GROUP_B, k), sw.freqs[k] >= 19000 ? 0 : 1000) << sw.freqs[k];
}

TEST_F(SweepAnalysisTest, PulseTrainLevelOfSilenceWithoutATrain) {
    g_typedb.loaded.setup.uses_measured_re[0][0] = 1;
    record(2, 0);
    sw.attach();
    measure_pulse_train_level(g_typedb.loaded, 0, 0, engine_state.work_buffers.raw);
    EXPECT_EQ(engine_state.pulse_level, -1);
    g_typedb.loaded.setup.lin_log[0][2] = 1;
    measure_pulse_train_level(g_typedb.loaded, 0, 0, engine_state.work_buffers.raw);
    EXPECT_EQ(engine_state.pulse_level, 0);
}

}  // namespace

namespace {

// The noise check reads its own ring through the 22 kHz low-pass and is
// logarithmic also on a channel set to linear.
TEST_F(SweepAnalysisTest, NoiseCheckIsLogarithmicOnItsRing) {
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.lin_log[0][0] = 1;
    g_typedb.loaded.setup.N_ON[0][0] = 1;
    g_typedb.loaded.setup.N_IN[0][0] = 21;
    record(0, sine_rms_for_code(3071));
    analyse();
    for (int k = 0; k < 100; k += 9) EXPECT_NEAR(code(GROUP_NOISE, k), 3071, 2) << k;
    EXPECT_GT(code(GROUP_A, 50), 300);  // linear A: 4095 x 0.1
    EXPECT_LT(code(GROUP_A, 50), 500);
}

// The sync tone ends where the envelope falls below a tenth of its peak;
// the offset is that block's index times the block size (blocks after the
// first hold one sample more, as designed) plus 48 and the sync delay.
TEST_F(SweepAnalysisTest, SyncToneDelay) {
    const int tone_end = 9000;
    sw.rings[0].assign(60000, 0);
    for (int i = 6000; i < tone_end; ++i)
        sw.rings[0][i] =
            static_cast<std::int32_t>(3e6 * std::sin(2 * std::numbers::pi * 8000.0 * i / 48000));
    sw.attach();
    setup_band_filters(0);
    g_typedb.loaded.setup.S_DELAY[0] = 25;  // 2.5 ms: 120 samples at 48 kHz
    sync_delay_detect(g_typedb.loaded, 0);
    EXPECT_NEAR(engine_state.sync_offset, tone_end / 13 * 12 + 48 + 120, 3 * 12);
}

}  // namespace

namespace {

// Hi-2 keeps the band from 10 f to 11 f, weighted x 6.25 from 10 f up: a
// component at 10.5 f reads about 11 dB above its own level (first-order
// weighting 0.72, eighth-order low-pass 0.82 at 48 kHz), the fundamental
// nothing.
TEST_F(SweepAnalysisTest, HiTwoWeighsTheBandAboveTenTimesTheFundamental) {
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.H_ON[0][0] = 1;
    g_typedb.loaded.setup.H_IN[0][0] = 0;
    const double a = sine_rms_for_code(4095 - 512) * std::sqrt(2.0);  // -10 dB
    sw.write(0, kLead + kBuffer, [=](int, double ph, float) {
        return a * (std::sin(ph) + 0.01 * std::sin(10.5 * ph));
    });
    sw.attach();
    setup_tracking_filters(g_typedb.loaded, 0, 0);  // Hi-2 records are a set-up of their own
    analyse();
    const int k = 30;  // 800 Hz: 10.5 f = 8.4 kHz, well inside the caps
    const double gain_db = 20 * std::log10(6.25 * (1.05 / std::sqrt(1 + 1.05 * 1.05)) /
                                           std::sqrt(1 + std::pow(10.5 / 11, 16)));
    EXPECT_NEAR(code(GROUP_HI2, k), 4095 - 512 - 40 * 51.2 + gain_db * 51.2, 1.5 * 51.2);
    sw.write(0, kLead + kBuffer, [=](int, double ph, float) { return a * std::sin(ph); });
    analyse();
    EXPECT_LT(code(GROUP_HI2, k), 4095 - 512 - 60 * 51.2);
}

}  // namespace

namespace {

// The feedback monitor's copy of channel A: the sweep from its first sample,
// released for playback after point 0 of a rising sweep, never past the
// monitor ring.
TEST_F(SweepAnalysisTest, MonitorCopiesChannelAFromTheSweepStart) {
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][1] = 1;
    record(0, 1e5);
    record(1, 2e5);
    std::vector<std::int32_t> fb(kRingLength, -7);
    std::atomic<int> count{0}, hold{1};
    int offset = 0, start = 0, pos2 = 5, pos3 = 5;
    engine_state.fb_copy_link = MonitorCopyLink{true,  0,       fb.data(), kRingLength,   &count,
                                                &hold, &offset, &start,    {&pos2, &pos3}};
    analyse();
    engine_state.fb_copy_link = MonitorCopyLink{};
    EXPECT_EQ(offset, kLead + kBuffer);
    EXPECT_EQ(hold.load(), 0);
    EXPECT_EQ(pos2, 0);
    EXPECT_GE(count.load(), sw.total());
    for (int i = 0; i < count.load(); i += 97) ASSERT_EQ(fb[i], sw.rings[0][i + offset]) << i;
    EXPECT_EQ(fb[count.load()], -7);
}

}  // namespace
