// Values of the type text back to curve points.

#include <gtest/gtest.h>

#include <vector>

#include "curves/units.h"
#include "transfer/conversions.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"

namespace {

// Gives each test allocated curve buffers, channel A switched on and a row length of ten points.
// The tests of the curve flags rely on that ten: it decides which value counts as the last.
class Conversions : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        g_typedb.loaded.setup.POINT[0] = 10;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
    }
};

TEST_F(Conversions, PointsOfTheScales) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.channel_gain[0][0] = 0;
    // At this range 80 dB span 4096 steps, 51.2 to the dB, with 0 dB in the middle. 40 dB would be
    // step 4096 and is held at 4095.
    EXPECT_EQ(value_to_point(g_typedb.loaded, 0, 40, 0, 0), 4095);
    EXPECT_EQ(value_to_point(g_typedb.loaded, 0, -40, 0, 0), 0);
    EXPECT_EQ(value_to_point(g_typedb.loaded, 0, 0, 0, 0), 2048);
    t.lin_log[0][0] = 1;
    t.channel_gain[0][0] = 9;
    // Range 9 is 0.5 V when linear, so 0.25 V is the middle, and 0.6 V lies beyond the scale and
    // stops at its top.
    EXPECT_EQ(value_to_point(g_typedb.loaded, 0, 0.25, 0, 0), 2048);
    EXPECT_EQ(value_to_point(g_typedb.loaded, 0, 0.6, 0, 0), 4095);
    t.F2_DISP[0] = 2;
    EXPECT_EQ(value_to_point(g_typedb.loaded, 1, -20, 0, 0), 3072);
    t.P_SCALE[0][0] = 1;
    t.P_ST2XPT[0][0] = 200;
    // The x2 scale begins at point 200. One point earlier 180 degrees lies 1024 steps above 2047;
    // from 200 on the distance is halved to 512, giving 2559.
    EXPECT_EQ(phase_to_point(g_typedb.loaded, 180, 0, 199), 3071);
    EXPECT_EQ(phase_to_point(g_typedb.loaded, 180, 0, 200), 2559);
    EXPECT_EQ(percent_to_point(-100), 0);
    EXPECT_EQ(percent_to_point(100), 4095);
    EXPECT_EQ(level_to_point_b(0), 2048);
    EXPECT_EQ(level_to_point_b(1e9), 4095);
    EXPECT_EQ(level_to_point_b(-1e9), 0);
}

// Every point of channel A survives its two-decimal text, at every range.
TEST_F(Conversions, WrittenValuesComeBackToTheirPoint) {
    TypeSetup& t = g_typedb.loaded.setup;
    for (int gain : {0, 4, 8, 12}) {
        t.channel_gain[0][0] = static_cast<std::int16_t>(gain);
        // One step is 80 / 4096, about 0.0195 dB, while two decimals are off by at most 0.005.
        // That is less than half a step, so rounding to the nearest point must recover each one.
        for (int p = 0; p < 4096; ++p) {
            char text[32];
            std::snprintf(text, sizeof text, "%6.2f",
                          curve_value_to_unit(g_typedb.loaded, 0, static_cast<short>(p), 0, 0));
            ASSERT_EQ(value_to_point(g_typedb.loaded, 0, std::atof(text), 0, 0), p)
                << "gain " << gain << " text " << text;
        }
    }
    t.channel_gain[0][0] = 8;
    // Here -40 dB is the middle: 0.02 dB below it is 1.024 steps, so 2046.976, which rounds to
    // 2047.
    EXPECT_EQ(value_to_point(g_typedb.loaded, 0, -40.02, 0, 0), 2047);  // truncation gave 2046
}

// Channel C is written on its 50 dB (50 ohm) scale at every range: a range
// of 3 or more must not move its points (36.6 dB was read as 26.6).
TEST_F(Conversions, ChannelCComesBackAtEveryRange) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.group_enabled[0][2] = 1;
    // Each point is the value's share of 50 in 4096 steps: 36.6 gives 2998.27 and so 2998, 25
    // gives 2048, and 50 is held at 4095. The gain varies while the expected point does not.
    const struct {
        int linear, gain;
        double value;
        int point;
    } cases[] = {
        {0, 0, 36.6, 2998},  {0, 4, 36.6, 2998}, {0, 7, 36.6, 2998},
        {0, 13, 36.6, 2998}, {1, 4, 25.0, 2048}, {1, 8, 50.0, 4095},
    };
    for (const auto& k : cases) {
        t.lin_log[0][2] = static_cast<std::int16_t>(k.linear);
        t.channel_gain[0][2] = static_cast<std::int16_t>(k.gain);
        EXPECT_EQ(value_to_point(g_typedb.loaded, 2, k.value, 0, 0), k.point) << k.gain;
        // And the export's own value of that point reads back to it.
        EXPECT_EQ(
            value_to_point(
                g_typedb.loaded, 2,
                curve_value_to_unit(g_typedb.loaded, 2, static_cast<short>(k.point), 0, 0), 0, 0),
            k.point)
            << k.gain;
    }
}

TEST_F(Conversions, RowsStopAtTheBufferAndFlagPresentCurves) {
    std::vector<double> row(300, 10.0);
    // 300 values from point 250 would run to 549, but the row ends at 499. The checks look at the
    // point before the start, both ends of the stored stretch and the first point of the
    // neighbouring curve.
    store_curve_points(g_typedb.loaded, 0, row.data(), 300, 250, 17);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_R23 + 249], 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_R23 + 250], level_to_point_b(10));
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_R23 + 499], level_to_point_b(10));
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_BL], 0) << "nothing past point 499";

    std::vector<double> zeros(10, 0.0);
    // A row of zeros does not count as a present curve unless the last argument says so.
    store_curve_points(g_typedb.loaded, 0, zeros.data(), 10, 0, 2);
    EXPECT_EQ(g_typedb.loaded.has_comp_curve[0][0], 0);
    store_curve_points(g_typedb.loaded, 0, zeros.data(), 10, 0, 2, true);
    EXPECT_EQ(g_typedb.loaded.has_comp_curve[0][0], 1);
    std::vector<double> one(10, 0.0);
    one[3] = 1;
    // The same row with its one non-zero value sets the flag only when it is stored up to the
    // tenth point; five values leave it at 0.
    store_curve_points(g_typedb.loaded, 0, one.data(), 5, 0, 5);
    EXPECT_EQ(g_typedb.loaded.has_master_curve[0][0], 0) << "the last point not reached";
    store_curve_points(g_typedb.loaded, 0, one.data(), 10, 0, 5);
    EXPECT_EQ(g_typedb.loaded.has_master_curve[0][0], 1);
}

TEST_F(Conversions, MillivoltsFollowTheRowsOwnRange) {
    TypeSetup& t = g_typedb.loaded.setup;
    // A and B get different ranges so that a conversion by A's range would show: 250 mV is half of
    // B's 0.5 V, hence 2048.
    t.channel_gain[0][0] = 0;  // A on its own volt range
    t.lin_log[0][1] = 1;
    t.channel_gain[0][1] = 9;  // 0.5 V, written in mV
    std::vector<double> mv(10, 250.0);
    store_curve_points(g_typedb.loaded, 1, mv.data(), 10, 0, 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, 1)], 2048);
}

}  // namespace
