#include "rundisplay/level_tests.h"
#include "curves/links.h"
#include "rundisplay/links.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "curves/frequencies.h"
#include "typedb/tests/fixture.h"

namespace {

float g_freqs[SYSTEM_COUNT][MAX_POINTS];
const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};

struct LogLine {
    float level;
    int group, system;
};
std::vector<LogLine> g_log;
// The run's answer whether the band is judged.
bool g_band_judged = true;

class LevelTests : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        g_curve_links.point_frequency_table = g_freqs;
        g_log.clear();
        g_level_test_links.write_ave_log_line = [](const LoadedType&, float l, int g, int s) {
            g_log.push_back({l, g, s});
        };
        g_band_judged = true;
        g_level_test_links.band_average_defined = [](const LoadedType&, int, int) {
            return g_band_judged;
        };
        // Ten points at 100 .. 1000 Hz; channel A in dBV with 0 dB at the top.
        g_typedb.loaded.setup.POINT[1] = 10;
        for (int i = 0; i < 10; ++i) g_freqs[1][i] = 100.0f * (i + 1);
        g_typedb.loaded.setup.channel_gain[1][0] = 8;
        g_typedb.loaded.setup.group_enabled[1][0] = 1;
        for (int k = 0; k < CHAIN_STEPS; ++k) clear_level_results(1);
    }
    void TearDown() override {
        g_level_test_links.write_ave_log_line = [](const LoadedType&, float, int, int) {};
        g_curve_links.point_frequency_table = kZero;
        TypeDbState::TearDown();
    }
    static double db(int code) { return code / 51.2 - 80.0; }
    static void set_all_tol(int k, int s, int v) {
        for (auto& t : g_typedb.loaded.setup.tol[k][s]) t = static_cast<std::int16_t>(v);
    }
};

TEST_F(LevelTests, GroupWindowsInTheirOrder) {
    const int ref = 2500;
    // TOL numbers as the group dialog shows them: n and n + 7 are P1..P7's
    // high and low, 15/23 the centre group's, n + 7 and n + 15 M1..M7's.
    struct Bound {
        int tol, code;
    };
    struct Case {
        const char* what;
        std::vector<Bound> bounds;  // every other bound unset (-1)
        int value, group;
    };
    const std::vector<Bound> p1 = {{1, 2057}, {8, 2037}};  // reference -10 .. +10
    const std::vector<Bound> p2_p3 = {{2, 2077}, {9, 2067}, {3, 2097}, {10, 2057}};
    const Case cases[] = {
        {"on the low bound", p1, ref - 10, 1},
        {"on the high bound", p1, ref + 10, 1},
        {"one above", p1, ref + 11, 0},
        {"one below", p1, ref - 11, 0},
        {"P2 and P3 overlap: P2", p2_p3, ref + 25, 2},
        {"P3 alone", p2_p3, ref + 35, 3},
        {"all 30 unset", {}, ref, 0},
        {"all 30 unset, lowest code", {}, 0, 0},
        // A low bound unset takes part as -1: the window reaches down to
        // reference - 2048.
        {"M7 open below", {{22, 1996}}, 1000, 15},
        {"M7 open below, its bottom", {{22, 1996}}, ref - 2048, 15},
        {"M7 open below, under it", {{22, 1996}}, ref - 2049, 0},
        {"M7 open below, its top", {{22, 1996}}, ref - 51, 15},
        {"M7 open below, over it", {{22, 1996}}, ref - 50, 0},
        // A high bound unset: nothing above reference - 2048, so nothing
        // over a low bound that is set.
        {"P1 open above, on its low bound", {{8, 2037}}, ref - 10, 0},
        {"P1 open above, over its low bound", {{8, 2037}}, ref + 100, 0},
        {"P1 open above, lowest code", {{8, 0}}, ref - 2048, 0},
        {"open below and centre overlap: P1 first",
         {{1, 2047}, {15, 2047}, {23, 0}},
         ref - 2000,
         1},
        {"P1 open below ends at the reference", {{1, 2047}, {15, 2100}, {23, 2048}}, ref + 1, 8},
        {"centre group", {{15, 2057}, {23, 2037}}, ref, 8},
        {"M1", {{16, 2000}, {24, 1990}}, ref - 52, 9},
    };
    for (const Case& c : cases) {
        set_all_tol(2, 1, -1);
        for (const Bound& b : c.bounds)
            g_typedb.loaded.setup.tol[2][1][b.tol - 1] = static_cast<std::int16_t>(b.code);
        EXPECT_EQ(classify_group(g_typedb.loaded, 1, ref, c.value, 2), c.group)
            << c.what << ", value reference " << c.value - ref;
    }
    EXPECT_STREQ(group_name(15), "M7");
    EXPECT_STREQ(group_name(10), "M2");
    EXPECT_STREQ(group_name(8), " 0");
    EXPECT_STREQ(group_name(0), "??");
}

TEST_F(LevelTests, AveragesTakeTheNearestPointAndMeanTheLevels) {
    for (int i = 0; i < 10; ++i)
        g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(3000 + 100 * i);
    auto& inc = g_typedb.loaded.setup.ave_include[1][1];
    auto& f = g_typedb.loaded.setup.sen_freq[1][1];
    f[0] = 50;                    // below the sweep: point 0
    f[1] = 250;                   // on the mid-point of 200 and 300 Hz: point 2
    f[2] = 249;                   // just below it: point 1
    f[3] = 5000;                  // above the sweep: the last point
    inc[0] = inc[1] = 1;          // Ave-1: points 0 and 2
    inc[5 + 2] = inc[5 + 3] = 1;  // Ave-2: points 1 and 9
    EXPECT_NEAR(average_at_sen_frequencies(g_typedb.loaded, 1, 0, 1), (db(3000) + db(3200)) / 2,
                1e-9);
    EXPECT_NEAR(average_at_sen_frequencies(g_typedb.loaded, 1, 1, 1), (db(3100) + db(3900)) / 2,
                1e-9);

    g_typedb.loaded.setup.sen_ok[1][1][5] = g_typedb.loaded.setup.sen_ok[1][1][6] = 1;
    g_typedb.loaded.setup.sen_upper[1][1][5] = 3.5;
    g_typedb.loaded.setup.sen_lower[1][1][5] = -20;
    compute_ave_results(g_typedb.loaded, 1, 1);
    EXPECT_EQ(g_rundisplay.ave_valid[1][0], 1);
    EXPECT_EQ(g_rundisplay.ave_upper[1][0], 3.5);
    EXPECT_EQ(g_rundisplay.ave_lower[1][0], -20);
    EXPECT_EQ(g_rundisplay.ave_valid[1][1], 1);

    // Nor one of a channel A that is not measured.
    g_typedb.loaded.setup.group_enabled[1][0] = 0;
    compute_ave_results(g_typedb.loaded, 1, 1);
    EXPECT_EQ(g_rundisplay.ave_valid[1][0], 0);
    g_typedb.loaded.setup.group_enabled[1][0] = 1;

    // An average switched on without a frequency is not active.
    inc[5 + 2] = inc[5 + 3] = 0;
    EXPECT_TRUE(std::isnan(average_at_sen_frequencies(g_typedb.loaded, 1, 1, 1)));
    compute_ave_results(g_typedb.loaded, 1, 1);
    EXPECT_EQ(g_rundisplay.ave_valid[1][1], 0);
    EXPECT_EQ(g_rundisplay.ave_valid[1][0], 1);
}

TEST_F(LevelTests, BandAverageClassifiedLimitedAndLogged) {
    for (int i = 0; i < 10; ++i)
        g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(2000 + i);
    g_typedb.loaded.setup.FAVE_START[0][1] = 7;
    g_typedb.loaded.setup.FAVE_END[0][1] = 40;  // beyond the last point: 7..9 count
    EXPECT_EQ(compute_band_average_raw(g_typedb.loaded, 1, 0), 2008);
    g_typedb.loaded.setup.FAVE_REF[0][1] = 2008;
    set_all_tol(0, 1, -1);
    g_typedb.loaded.setup.tol[0][1][14] = 2047,
    g_typedb.loaded.setup.tol[0][1][22] = 2047;  // centre group exactly

    evaluate_band_average(g_typedb.loaded, 1, 0);
    EXPECT_EQ(g_rundisplay.fave_group_valid[1][0], 1);
    EXPECT_EQ(g_rundisplay.fave_group[0][1], 8);
    EXPECT_EQ(g_rundisplay.fave_limit_valid[1][0], 0);  // classified and logged without limits
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_FLOAT_EQ(g_log[0].level, static_cast<float>(db(2008)));
    EXPECT_EQ(g_log[0].group, 8);
    EXPECT_EQ(g_log[0].system, 1);

    // A unit in M7, whose window is open below: kept and logged as group 15.
    for (int i = 0; i < 10; ++i) g_typedb.loaded.curves.input_data[i] = 1000;
    g_typedb.loaded.setup.FAVE_REF[0][1] = 2500;
    set_all_tol(0, 1, -1);
    g_typedb.loaded.setup.tol[0][1][21] = 1996;  // TOL_22, M7 high
    evaluate_band_average(g_typedb.loaded, 1, 0);
    EXPECT_EQ(g_rundisplay.fave_group[0][1], 15);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[1].group, 15);
    g_log.pop_back();

    // Limits without a reference: the level and limits are kept, no log line.
    g_typedb.loaded.setup.FAVE_REF[0][1] = -1;
    g_typedb.loaded.setup.AVE_HIGH[0][1] = 0;
    g_typedb.loaded.setup.AVE_LOW[0][1] = -40;
    evaluate_band_average(g_typedb.loaded, 1, 0);
    EXPECT_EQ(g_rundisplay.fave_group_valid[1][0], 0);
    EXPECT_EQ(g_rundisplay.fave_limit_valid[1][0], 1);
    EXPECT_EQ(g_rundisplay.fave_lower[0][1], -40);
    EXPECT_EQ(g_log.size(), 1u);

    // A band of one point is that point's level.
    g_typedb.loaded.curves.input_data[5] = 2600;
    g_typedb.loaded.setup.FAVE_START[0][1] = g_typedb.loaded.setup.FAVE_END[0][1] = 5;
    g_rundisplay.fave_limit_valid[1][0] = 0;
    evaluate_band_average(g_typedb.loaded, 1, 0);
    EXPECT_EQ(g_rundisplay.fave_limit_valid[1][0], 1);
    EXPECT_FLOAT_EQ(g_rundisplay.fave_value[1][0], static_cast<float>(db(2600)));

    // Channel A not measured: nothing to show.
    g_typedb.loaded.setup.group_enabled[1][0] = 0;
    evaluate_band_average(g_typedb.loaded, 1, 0);
    EXPECT_EQ(g_rundisplay.fave_limit_valid[1][0], 0);
    g_typedb.loaded.setup.group_enabled[1][0] = 1;

    // A band the run does not judge (none, or one of no points): no result
    // at all.
    g_band_judged = false;
    g_rundisplay.fave_limit_valid[1][0] = g_rundisplay.fave_group_valid[1][0] = 1;
    evaluate_band_average(g_typedb.loaded, 1, 0);
    EXPECT_EQ(g_rundisplay.fave_limit_valid[1][0], 0);
    EXPECT_EQ(g_rundisplay.fave_group_valid[1][0], 0);
}

TEST_F(LevelTests, Texts) {
    struct Level {
        double level;
        const char* text;
    };
    for (Level c : {Level{12.345, "+12.35 db"}, Level{-0.5, "-0.50 db"}, Level{-0.004, "-0.00 db"},
                    Level{0, "+0.00 db"}, Level{-12.346, "-12.35 db"}, Level{3.0, "+3.00 db"}}) {
        EXPECT_EQ(format_level_text(c.level), c.text) << c.level;
    }
    EXPECT_STREQ(format_group_limit(2047), "0.00");
    EXPECT_STREQ(format_group_limit(2098), "1.00");
    EXPECT_STREQ(format_group_limit(1996), "-1.00");
    EXPECT_STREQ(format_group_limit(-1), "--.--");
}

TEST_F(LevelTests, ReferenceFFromTheResonancePoint) {
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    g_typedb.loaded.setup.RES_START[0][0] = 5;
    g_typedb.loaded.setup.RES_END[0][0] = 50;
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;
    g_typedb.loaded.setup.POINT[0] = 301;                    // 100 points a decade
    set_reference_f_from_cursor(g_typedb.loaded, 100, 250);  // 200 Hz, Q 2.5
    EXPECT_EQ(g_typedb.loaded.setup.F_VALUE[0][0], 1600);
    set_reference_f_from_cursor(g_typedb.loaded, 100, 0);
    EXPECT_EQ(g_typedb.loaded.setup.F_VALUE[0][0], 1);
    set_reference_f_from_cursor(g_typedb.loaded, 300,
                                1);  // 20 kHz at Q 0.01 stays at the member's top
    EXPECT_EQ(g_typedb.loaded.setup.F_VALUE[0][0], 32767);
    g_typedb.loaded.setup.RES_START[0][0] = 0;
    set_reference_f_from_cursor(g_typedb.loaded, 100, 250);
    EXPECT_EQ(g_typedb.loaded.setup.F_VALUE[0][0], 32767);  // window start not above 0: unchanged
}

}  // namespace
