// The stimulus of a stepped run as it leaves the interface's outputs 1 to 4,
// sample for sample: the sine from its table, the wake-up tone, the pulse
// train, the pulse-window bursts, the output switches and right invert.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "engine/audio_engine.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

// Compares recorded output streams, sample for sample, with values predicted by table, tone and
// amplitude. A test fills the loaded type, calls plan to lay out a one-frequency sweep and its
// level, and then run, which sets up the pulses, arms the recorder, starts the stream and waits;
// out is read only after that. Type, settings and engine state are globals shared with the engine,
// so a value that replaces a planned one is written between plan and run. The comparisons are
// exact, so the order of roundings in the helpers matters as much as the formulas.
std::int32_t table(long long i, int N) {
    return static_cast<std::int32_t>(2147483647.0 *
                                     std::sin(static_cast<double>(i % N) / N * 3.14159265 * 2));
}

// Table value times level factor is rounded to single precision first; the calibration gain,
// 0.4833 and extra follow in double precision before the cut towards zero. Doing it all in double
// could change the low digits and break the exact comparisons. extra is 0.1 for the wake-up tone
// and 0.5 for the lead tone.
std::int32_t tone(std::int32_t t, float factor, double extra = 1.0) {
    const float tf = static_cast<float>(t) * factor;
    return static_cast<std::int32_t>(static_cast<double>(tf) * g_settings.calibration_gain *
                                     0.4833 * extra);
}

// The constant level of a pulse, in double precision throughout. It is not tone(2147483647,
// factor): a float holds 24 significant bits, so full scale would become 2147483648 before the
// multiplication.
std::int32_t amplitude(float factor) {
    return static_cast<std::int32_t>(static_cast<double>(factor) * g_settings.calibration_gain *
                                     0.4833 * 2147483647.0);
}

class Generators : public EngineTest {
  protected:
    // A one-frequency sweep of `tenths` 0.1 s at `level`.
    void plan(int freq, int tenths, int level = 0) {
        g_typedb.loaded.setup.SWEEP_TIME[0] = static_cast<std::int16_t>(tenths);
        g_typedb.loaded.setup.OUT_LEVEL2[0] = static_cast<std::int16_t>(level);
        // The frequency is passed twice, which keeps the sweep on one tone. A failed assertion
        // here leaves plan only, not the test that called it.
        ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, static_cast<std::int16_t>(freq), freq, 10, 0),
                  0);
        set_output_level_all(level);
    }
    void run() {
        // Both pulse setups take the loaded type, so they come after the test has filled it and
        // before the stream starts.
        setup_pulse_window(g_typedb.loaded, 0, 0);
        setup_pulse_train(g_typedb.loaded, 0, 0);
        // Armed before the start so that sample 0 is the first of the stream. 1 << 17 frames are
        // about 1.37 s at 96 kHz, longer than the runs planned here.
        record(1 << 17);
        start_stepped_run(0, 0);
        wait_run_done();
    }
};

TEST_F(Generators, SweepIsTheScaledSineTable) {
    g_settings.calibration_gain = 1.2;
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    plan(1000, 1, 600);  // 0.1 s: 9600 samples
    run();
    const Samples o1 = out(0), o2 = out(1);
    const float factor = level_factor(600);
    // Leaves at least 100 recorded samples after the sweep, so the silence loop below has
    // something to check.
    ASSERT_GT(o1.size(), 9700u);
    for (int j = 0; j < 9600; ++j) ASSERT_EQ(o1[j], tone(table(1000LL * j, 96000), factor)) << j;
    for (std::size_t j = 9600; j < o1.size(); ++j) ASSERT_EQ(o1[j], 0) << j;
    EXPECT_EQ(o2[123], o1[123]);
    // The reference ring holds the unscaled table.
    EXPECT_EQ(engine_state.reference_pos.load(), 9600);
    EXPECT_EQ(engine_state.reference_ring[25], table(25000, 96000));
}

TEST_F(Generators, RightInvertNegatesOutputsTwoAndFour) {
    g_settings.right_invert = 1;
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    plan(1000, 1);
    run();
    const Samples o1 = out(0), o2 = out(1), o3 = out(2), o4 = out(3);
    // A period has 96 samples and crosses zero at multiples of 48. None of these indices is one,
    // so a silent output cannot pass as its own negative.
    for (int j : {5, 77, 4000}) {
        EXPECT_EQ(o2[j], -o1[j]);
        EXPECT_EQ(o3[j], o1[j]);
        EXPECT_EQ(o4[j], -o1[j]);
    }
}

TEST_F(Generators, OutputSwitchesOfTheType) {
    // Mute bit 2 silences outputs 1 and 2, bit 4 outputs 3 and 4, and 6 all four. The switches a
    // and b choose the odd and the even outputs; with both at 0 the odd ones still play, as {0, 0,
    // 0, {0, 2}} shows.
    struct Case {
        int mute, a, b;
        std::set<int> playing;
    } cases[] = {
        {4, 1, 1, {0, 1}}, {2, 1, 1, {2, 3}}, {6, 1, 1, {}}, {0, 0, 0, {0, 2}}, {0, 0, 1, {1, 3}},
    };
    for (const Case& c : cases) {
        g_typedb.loaded.setup.OUT_MUTE[0] = c.mute;
        g_typedb.loaded.setup.left_out_on[0] = c.a;
        g_typedb.loaded.setup.right_out_on[0] = c.b;
        plan(2000, 1);
        run();
        for (int o = 0; o < 4; ++o) {
            const Samples s = out(o);
            bool any = false;
            for (std::int32_t x : s) any = any || x != 0;
            EXPECT_EQ(any, c.playing.count(o) == 1) << "mute " << c.mute << " output " << o + 1;
        }
    }
}

TEST_F(Generators, WakeUpToneBeforeTheSweep) {
    open(quiet_settings(), 1);              // 48 kHz
    g_typedb.loaded.setup.WAKEUP[0] = 100;  // 10 ms: 480 samples
    plan(1000, 1);
    run();
    const Samples o1 = out(0);
    const float f = level_factor(0);
    // 800 Hz at a tenth of the sweep's level: 48000 / 800 = 60 samples a period, eight periods in
    // 480 samples. The sweep then starts at phase zero, hence j and not 480 + j in its table index
    // below.
    for (int j = 0; j < 480; ++j) ASSERT_EQ(o1[j], tone(table(800LL * j, 48000), f, 0.1)) << j;
    EXPECT_EQ(o1[60], o1[0]) << "60 samples per period";
    for (int j = 0; j < 100; ++j) ASSERT_EQ(o1[480 + j], tone(table(1000LL * j, 48000), f)) << j;
}

TEST_F(Generators, SweepEndMidBufferIsSilentOrCarriesTheBurst) {
    plan(1000, 2);
    // Replaces the planned 0.2 s, 19200 samples. 12837 ends the sweep 37 samples into the 101st
    // buffer, so the generator must change over inside it: 12836 is the last tone sample, 12837 to
    // 12927 are silent.
    engine_state.sweep_samples = 128 * 100 + 37;
    engine_state.sweep_excess = 0;
    run();
    Samples o1 = out(0);
    EXPECT_NE(o1[128 * 100 + 36], 0);
    for (int j = 128 * 100 + 37; j < 128 * 101; ++j) ASSERT_EQ(o1[j], 0) << j;

    // A burst after the sweep at 96 kHz, 5 ms segments: t0 192, t1 672, t2 1152, t3 3552.
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_POS[0][0] = 1;
    g_typedb.loaded.setup.PULS_FREQ[0][0] = 2;
    // Called here so that the limits can be read before the stream runs; run calls it again with
    // the same type. A segment is 480 samples: 192 + 480 = 672, 672 + 480 = 1152, and 2400 samples
    // of silence end the window at 3552.
    setup_pulse_window(g_typedb.loaded, 0, 0);
    EXPECT_EQ(engine_state.generator_slots[0].pulse_start, 192);
    EXPECT_EQ(engine_state.generator_slots[0].t1, 672);
    EXPECT_EQ(engine_state.generator_slots[0].t2, 1152);
    EXPECT_EQ(engine_state.generator_slots[0].pulse_end, 3552);
    // No new plan, so the shortened sweep of 12837 samples stays in force.
    run();
    o1 = out(0);
    const int e = 128 * 100 + 37;
    const std::int32_t A = amplitude(level_factor(0));
    for (int c = 0; c < 3552; ++c) {
        // t1 already belongs to the second half and t2 still does, so the first half has 480
        // samples and the second 481.
        const std::int32_t want = c < 192 ? 0 : c < 672 ? A : c <= 1152 ? -A : 0;
        ASSERT_EQ(o1[e + c], want) << c;
    }
    for (std::size_t j = e + 3552; j < o1.size(); ++j) ASSERT_EQ(o1[j], 0) << j;
}

TEST_F(Generators, PulseTrainOfTenPeriods) {
    g_typedb.loaded.setup.uses_measured_re[0][0] = 1;
    plan(1000, 1);
    run();
    const Samples o1 = out(0);
    const std::int32_t A = amplitude(level_factor(0));
    // A period is 960 samples, 10 ms. Positions 0 to 240 are high, 241 samples, and the other 719
    // are low.
    for (int c = 0; c < 9600; ++c) ASSERT_EQ(o1[c], c % 960 <= 240 ? A : -A) << c;
    // Sample 9600 is zero by its phase and would prove nothing, so the next one is compared.
    EXPECT_EQ(o1[9601], tone(table(1000, 96000), level_factor(0))) << "the sweep follows";
}

TEST_F(Generators, PulseSignsFollowRightInvertAndPulseSense) {
    // Pulse train, then a burst before the sweep of 1.5 ms segments: 144
    // samples of the first half, 145 of the second, silence to 2688.
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    g_typedb.loaded.setup.uses_measured_re[0][0] = 1;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_POS[0][0] = 0;
    g_typedb.loaded.setup.PULS_FREQ[0][0] = 5;
    // output_pulse_negative alone flips the burst on all outputs and leaves the train as it is.
    // right_invert alone flips the burst on outputs 2 and 4, again not the train. Only with both
    // set does the train change, and then both pulses are negative on outputs 1 and 3 and positive
    // on 2 and 4.
    struct Case {
        int invert, negative;
        int train_first[4], burst_first[4];
    } cases[] = {
        {0, 0, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {0, 1, {1, 1, 1, 1}, {-1, -1, -1, -1}},
        {1, 0, {1, 1, 1, 1}, {1, -1, 1, -1}},
        {1, 1, {-1, 1, -1, 1}, {-1, 1, -1, 1}},
    };
    const std::int32_t A = amplitude(level_factor(0));
    for (const Case& c : cases) {
        g_settings.right_invert = c.invert;
        g_settings.output_pulse_negative = c.negative;
        plan(1000, 1);
        run();
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(testing::Message() << "invert " << c.invert << " negative " << c.negative
                                            << " output " << o + 1);
            const Samples x = out(o);
            // The indices sit on the edges: 240 is the last high sample of a period, 241 the first
            // low one, 9599 the last of the train.
            for (int j : {0, 240, 960 + 240}) ASSERT_EQ(x[j], c.train_first[o] * A) << j;
            for (int j : {241, 959, 9599}) ASSERT_EQ(x[j], -c.train_first[o] * A) << j;
            const int b = 9600;
            for (int j : {0, 143}) ASSERT_EQ(x[b + j], c.burst_first[o] * A) << j;
            for (int j : {144, 288}) ASSERT_EQ(x[b + j], -c.burst_first[o] * A) << j;
            for (int j : {289, 2687}) ASSERT_EQ(x[b + j], 0) << j;
        }
    }
}

TEST_F(Generators, PerPointLevelsSilenceOutputsThreeAndFour) {
    // The curve values below are written into these buffers, so they must exist first.
    alloc_curve_buffers();
    g_typedb.loaded.has_out_comp_curve[0][0] = 1;
    g_typedb.loaded.out_comp_lin_log[0] = 0;
    g_typedb.loaded.setup.POINT[0] = 10;
    for (int p = 0; p < 10; ++p)
        g_typedb.loaded.curves.co_out_curve[p] = static_cast<std::int16_t>(p * 100);
    plan(1000, 1);
    run();
    EXPECT_EQ(engine_state.per_point_levels, 1);
    const Samples o1 = out(0);
    // Sample 0 of a sine is zero at any level; sample 1 is the first to show the level, here that
    // of point 0.
    EXPECT_EQ(o1[1],
              tone(table(1000, 96000), level_factor(compressed_level(g_typedb.loaded, 0, 0))));
    for (int o : {2, 3})
        for (std::int32_t x : out(o)) ASSERT_EQ(x, 0) << o;
    free_curve_buffers();
}

TEST_F(Generators, LeadToneBeforeTheBurst) {
    // PULS_FREQ 0: 25 ms segments, 2400 samples each at 96 kHz.
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_POS[0][0] = 0;
    g_typedb.loaded.setup.tone_burst[0] = 1;
    plan(1000, 1);
    run();
    const Samples o1 = out(0);
    const float f = level_factor(0);
    const std::int32_t A = amplitude(f);
    // 8 kHz at half level, 12 samples a period, for one segment.
    for (int j = 0; j < 2400; ++j) ASSERT_EQ(o1[j], tone(table(8000LL * j, 96000), f, 0.5)) << j;
    for (int j = 2400; j < 2880; ++j) ASSERT_EQ(o1[j], 0) << j;
    // The window counter stands still through buffer 18 (it starts at 2304,
    // inside the tone) and runs from sample 2432 on: the gap eats the first
    // 448 samples of the first half.
    for (int j = 2880; j < 4832; ++j) ASSERT_EQ(o1[j], A) << j;
    for (int j = 4832; j <= 7232; ++j) ASSERT_EQ(o1[j], -A) << j;
    // The window is three segments long, 7200 samples, and 2432 + 7200 = 9632 is where the sweep
    // starts.
    for (int j = 7233; j < 9632; ++j) ASSERT_EQ(o1[j], 0) << j;
    EXPECT_EQ(o1[9633], tone(table(1000, 96000), f)) << "the sweep follows at the window's end";
}

// A pulse time code not listed is the 75 ms of code 0: 25 ms segments, the
// burst after the sweep 10 ms in, whatever the code past the list.
TEST_F(Generators, APulseTimeCodeNotListedPlaysAsCode0) {
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_POS[0][0] = 1;
    for (const std::int16_t code : {0, 6, 7, 9, -1}) {
        SCOPED_TRACE(code);
        g_typedb.loaded.setup.PULS_FREQ[0][0] = code;
        setup_pulse_window(g_typedb.loaded, 0, 0);
        EXPECT_EQ(engine_state.generator_slots[0].pulse_start, 960);
        EXPECT_EQ(engine_state.generator_slots[0].t1, 960 + 2400);
        EXPECT_EQ(engine_state.generator_slots[0].t2, 960 + 4800);
        EXPECT_EQ(engine_state.generator_slots[0].pulse_end, 960 + 4800 + 2400);
    }
}

TEST_F(Generators, TimedRunIsLimitedToThirtySeconds) {
    run_timed_output(45);
    // 45 s are asked for and 30 s are laid out, 2880000 samples. The capture position may go past
    // that, hence the comparison with at least.
    EXPECT_EQ(engine_state.sweep_samples, 30 * 96000);
    EXPECT_GE(engine_state.ring[0].position.load(), 30 * 96000);
}

TEST_F(Generators, FeedbackPlaybackOnOutputsThreeAndFour) {
    // The analysis copied 1000 samples into the feedback ring.
    for (int i = 0; i < 1000; ++i) engine_state.fb_ring[i] = i * 1000;
    engine_state.fb_copy_count = 1000;
    engine_state.fb_play_hold = 0;
    engine_state.fb_monitor_gain = 3.16;
    engine_state.fb_monitor_on = 1;
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    // The monitor is armed after the ring, count and gain are filled in and before the stream that
    // plays them.
    rearm_feedback_monitor(true);
    engine_state.fb_continuous = 0;
    plan(1000, 1);
    run();
    const Samples o1 = out(0), o3 = out(2), o4 = out(3);
    for (int j = 0; j < 1000; ++j) {
        ASSERT_EQ(o3[j], static_cast<std::int32_t>(j * 1000 * 3.16)) << j;
        ASSERT_EQ(o4[j], o3[j]) << j;
    }
    // With fb_continuous at 0 the 1000 samples play once; the other 8600 samples of the sweep stay
    // silent instead of repeating the ring.
    for (int j = 1000; j < 9600; ++j) ASSERT_EQ(o3[j], 0) << j;
    EXPECT_NE(o1[7], 0) << "outputs 1 and 2 keep the stimulus";
    EXPECT_EQ(engine_state.fb_play_hold.load(), 1) << "held at the end of the sweep";
}

TEST_F(Generators, TimedRunOfNoTimePlaysOneBuffer) {
    record();
    // A negative time does not give an empty run: it still plays one whole buffer, 128 samples of
    // 1 kHz. No plan precedes it, so the level is taken from the engine state.
    run_timed_output(-1);
    const Samples o1 = out(0);
    for (int j = 0; j < 128; ++j)
        ASSERT_EQ(o1[j], tone(table(1000LL * j, 96000), engine_state.output_level[0][0])) << j;
    for (std::size_t j = 128; j < o1.size(); ++j) ASSERT_EQ(o1[j], 0) << j;
    // The capture still reaches the required length, although the tone lasts one buffer only.
    EXPECT_GE(engine_state.ring[0].position.load(), required_run_length());
}

}  // namespace
