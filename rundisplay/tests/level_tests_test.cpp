#include "rundisplay/level_tests.h"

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

class LevelTests : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        g_point_frequency_table = g_freqs;
        g_log.clear();
        g_level_test_links.write_ave_log_line = [](float l, int g, int s) {
            g_log.push_back({l, g, s});
        };
        // Ten points at 100 .. 1000 Hz; channel A in dBV with 0 dB at the top.
        g_setup.POINT[1] = 10;
        for (int i = 0; i < 10; ++i) g_freqs[1][i] = 100.0f * (i + 1);
        g_setup.channel_gain[1][0] = 8;
        for (int k = 0; k < CHAIN_STEPS; ++k) clear_level_results(1);
    }
    void TearDown() override {
        g_level_test_links = LevelTestLinks{};
        g_point_frequency_table = kZero;
        TypeDbState::TearDown();
    }
    static double db(int code) { return code / 51.2 - 80.0; }
    static void set_all_tol(int k, int s, int v) {
        for (auto& t : g_setup.tol[k][s]) t = static_cast<std::int16_t>(v);
    }
};

TEST_F(LevelTests, GroupWindowsInTheirOrder) {
    const int ref = 2500;
    set_all_tol(2, 1, -1);
    // P1: 2047 + [-10, +10]; P2 and P3 overlap on 2047 + [20, 30].
    auto& t = g_setup.tol[2][1];
    t[0] = 2057, t[7] = 2037;    // P1 high, low
    t[1] = 2077, t[8] = 2067;    // P2
    t[2] = 2097, t[9] = 2057;    // P3, reaching into P2 and down to P1's top
    t[14] = 1900, t[22] = 1800;  // centre group " 0"
    t[15] = 1700, t[23] = -1;    // M1 with its low bound unset
    t[16] = -1, t[24] = 1000;    // M2 with its high bound unset
    struct Case {
        int value, group;
    };
    const Case cases[] = {
        {ref - 10, 1},
        {ref + 10, 1},
        {ref + 11, 3},  // on both edges of P1; P3's lower part
        {ref + 20, 2},
        {ref + 30, 2},
        {ref + 31, 3},  // the overlap goes to P2
        {ref - 147, 8},
        {ref - 247, 8},
        {ref - 248, 0},  // centre group edges
        // M1 (low unset) and M2 (high unset) hold nothing on their open side
        {ref - 347, 0},
        {ref - 2048, 0},
        {ref - 1047, 0},
        {ref - 1500, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_group(1, ref, c.value, 2), c.group) << "value " << c.value - ref;
    // Whichever bound is set, a group with one bound holds no value at all.
    for (const int high : {-1, 2100}) {
        set_all_tol(2, 1, -1);
        t[15] = static_cast<std::int16_t>(high);
        t[23] = static_cast<std::int16_t>(high < 0 ? 2000 : -1);
        for (int v : {0, ref - 2048, ref - 47, ref, ref + 53, 4095})
            EXPECT_EQ(classify_group(1, ref, v, 2), 0) << high << " " << v - ref;
    }
    EXPECT_STREQ(group_name(10), "M2");
    EXPECT_STREQ(group_name(8), " 0");
    EXPECT_STREQ(group_name(0), "??");
}

TEST_F(LevelTests, AveragesTakeTheNearestPointAndMeanTheLevels) {
    for (int i = 0; i < 10; ++i) input_data[i] = static_cast<std::int16_t>(3000 + 100 * i);
    auto& inc = g_setup.ave_include[1][1];
    auto& f = g_setup.sen_freq[1][1];
    f[0] = 50;                    // below the sweep: point 0
    f[1] = 250;                   // on the mid-point of 200 and 300 Hz: point 2
    f[2] = 249;                   // just below it: point 1
    f[3] = 5000;                  // above the sweep: the last point
    inc[0] = inc[1] = 1;          // Ave-1: points 0 and 2
    inc[5 + 2] = inc[5 + 3] = 1;  // Ave-2: points 1 and 9
    EXPECT_NEAR(average_at_sen_frequencies(1, 0, 1), (db(3000) + db(3200)) / 2, 1e-9);
    EXPECT_NEAR(average_at_sen_frequencies(1, 1, 1), (db(3100) + db(3900)) / 2, 1e-9);

    g_setup.sen_ok[1][1][5] = g_setup.sen_ok[1][1][6] = 1;
    g_setup.sen_upper[1][1][5] = 3.5;
    g_setup.sen_lower[1][1][5] = -20;
    compute_ave_results(1, 1);
    EXPECT_EQ(g_ave_valid[1][0], 1);
    EXPECT_EQ(g_ave_upper[1][0], 3.5);
    EXPECT_EQ(g_ave_lower[1][0], -20);
    EXPECT_EQ(g_ave_valid[1][1], 1);

    // An average switched on without a frequency is not active.
    inc[5 + 2] = inc[5 + 3] = 0;
    EXPECT_TRUE(std::isnan(average_at_sen_frequencies(1, 1, 1)));
    compute_ave_results(1, 1);
    EXPECT_EQ(g_ave_valid[1][1], 0);
    EXPECT_EQ(g_ave_valid[1][0], 1);
}

TEST_F(LevelTests, BandAverageClassifiedLimitedAndLogged) {
    for (int i = 0; i < 10; ++i) input_data[i] = static_cast<std::int16_t>(2000 + i);
    g_setup.FAVE_START[0][1] = 7;
    g_setup.FAVE_END[0][1] = 40;  // beyond the last point: 7..9 count
    EXPECT_EQ(compute_band_average_raw(1, 0), 2008);
    g_setup.FAVE_REF[0][1] = 2008;
    set_all_tol(0, 1, -1);
    g_setup.tol[0][1][14] = 2047, g_setup.tol[0][1][22] = 2047;  // centre group exactly

    evaluate_band_average(1, 0);
    EXPECT_EQ(g_fave_group_valid[1][0], 1);
    EXPECT_EQ(g_fave_group[0][1], 8);
    EXPECT_EQ(g_fave_limit_valid[1][0], 0);  // classified and logged without limits
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_FLOAT_EQ(g_log[0].level, static_cast<float>(db(2008)));
    EXPECT_EQ(g_log[0].group, 8);
    EXPECT_EQ(g_log[0].system, 1);

    // Limits without a reference: the level and limits are kept, no log line.
    g_setup.FAVE_REF[0][1] = -1;
    g_setup.AVE_HIGH[0][1] = 0;
    g_setup.AVE_LOW[0][1] = -40;
    evaluate_band_average(1, 0);
    EXPECT_EQ(g_fave_group_valid[1][0], 0);
    EXPECT_EQ(g_fave_limit_valid[1][0], 1);
    EXPECT_EQ(g_fave_lower[0][1], -40);
    EXPECT_EQ(g_log.size(), 1u);

    // No band, or a band of no points: no result at all.
    struct Band {
        int start, end;
    };
    for (Band b : {Band{5, 5}, Band{-1, 9}, Band{12, 40}}) {
        g_fave_limit_valid[1][0] = g_fave_group_valid[1][0] = 1;
        g_setup.FAVE_START[0][1] = static_cast<std::int16_t>(b.start);
        g_setup.FAVE_END[0][1] = static_cast<std::int16_t>(b.end);
        evaluate_band_average(1, 0);
        EXPECT_EQ(g_fave_limit_valid[1][0], 0) << b.start << ".." << b.end;
        EXPECT_EQ(g_fave_group_valid[1][0], 0) << b.start << ".." << b.end;
    }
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
    g_setup.group_enabled[0][2] = 1;
    g_setup.RES_START[0][0] = 5;
    g_setup.RES_END[0][0] = 50;
    g_setup.START_FREQ[0] = 20;
    g_setup.END_FREQ[0] = 20000;
    g_setup.POINT[0] = 301;                 // 100 points a decade
    set_reference_f_from_cursor(100, 250);  // 200 Hz, Q 2.5
    EXPECT_EQ(g_setup.F_VALUE[0][0], 1600);
    set_reference_f_from_cursor(100, 0);
    EXPECT_EQ(g_setup.F_VALUE[0][0], 1);
    set_reference_f_from_cursor(300, 1);  // 20 kHz at Q 0.01 stays at the member's top
    EXPECT_EQ(g_setup.F_VALUE[0][0], 32767);
    g_setup.RES_START[0][0] = 0;
    set_reference_f_from_cursor(100, 250);
    EXPECT_EQ(g_setup.F_VALUE[0][0], 32767);  // window start not above 0: unchanged
}

}  // namespace
