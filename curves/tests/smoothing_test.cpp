/*
 * Checks octave smoothing of the input blocks by comparing the smoothed points with window means
 * worked out by hand. The setup supplies the frequency span, the smoothing setting and the enabled
 * channels; from the span and the number of points follows the window width, and the curve is then
 * smoothed in place. Most tests use a step from 0 to 3000 at point 7, where point 6 reads 1200
 * after smoothing and 0 without it. The tests also follow two side effects, the limits_smoothed
 * flag and the backup of channel A.
 */
#include <gtest/gtest.h>

#include "curves/smoothing.h"
#include "fixture.h"

namespace {

class SmoothingTest : public CurvesTest {
  protected:
    // 100..800 Hz is three octaves.
    static void three_octaves(int s = 0) {
        g_typedb.loaded.setup.START_FREQ[s] = 100;
        g_typedb.loaded.setup.END_FREQ[s] = 800;
        g_typedb.loaded.setup.group_enabled[s][0] = 1;
    }
    static std::int16_t* curve(int g) {
        return g_typedb.loaded.curves.input_data + g * INPUT_BLOCK;
    }
};

// The mean of 7(i - 2) to 7(i + 1) is 7i - 3.5. At the ends the window loses the points that do
// not exist and divides by those left, so point 0 averages two values and points 1 and 19 average
// three.
TEST_F(SmoothingTest, RampWithTheWindowShrinkingAtTheEnds) {
    three_octaves();
    for (int i = 0; i < 20; ++i)
        g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(7 * i);
    g_typedb.loaded.setup.smooth_d[0][0][0] =
        6;  // 2/3 octave: w = 40 / 9 = 4, two points before and one after
    smooth_curve_octave(g_typedb.loaded, 20, 0, 0, 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], (0 + 7) / 2);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[1], (0 + 7 + 14) / 3);
    for (int i = 2; i < 19; ++i)
        EXPECT_EQ(g_typedb.loaded.curves.input_data[i], 7 * i - 4) << i;  // 7i - 3.5, truncated
    EXPECT_EQ(g_typedb.loaded.curves.input_data[19], (119 + 126 + 133) / 3);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[20], 0);  // beyond the points
}

// 15 points over three octaves make 5 per octave. Point 5 sees one raised value among points 3 to
// 7, giving 3000 / 5 = 600, and each further point sees one more until point 9 reaches 3000.
TEST_F(SmoothingTest, StepWithAnOddWindow) {
    three_octaves();
    for (int i = 0; i < 15; ++i)
        g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(i < 7 ? 0 : 3000);
    g_typedb.loaded.setup.smooth_d[0][0][0] = 7;  // 1 octave: w = 5, two points each side
    smooth_curve_octave(g_typedb.loaded, 15, 0, 0, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 15),
              (std::vector<int>{0, 0, 0, 0, 0, 600, 1200, 1800, 2400, 3000, 3000, 3000, 3000, 3000,
                                3000}));
}

// The octave count is cut to a whole number: log2(20000 / 20) = 9.97 counts as 9. That makes 500 /
// 9 = 55.5 points per octave, and 1/24 of it, 2.3, gives a window of 2.
TEST_F(SmoothingTest, WindowsOnFiveHundredPoints) {
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;  // 9 octaves, not 10
    std::vector<int> original(500);
    for (int i = 0; i < 500; ++i)
        original[i] = g_typedb.loaded.curves.input_data[i] =
            static_cast<std::int16_t>((i * i) % 4096);

    g_typedb.loaded.setup.smooth_d[0][0][0] = 1;  // w = 1: unchanged
    smooth_curve_octave(g_typedb.loaded, 500, 0, 0, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 500), original);

    g_typedb.loaded.setup.smooth_d[0][0][0] = 2;  // w = 2: the mean with the left neighbour
    smooth_curve_octave(g_typedb.loaded, 500, 0, 0, 0);
    // Point 0 has no left neighbour, so its window holds only itself.
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], original[0]);
    // The means use the original values on both sides, so points already smoothed must not feed
    // into later ones.
    for (int i = 1; i < 500; ++i)
        ASSERT_EQ(g_typedb.loaded.curves.input_data[i], (original[i - 1] + original[i]) / 2) << i;

    // 100 Hz..10 kHz is 6 octaves: 1/24 octave is 3 points.
    for (int i = 0; i < 500; ++i)
        g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(original[i]);
    // 500 / 6 / 24 = 3.47 is cut to 3, a window with one neighbour on each side.
    g_typedb.loaded.setup.START_FREQ[0] = 100;
    g_typedb.loaded.setup.END_FREQ[0] = 10000;
    smooth_curve_octave(g_typedb.loaded, 500, 0, 0, 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[250],
              (original[249] + original[250] + original[251]) / 3);
}

// A window shortened at the ends but still divided by its full width would pull the outer points
// below 1234.
TEST_F(SmoothingTest, ConstantCurveStaysConstant) {
    three_octaves();
    for (int setting = 0; setting <= 8; ++setting) {
        std::fill_n(g_typedb.loaded.curves.input_data, 60, std::int16_t{1234});
        g_typedb.loaded.setup.smooth_d[0][0][0] = static_cast<std::int16_t>(setting);
        smooth_curve_octave(g_typedb.loaded, 60, 0, 0, 0);
        EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 60), std::vector<int>(60, 1234))
            << setting;
    }
}

// Each group takes its permission from one source channel, which for THD, the noise check and R-23
// depends on an input setting of the same chain step. The flag is set even when the source is off
// and the curve stays as it was.
TEST_F(SmoothingTest, SmoothsOnlyWhenTheSourceChannelIsEnabled) {
    struct Case {
        const char* name;
        int group;
        void (*setup)();
        int source;
    } const cases[] = {
        {"channel B", 1, [] {}, 1},
        {"C2", 4, [] {}, 2},
        {"phase", 5, [] {}, 0},
        {"THD from T_IN", 6, [] { g_typedb.loaded.setup.T_IN[1][0] = 3; }, 3},
        {"noise check from input 12", 7, [] { g_typedb.loaded.setup.N_IN[1][0] = 12; }, 1},
        {"noise check from input 23", 7, [] { g_typedb.loaded.setup.N_IN[1][0] = 23; }, 3},
        {"noise check from input 21", 7, [] { g_typedb.loaded.setup.N_IN[1][0] = 21; }, 0},
        {"Bl", 8, [] {}, 2},
        {"Hi-2", 9, [] {}, 0},
        {"R-23 from R23_IN", 10, [] { g_typedb.loaded.setup.R23_IN[1][0] = 1; }, 1},
    };
    for (const Case& c : cases) {
        for (bool enabled : {true, false}) {
            reset();
            g_typedb.loaded.setup.START_FREQ[0] = 100;
            g_typedb.loaded.setup.END_FREQ[0] = 800;
            // With enabled true only the source channel is on; with false every channel but the
            // source is on, so a group that looked at another channel would fail.
            for (int ch = 0; ch < 4; ++ch)
                g_typedb.loaded.setup.group_enabled[0][ch] = enabled == (ch == c.source);
            // Runs after reset(), which would otherwise clear the input setting again.
            c.setup();
            g_typedb.loaded.setup.smooth_d[1][0][c.group] = 7;
            for (int i = 0; i < 15; ++i)
                curve(c.group)[i] = static_cast<std::int16_t>(i < 7 ? 0 : 3000);
            smooth_curve_octave(g_typedb.loaded, 15, 0, c.group, 1);
            EXPECT_EQ(curve(c.group)[6], enabled ? 1200 : 0)
                << c.name << (enabled ? "" : ", source off");
            EXPECT_EQ(g_curves.limits_smoothed[0][c.group], 1) << c.name;
        }
    }
}

// A reference smoothing setting for the same step, system and group keeps the flag at 0. Only the
// flag of the smoothed system changes.
TEST_F(SmoothingTest, LimitsFlagFollowsTheReferenceSmoothing) {
    three_octaves(2);
    g_typedb.loaded.setup.smooth_d[3][2][0] = 7;
    g_typedb.loaded.setup.smooth_r[3][2][0] = 1;
    smooth_curve_octave(g_typedb.loaded, 15, 2, 0, 3);
    EXPECT_EQ(g_curves.limits_smoothed[2][0], 0);
    g_typedb.loaded.setup.smooth_r[3][2][0] = 0;
    smooth_curve_octave(g_typedb.loaded, 15, 2, 0, 3);
    EXPECT_EQ(g_curves.limits_smoothed[2][0], 1);
    EXPECT_EQ(g_curves.limits_smoothed[0][0], 0);
}

TEST_F(SmoothingTest, ChannelAAlsoGoesToItsBackup) {
    three_octaves();
    g_typedb.loaded.setup.group_enabled[0][1] = 1;
    g_typedb.loaded.setup.smooth_d[0][0][0] = g_typedb.loaded.setup.smooth_d[0][0][1] = 7;
    for (int i = 0; i < 15; ++i)
        g_typedb.loaded.curves.input_data[i] = curve(1)[i] =
            static_cast<std::int16_t>(i < 7 ? 0 : 3000);
    // Smoothing B leaves the backup alone. Smoothing A then copies its result there, so the backup
    // holds smoothed values.
    smooth_curve_octave(g_typedb.loaded, 15, 0, 1, 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_bak_a[0][6], 0);
    smooth_curve_octave(g_typedb.loaded, 15, 0, 0, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_bak_a[0], 15),
              get_curve(g_typedb.loaded.curves.input_data, 15));
    EXPECT_EQ(g_typedb.loaded.curves.input_bak_a[0][6], 1200);
}

// 100 to 150 Hz is log2(1.5) = 0.58, which cuts to 0 octaves. Equal, reversed and zero start
// frequencies leave the curve unchanged as well, yet the flag is still set.
TEST_F(SmoothingTest, LessThanAnOctaveLeavesTheCurve) {
    struct Span {
        int start, end;
    } const spans[] = {{100, 150}, {100, 100}, {800, 100}, {0, 1000}};
    for (const Span& span : spans) {
        reset();
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        g_typedb.loaded.setup.START_FREQ[0] = static_cast<short>(span.start);
        g_typedb.loaded.setup.END_FREQ[0] = span.end;
        g_typedb.loaded.setup.smooth_d[0][0][0] = 7;
        for (int i = 0; i < 15; ++i)
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(i < 7 ? 0 : 3000);
        smooth_curve_octave(g_typedb.loaded, 15, 0, 0, 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[6], 0) << span.start << ".." << span.end;
        EXPECT_EQ(g_curves.limits_smoothed[0][0], 1);
    }
}

}  // namespace
