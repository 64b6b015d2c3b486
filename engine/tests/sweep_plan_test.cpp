// The sweep plan: which arguments are taken, the frequency list in playing
// order, the point durations with their minimum and the refit of the budget.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/testing/box_script.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/sweep_plan.h"
#include "fixture.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

class SweepPlan : public ::testing::Test {
  protected:
    void SetUp() override {
        enginetest::reset_program_state();
        at_rate(48000);
        g_typedb.loaded.setup.SWEEP_TIME[0] = 10;  // 1 s
        g_typedb.loaded.setup.DELAY_TIME[0] = 0;
    }
    void at_rate(int rate) {
        engine_state.sample_rate = rate;
        engine_state.max_frequency = max_frequency_for_rate(rate);
    }
    int last_end(int points) const { return engine_state.point_end_sample[0][points - 1]; }
};

TEST_F(SweepPlan, ArgumentsTakenAndRejected) {
    struct Case {
        int start, end, points, result, start_used, end_used;
    } cases[] = {
        {5, 1000, 10, 0, 5, 1000},
        {4, 1000, 10, 1, 0, 0},
        {20, 22000, 10, 0, 20, 22000},
        {20, 22001, 10, 0, 20, 22000},  // limited to the rate's maximum, not refused
        {1000, 999, 10, 1, 0, 0},
        {20, 20000, 500, 0, 20, 20000},
        {20, 20000, 501, 1, 0, 0},
        // A sweep wholly above the rate's range: limited, not refused either.
        {30000, 40000, 10, 0, 22000, 22000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start * 1000 + c.points);
        engine_state.slot_end_freq[0] = 0;
        EXPECT_EQ(sweep_plans(c.start, c.end, c.points), c.result == 0);
        EXPECT_EQ(init_osc_PC_setup(g_typedb.loaded, c.start, c.end, c.points, 0), c.result);
        if (c.result == 0) {
            EXPECT_EQ(engine_state.slot_start_freq[0], c.start_used);
            EXPECT_EQ(engine_state.slot_end_freq[0], c.end_used);
        }
    }
}

TEST_F(SweepPlan, RejectedPlanChangesNothing) {
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 50, 0), 0);
    const float before = engine_state.point_frequencies[0][10];
    const int end_before = engine_state.point_end_sample[0][49];
    EXPECT_EQ(init_osc_PC_setup(g_typedb.loaded, 4, 10000, 50, 1), 1);
    EXPECT_EQ(engine_state.generator_system, 0);
    EXPECT_EQ(engine_state.point_frequencies[0][10], before);
    EXPECT_EQ(engine_state.point_frequencies[1][10], 0.0f);
    EXPECT_EQ(engine_state.point_end_sample[0][49], end_before);
    EXPECT_EQ(engine_state.slot_start_freq[0], 100);
}

TEST_F(SweepPlan, EntryIgnoresEmptyValuesAndEndsOnARejection) {
    BoxScript boxes;
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 50, 0), 0);
    init_osc_setup_or_exit(g_typedb.loaded, 100, 10000, 0, 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(engine_state.slot_points[0], 50);

    boxes.answer(BoxAnswer::Ok);
    init_osc_setup_or_exit(g_typedb.loaded, 100, 10000, 501, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
    EXPECT_EQ(boxes.shown()[0].text, "-osc 1, ERROR: in init_osc_PC_setup");
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

// The box that refuses a type names it, its start, stop and points, and
// what keeps them from a plan; nothing is planned.
TEST_F(SweepPlan, ATypeWhoseSweepCannotBePlannedIsRefusedByName) {
    struct Case {
        int start, end, points;
        const char* why;  // nullptr: the plan takes them
    } cases[] = {
        {20, 10, 500, "\nThe stop frequency is below the start frequency."},
        {4, 1000, 10, "\nThe start frequency is below 5 Hz."},
        {0, 0, 0, "\nThe start frequency is below 5 Hz.\nThe points must be 1 to 500."},
        {20, 20000, 501, "\nThe points must be 1 to 500."},
        {20, 40000, 500, nullptr},
        {30000, 40000, 10, nullptr},
    };
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 50, 0), 0);
    std::strcpy(g_typedb.loaded.type_name[0], "AB1         ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start * 1000 + c.points);
        g_typedb.loaded.setup.START_FREQ[0] = static_cast<std::int16_t>(c.start);
        g_typedb.loaded.setup.END_FREQ[0] = c.end;
        g_typedb.loaded.setup.POINT[0] = static_cast<std::int16_t>(c.points);
        BoxScript boxes;
        EXPECT_EQ(refuse_unplanned_sweep(g_typedb.loaded, 0), c.why != nullptr);
        if (!c.why) {
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[0].text, "The sweep of type \"AB1\" cannot be planned:\nstart " +
                                             std::to_string(c.start) + " Hz, stop " +
                                             std::to_string(c.end) + " Hz, " +
                                             std::to_string(c.points) + " points." + c.why);
        EXPECT_EQ(engine_state.slot_points[0], 50);
    }
}

// A sweep the instrument cannot play at the station's rate is refused with a
// box naming the type and what does not fit: a delay below 0, or a unit's
// run longer than the 6,355,200 samples of the capture rings at that rate
// (33.1 s at 192 kHz, 66.2 s at 96 kHz, 132.4 s at 48 kHz), the delay, the
// sweep and what plays with it together. Every other sweep plays.
TEST_F(SweepPlan, ASweepTheCaptureCannotHoldIsRefused) {
    struct Case {
        int rate, sweep_time, delay;
        const char* why;  // the box's last line; none: it plays
    } cases[] = {
        {192000, 320, 9999, "\nWith its pulses and the link's latency a unit takes"},
        {192000, 320, 0, nullptr},
        {96000, 320, 9999, nullptr},
        {96000, 999, 0, "\nWith its pulses and the link's latency a unit takes"},
        {48000, 999, 9999, nullptr},
        {48000, 30, -5, "\nThe delay is below 0 ms."},
    };
    std::strcpy(g_typedb.loaded.type_name[0], "AB1         ");
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;
    g_typedb.loaded.setup.POINT[0] = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.sweep_time) + ", " +
                     std::to_string(c.delay));
        at_rate(c.rate);
        g_typedb.loaded.setup.SWEEP_TIME[0] = static_cast<std::int16_t>(c.sweep_time);
        g_typedb.loaded.setup.DELAY_TIME[0] = static_cast<std::int16_t>(c.delay);
        BoxScript boxes;
        EXPECT_EQ(refuse_unplayable_sweep(g_typedb.loaded, 0), c.why != nullptr);
        if (!c.why) {
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        char head[200];
        std::snprintf(head, sizeof head,
                      "The sweep of type \"AB1\" cannot be played at %d Hz:\ndelay %d ms, sweep "
                      "%.1f s, 500 points.%s",
                      c.rate, c.delay, c.sweep_time / 10.0, c.why);
        EXPECT_EQ(boxes.shown()[0].text.substr(0, std::strlen(head)), head);
        if (c.delay >= 0) {
            char holds[64];
            std::snprintf(holds, sizeof holds, "; the capture holds %.1f s.", 6355200.0 / c.rate);
            EXPECT_NE(boxes.shown()[0].text.find(holds), std::string::npos);
        }
    }
}

// A stop above what the station's rate measures is named, with the
// frequency it is measured up to; one within it says nothing.
TEST_F(SweepPlan, AStopAboveTheRatesTopIsNamed) {
    g_typedb.loaded.setup.END_FREQ[0] = 25000;
    at_rate(48000);
    EXPECT_EQ(rate_limited_stop_text(g_typedb.loaded, 0),
              "END_FREQ 25000 is measured up to 22000 Hz at 48000 Hz");
    at_rate(96000);
    EXPECT_EQ(rate_limited_stop_text(g_typedb.loaded, 0), "");
}

TEST_F(SweepPlan, DurationsFollowThePeriod) {
    // 100, 1000, 10000 Hz in 1 s at 48 kHz: shares 1 : 0.1 : 0.01 of 48000.
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 3, 0), 0);
    EXPECT_FLOAT_EQ(engine_state.step_frequencies[0][1], 1000.0f);
    EXPECT_EQ(engine_state.point_end_sample[0][0], 43243);
    EXPECT_EQ(engine_state.point_end_sample[0][1], 47567);
    EXPECT_NEAR(last_end(3), 48000, 1);
    EXPECT_EQ(engine_state.sweep_samples, 48000);
    EXPECT_EQ(engine_state.sweep_excess, 0);
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(engine_state.point_end_sample[slot][2], engine_state.point_end_sample[0][2]);
    EXPECT_FLOAT_EQ(engine_state.point_frequencies[0][2], 10000.0f);
}

TEST_F(SweepPlan, EqualFrequenciesAndOnePoint) {
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 1000, 1000, 4, 0), 0);
    for (int j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(engine_state.step_frequencies[0][j], 1000.0f);
        EXPECT_EQ(engine_state.point_end_sample[0][j], 12000 * (j + 1));
    }
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 500, 8000, 1, 0), 0);
    EXPECT_FLOAT_EQ(engine_state.step_frequencies[0][0], 500.0f);
    EXPECT_EQ(engine_state.point_end_sample[0][0], 48000);
}

TEST_F(SweepPlan, DescendingSweepPlaysFromTheTop) {
    g_typedb.loaded.setup.SWEEP_REV[0] = 1;
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 3, 0), 0);
    EXPECT_FLOAT_EQ(engine_state.step_frequencies[0][0], 10000.0f);
    EXPECT_FLOAT_EQ(engine_state.step_frequencies[0][2], 100.0f);
    const int d0 = engine_state.point_end_sample[0][0];
    const int d2 = engine_state.point_end_sample[0][2] - engine_state.point_end_sample[0][1];
    EXPECT_LT(d0, d2);
}

// The type's monitor copy counts only on a station whose PC monitor output
// is on; elsewhere its bit is kept and plays nothing.
TEST_F(SweepPlan, MinimumDurationByOptions) {
    struct Case {
        int reverse, slow, lead_tone, monitor, wakeup, rate, m;
        int station_monitor = 1;
    } cases[] = {
        {1, 1, 0, 0, 0, 96000, 384},   {1, 0, 0, 0, 0, 192000, 152},  {0, 0, 0, 0, 0, 192000, 38},
        {0, 0, 0, 0, 0, 48000, 19},    {0, 1, 0, 0, 0, 96000, 192},   {0, 0, 1, 1, 0, 48000, 192},
        {0, 0, 1, 1, 5, 192000, 1536}, {0, 0, 1, 1, 0, 48000, 96, 0},
    };
    for (const Case& c : cases) {
        g_settings.pc_sound_monitor_on = c.station_monitor;
        g_typedb.loaded.setup.SWEEP_REV[0] = static_cast<std::int16_t>(c.reverse);
        g_typedb.loaded.setup.sweep_slow[0] = static_cast<std::int16_t>(c.slow);
        g_typedb.loaded.setup.tone_burst[0] = c.lead_tone;
        g_typedb.loaded.setup.OUT_MUTE[0] = c.monitor;
        g_typedb.loaded.setup.WAKEUP[0] = c.wakeup;
        EXPECT_EQ(minimum_point_samples(g_typedb.loaded, 0, c.rate), c.m) << c.rate << " " << c.m;
    }
}

TEST_F(SweepPlan, RefitKeepsTheSweepWithinTenMilliseconds) {
    // 200 points from 20 Hz to 20 kHz in 1 s: the high points hit the minimum.
    g_typedb.loaded.setup.sweep_slow[0] = 1;  // minimum 96 samples at 48 kHz
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 20, 20000, 200, 0), 0);
    EXPECT_GE(engine_state.point_end_sample[0][199] - engine_state.point_end_sample[0][198], 96);
    EXPECT_LE(last_end(200), 48000 + 480);
    EXPECT_GT(engine_state.sweep_excess, 0);
    EXPECT_LE(engine_state.sweep_excess, 480);
}

TEST_F(SweepPlan, TooShortASweepGivesEveryPointTheMinimum) {
    g_typedb.loaded.setup.SWEEP_TIME[0] = 1;  // 0.1 s for 500 points of at least 19 samples
    g_typedb.loaded.setup.sweep_slow[0] = 1;  // 96 samples each: 48000 in all
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 20, 20000, 500, 0), 0);
    for (int j = 0; j < 500; ++j) ASSERT_EQ(engine_state.point_end_sample[0][j], 96 * (j + 1)) << j;
    // The run plays the whole end table.
    EXPECT_EQ(engine_state.sweep_samples + engine_state.sweep_excess, 96 * 500);
}

TEST_F(SweepPlan, LeadInFromTheDelay) {
    g_typedb.loaded.setup.DELAY_TIME[0] = 50;
    at_rate(96000);
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 10, 0), 0);
    EXPECT_EQ(engine_state.sweep_lead, 4800);
    EXPECT_EQ(engine_state.sweep_samples, 96000);
}

}  // namespace
