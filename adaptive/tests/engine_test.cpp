// The running averages and the working limits they move.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "adaptive_fixture.h"

namespace {

TEST(RunningAverage, RoundsToTheNearestInSixtyFourBits) {
    struct Case {
        std::int16_t r;
        std::int64_t n;
        std::int16_t x;
        std::int16_t expected;
    } cases[] = {
        {2000, 1000, 1999, 2000},    // truncated: 1999, a step down for a unit a step low
        {2000, 1000, 2999, 2001},    // truncated: 2000
        {0, 0, 1234, 1234},          // the first unit is the average
        {777, 0, 5, 5},              // whatever the block held before
        {100, 1, 101, 101},          // 100.5 up
        {4095, 524416, 4095, 4095},  // the 32-bit sum overflows here
        {4095, 99999999, 0, 4095},
        {0, 1, 4095, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ai_next_average(c.r, c.n, c.x), c.expected) << c.r << " " << c.n << " " << c.x;
}

TEST(RunningAverage, SixHundredThousandUnitsNeitherDriftNorOverflow) {
    // Units a step either side of 2000, and units at full scale, for longer
    // than a 32-bit sum at full scale lasts (about 524,000 units).
    std::int16_t centred = 2000, full = 4095;
    std::int16_t lowest = centred, highest = centred;
    for (std::int64_t n = 0; n < 600000; ++n) {
        centred = ai_next_average(centred, n, n % 2 ? 1999 : 2001);
        full = ai_next_average(full, n, 4095);
        if (n > 10) {
            lowest = std::min(lowest, centred);
            highest = std::max(highest, centred);
        }
    }
    EXPECT_GE(lowest, 1999);
    EXPECT_LE(highest, 2001);
    EXPECT_EQ(full, 4095);
}

class Engine : public AdaptiveTest {
  protected:
    void SetUp() override {
        AdaptiveTest::SetUp();
        // A unit is learnt once the tables take it.
        open_new_group();
        set_type(0, "T", 10);
        std::fill(g_typedb.loaded.curves.upper_limit_x,
                  g_typedb.loaded.curves.upper_limit_x + 19500, std::int16_t{3000});
        std::fill(g_typedb.loaded.curves.lower_limit_x,
                  g_typedb.loaded.curves.lower_limit_x + 19500, std::int16_t{1000});
        save_ai_limits(g_typedb.loaded, 0, 5);
    }
    // A unit whose channel A..D curves are all `level`.
    static void unit(std::int16_t level) {
        for (int g = 0; g < 4; ++g)
            std::fill(g_typedb.loaded.curves.input_data + g * 501,
                      g_typedb.loaded.curves.input_data + g * 501 + 500, level);
    }
};

TEST_F(Engine, TheFirstUnitSetsTheAverageAndTheLimitsMoveFromTheSecond) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    g_typedb.loaded.setup.ai_limits_on[0][0] = 1;
    std::fill(ref_avg(0, 0), ref_avg(0, 0) + 500, std::int16_t{2000});
    std::fill(run_avg(0, 0), run_avg(0, 0) + 500, std::int16_t{999});
    unit(2100);
    learn_adaptive_limits(g_typedb.loaded, "T", 0, 0);
    EXPECT_EQ(run_avg(0, 0)[0], 2100);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3000) << "count 0: not moved";
    unit(2100);
    learn_adaptive_limits(g_typedb.loaded, "T", 0, 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3100);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[9], 1100);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[10], 3000) << "POINT 10: point 10 untouched";
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[500], 3000) << "channel B is off";
}

// A channel shown in dB SPL holds its measured curve and its limits the
// shift of its range below their stored scale (409 codes for 8 dB). The
// running average takes the unit on the stored scale, as the reference it is
// compared with is held, so the limits move by the drift of the production,
// not by the shift.
TEST_F(Engine, AChannelInDbSplIsFoldedOnItsStoredScale) {
    auto& t = g_typedb.loaded.setup;
    t.AI_ON[0] = 1;
    t.ai_limits_on[0][0] = 1;
    t.ai_count_r[0][0] = 1;
    t.spl_scale[0][0] = 1;
    t.spl_shift[0][0] = 8.0;
    std::fill(ref_avg(0, 0), ref_avg(0, 0) + 500, std::int16_t{2000});
    std::fill(run_avg(0, 0), run_avg(0, 0) + 500, std::int16_t{2000});
    unit(2100 - 409);  // 2100 on the stored scale
    learn_adaptive_limits(g_typedb.loaded, "T", 0, 0);
    EXPECT_EQ(run_avg(0, 0)[0], 2050);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3050);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[9], 1050);
    // Shown in dBV, the same unit moves them the same.
    t.spl_scale[0][0] = 0;
    t.ai_count_r[0][0] = 1;
    std::fill(run_avg(0, 0), run_avg(0, 0) + 500, std::int16_t{2000});
    unit(2100);
    learn_adaptive_limits(g_typedb.loaded, "T", 0, 0);
    EXPECT_EQ(run_avg(0, 0)[0], 2050);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3050);
}

TEST_F(Engine, ShiftsByKindClampedAndWithTheBandsOfChannelA) {
    struct Case {
        const char* what;
        int kind;
        int drift;
        bool extra_bands;
        int filter_b;
        int block;
        std::int16_t upper, lower;
    } cases[] = {
        {"A up", 0, 50, false, 0, 0, 3050, 1050},
        {"A clamped high", 0, 1200, false, 0, 0, 4095, 2200},
        {"A clamped low", 0, -1500, false, 0, 0, 1500, 0},
        {"A second band", 0, 50, true, 0, 6000, 3050, 1050},
        {"A second band off", 0, 50, false, 0, 6000, 3000, 1000},
        {"B with a filter: upper only", 1, 50, false, 2, 500, 3050, 1000},
        {"B without a filter", 1, 50, false, 0, 500, 3050, 1050},
        {"equal averages", 2, 0, false, 0, 1000, 3000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore_ai_limits(g_typedb.loaded, 0, 5, 0);
        g_typedb.loaded.extra_limits_on[0][0] = c.extra_bands;
        g_typedb.loaded.setup.filter_type[0][1] = static_cast<std::int16_t>(c.filter_b);
        save_ai_limits(g_typedb.loaded, 0, 5);
        std::fill(g_typedb.loaded.setup.ai_limits_on[0], g_typedb.loaded.setup.ai_limits_on[0] + 9,
                  0);
        g_typedb.loaded.setup.ai_limits_on[0][c.kind] = 1;
        g_typedb.loaded.setup.ai_count_r[0][c.kind] = 5;
        std::fill(ref_avg(0, c.kind), ref_avg(0, c.kind) + 500, std::int16_t{2000});
        std::fill(run_avg(0, c.kind), run_avg(0, c.kind) + 500,
                  static_cast<std::int16_t>(2000 + c.drift));
        shift_ai_limits(g_typedb.loaded, 0, 0);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[c.block + 3], c.upper);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[c.block + 3], c.lower);
    }
}

TEST_F(Engine, SaveRestoreAndTakeOverFollowTheirCodesAndFlags) {
    // Code 12 (the noise check) saves nothing.
    g_typedb.loaded.curves.upper_limit_x[1503] = 77;
    save_ai_limits(g_typedb.loaded, 0, 12);
    EXPECT_EQ(g_typedb.loaded.curves.ai_upper_limit_x[1503], 3000);
    save_ai_limits(g_typedb.loaded, 0, 4);
    EXPECT_EQ(g_typedb.loaded.curves.ai_upper_limit_x[1503], 77);

    // An included kind keeps its working limits when the others are restored.
    g_typedb.loaded.curves.upper_limit_x[3] = g_typedb.loaded.curves.upper_limit_x[1003] = 5;
    g_adaptive.ai_include_flags[2] = 1;
    restore_ai_limits(g_typedb.loaded, 0, 5, 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[3], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[1003], 5);

    // Take-over without a flag changes nothing.
    clear_ai_include_flags();
    g_typedb.loaded.setup.AI_ON[0] = 1;
    for (int k = 0; k < AI_KINDS; ++k) {
        g_typedb.loaded.setup.ai_limits_on[0][k] = 1;
        g_typedb.loaded.setup.ai_kind_available[0][k] = 0;
        g_typedb.loaded.setup.ai_count_r[0][k] = 7;
        g_typedb.loaded.setup.ai_count_x[0][k] = 3;
    }
    std::fill(run_avg(0, 3), run_avg(0, 3) + 500, std::int16_t{1234});
    const std::vector<std::int16_t> ref_before(ref_avg(0, 0), ref_avg(0, 0) + AI_KINDS * AI_POINTS);
    take_over_ai_averages(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 1) << "no flag: nothing changes";
    for (int k = 0; k < AI_KINDS; ++k) {
        EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][k], 1) << k;
        EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][k], 0) << k;
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][k], 7) << k;
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][k], 3) << k;
    }
    EXPECT_TRUE(std::equal(ref_before.begin(), ref_before.end(), ref_avg(0, 0)));

    // Take-over with the flag of channel D only.
    g_adaptive.ai_include_flags[3] = 1;
    g_typedb.loaded.setup.ai_limits_on[0][3] = 1;
    g_typedb.loaded.setup.ai_count_r[0][3] = 42;
    std::fill(run_avg(0, 3), run_avg(0, 3) + 500, std::int16_t{1234});
    take_over_ai_averages(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][3], 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][3], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][3], 42);
    EXPECT_EQ(ref_avg(0, 3)[9], 1234);
    EXPECT_EQ(ref_avg(0, 3)[10], 0) << "only POINT points";
    EXPECT_EQ(ref_avg(0, 2)[0], 0);
}

TEST_F(Engine, KindsAreFoldedOnlyWhereTheTypeMeasuresThem) {
    g_typedb.loaded.setup.ai_limits_on[0][5] = g_typedb.loaded.setup.ai_limits_on[0][6] =
        g_typedb.loaded.setup.ai_limits_on[0][8] = 1;
    g_typedb.loaded.setup.P_ON[1][0] = 1;  // phase at chain step 1 only
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_IN[0][0] = 3;
    g_typedb.loaded.setup.group_enabled[0][3] = 0;  // THD measured on a channel that is off
    g_typedb.loaded.setup.R23_ON[0][0] = 1;
    g_typedb.loaded.setup.R23_IN[0][0] = 1;
    g_typedb.loaded.setup.group_enabled[0][1] = 3;
    std::fill(g_typedb.loaded.curves.input_data, g_typedb.loaded.curves.input_data + 11 * 501,
              std::int16_t{700});
    update_ai_averages(g_typedb.loaded, 0, 0);
    count_ai_included(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_avg(0, 5)[0], 0) << "phase not measured at step 0";
    EXPECT_EQ(run_avg(0, 6)[0], 0) << "THD input off";
    EXPECT_EQ(run_avg(0, 8)[0], 700) << "R-23 on an input of value 3";
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][5], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][6], 1) << "THD counts by T_ON alone";
    update_ai_averages(g_typedb.loaded, 0, 1);
    EXPECT_EQ(run_avg(0, 5)[0], 700);
}

}  // namespace
