#include "run/evaluate.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "run/run_entry.h"
#include "run/run_screen_source.h"
#include "run/run_state.h"
#include "run/slope_test.h"
#include "run/test_conditions.h"
#include "run/tests/run_fixture.h"
#include "rundisplay/level_tests.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"

namespace {

class Evaluate : public RunState {
  protected:
    // System 0, ten points 100 Hz .. 10 kHz; every limit block 1900..2100
    // and every measured curve at 2000.
    void SetUp() override {
        RunState::SetUp();
        g_typedb.loaded.setup.POINT[0] = 10;
        g_typedb.loaded.setup.START_FREQ[0] = 100;
        g_typedb.loaded.setup.END_FREQ[0] = 10000;
        for (int i = 0; i < 10; ++i)
            freqs_[0][i] = static_cast<float>(100 * std::pow(10.0, i * 2.0 / 9));
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i)
            g_typedb.loaded.curves.upper_limit_x[i] = 2100,
            g_typedb.loaded.curves.lower_limit_x[i] = 1900;
        for (int i = 0; i < GROUP_COUNT * INPUT_BLOCK; ++i)
            g_typedb.loaded.curves.input_data[i] = 2000;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        g_typedb.loaded.setup.channel_gain[0][0] = 8;
        std::memset(run_state.step_slope_done, 0, sizeof run_state.step_slope_done);
        clear_test_flags();
    }
    static std::int16_t& at(int group, int i) {
        return g_typedb.loaded.curves.input_data[group * INPUT_BLOCK + i];
    }
};

TEST_F(Evaluate, ChannelsEqualToALimitPass) {
    for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
    struct Case {
        int group, value, mask;
    };
    const Case cases[] = {
        {0, 2100, 0}, {0, 1900, 0}, {0, 2101, 0x1}, {1, 1899, 0x2}, {2, 2101, 0x4}, {3, 1899, 0x8},
    };
    for (const Case& c : cases) {
        at(c.group, 4) = static_cast<std::int16_t>(c.value);
        EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), c.mask) << c.group << " " << c.value;
        at(c.group, 4) = 2000;
    }
    g_typedb.loaded.setup.group_enabled[0][1] = 0;  // a channel that is off is not judged
    at(1, 4) = 4000;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0);
}

TEST_F(Evaluate, NoiseStates) {
    g_typedb.loaded.setup.N_ON[0][0] = 1;
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_IN[0][0] = 0;
    struct Case {
        int noise_point, a_point, thd_point, state;
    };
    const Case cases[] = {
        {3, -1, -1, 1},  // noise alone
        {3, 3, -1, 2},   // with a failing channel point there
        {3, 4, -1, 1},   // a failing point elsewhere
        {2, 2, -1, 1},   // point 2: a channel does not raise it
        {2, -1, 2, 2},   // but THD does
        {-1, 3, -1, 0},
    };
    for (const Case& c : cases) {
        if (c.noise_point >= 0) at(GROUP_NOISE, c.noise_point) = 2200;
        if (c.a_point >= 0) at(0, c.a_point) = 2200;
        if (c.thd_point >= 0) at(GROUP_THD, c.thd_point) = 2200;
        compare_limit_curves(g_typedb.loaded, 0, 0);
        EXPECT_EQ(run_state.test_fail_flags[27], c.state)
            << c.noise_point << c.a_point << c.thd_point;
        EXPECT_EQ(g_graph.noise_panel_hidden, c.state > 0 ? 0 : 1);
        for (int i = 0; i < 10; ++i) at(GROUP_NOISE, i) = at(0, i) = at(GROUP_THD, i) = 2000;
    }
}

TEST_F(Evaluate, SecondBandAcceptedOnlyInsideTheFirst) {
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    const int b2 = limit_band2_offset(0);
    // The 2nd band is narrower at point 3 and wider at point 6.
    g_typedb.loaded.curves.upper_limit_x[b2 + 3] = 2050;
    g_typedb.loaded.curves.upper_limit_x[b2 + 6] = 2200;
    at(0, 3) = 2060;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0x20);
    EXPECT_EQ(run_state.band2_accepted, 1);
    EXPECT_EQ(run_state.band3_accepted, 1);
    at(0, 6) = 2250;  // outside both bands where the 2nd is wider
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0),
              0x61);  // the 3rd band is the first's there
    EXPECT_EQ(run_state.band2_accepted, 0);
    EXPECT_EQ(run_state.band3_accepted, 1);
}

TEST_F(Evaluate, ExtraCurvesInTheirWindows) {
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    freqs_[0][0] = 19.9f, freqs_[0][1] = 20.0f, freqs_[0][2] = 1000.0f, freqs_[0][3] = 1000.5f;
    g_typedb.loaded.setup.H_ON[0][0] = 1;
    struct Case {
        int point, mask;
    };
    for (Case c : {Case{0, 0}, Case{1, 0x1000}, Case{2, 0x1000}, Case{3, 0}}) {
        at(GROUP_HI2, c.point) = 2101;
        EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), c.mask) << "Hi-2 point " << c.point;
        at(GROUP_HI2, c.point) = 2000;
    }
    g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.B_STARTPT[0][0] = 2, g_typedb.loaded.setup.B_ENDPT[0][0] = 5;
    at(GROUP_BL, 6) = 0;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0);
    at(GROUP_BL, 5) = 0;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0x400);
    // THD is judged where it is recorded: on its source channel.
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_IN[0][0] = 3;
    at(GROUP_THD, 0) = 0;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0x400);
    g_typedb.loaded.setup.group_enabled[0][3] = 1;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0x600);
}

TEST_F(Evaluate, SlopeJudgedOnlyWhenMeasured) {
    for (int i = 0; i < 10; ++i) at(0, i) = static_cast<std::int16_t>(2000 + 51 * i);
    for (int i = 0; i < 10; ++i) g_typedb.loaded.curves.upper_limit_x[i] = 4095;
    g_typedb.loaded.setup.SLP_START[0][0] = 100, g_typedb.loaded.setup.SLP_END[0][0] = 10000;
    g_typedb.loaded.setup.SLP_HZPTS[0][0] = 1;
    g_typedb.loaded.setup.SLP_UPPER[0][0] = 0.5,
    g_typedb.loaded.setup.SLP_LOWER[0][0] = -0.5;  // about 1 dB a point
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0x800);
    EXPECT_EQ(run_state.step_slope_done[0], 1);
    g_typedb.loaded.setup.SLP_END[0][0] = 100;  // no span: not active, not a pass either
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0);
    EXPECT_EQ(run_state.step_slope_done[0], 0);
    EXPECT_FALSE(slope_judged(g_typedb.loaded, 0, 0));
    // A span whose start lies above its end is no span either: the slope is
    // neither judged nor counted, as a span the run display shows none of.
    g_typedb.loaded.setup.SLP_START[0][0] = 10000, g_typedb.loaded.setup.SLP_END[0][0] = 100;
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0), 0);
    EXPECT_FALSE(slope_judged(g_typedb.loaded, 0, 0));
    count_step_tests(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.step_tests_done[0][28], 0);
    g_typedb.loaded.setup.lin_log[0][0] = 1;  // linear channel A: not judged, kept as it was
    run_state.step_slope_done[0] = 1;
    compare_limit_curves(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.step_slope_done[0], 1);
    count_step_tests(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.step_tests_done[0][28], 0);
}

// A level test with its limits set whose band or span holds nothing to judge
// on the sweep judges no unit: the change log is to name each, once; one
// without limits, or one that judges, is not named.
TEST_F(Evaluate, LevelTestsThatJudgeNothingAreNamedOnce) {
    auto& t = g_typedb.loaded.setup;
    std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER");
    t.FAVE_START[0][0] = 12, t.FAVE_END[0][0] = 20;   // past the ten points
    t.SLP_START[0][0] = 5000, t.SLP_END[0][0] = 200;  // ends the wrong way round
    auto lines = [] {
        std::vector<std::string> out;
        for (const auto& l : g_app.repairs_waiting) out.push_back(l.text);
        return out;
    };
    name_level_tests_judging_nothing(g_typedb.loaded, 0, 0);
    EXPECT_TRUE(lines().empty());

    t.AVE_HIGH[0][0] = -30, t.AVE_LOW[0][0] = -50;
    t.SLP_UPPER[0][0] = 1, t.SLP_LOWER[0][0] = -1;
    name_level_tests_judging_nothing(g_typedb.loaded, 0, 0);
    name_level_tests_judging_nothing(g_typedb.loaded, 0, 0);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_NE(lines()[0].find("SPEAKER"), std::string::npos) << lines()[0];
    EXPECT_NE(lines()[0].find("FAVE_START 12..20 holds no point"), std::string::npos) << lines()[0];
    EXPECT_NE(lines()[1].find("SLP_START 5000..200 Hz holds no slope"), std::string::npos)
        << lines()[1];

    // A band and a span that judge, and channel A not measured: nothing more.
    g_app.repairs_waiting.clear();
    t.FAVE_START[0][0] = 9, t.SLP_START[0][0] = 100, t.SLP_END[0][0] = 10000;
    name_level_tests_judging_nothing(g_typedb.loaded, 0, 0);
    t.FAVE_START[0][0] = 12, t.SLP_START[0][0] = 5000, t.SLP_END[0][0] = 200;
    t.group_enabled[0][0] = 0;
    name_level_tests_judging_nothing(g_typedb.loaded, 0, 0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(Evaluate, ValueVerdicts) {
    // Channel C off: every resonance verdict is '*'.
    g_typedb.loaded.setup.RES_START[0][0] = 1, g_typedb.loaded.setup.RES_END[0][0] = 8;
    g_typedb.loaded.setup.R_START[0][0] = 1, g_typedb.loaded.setup.R_END[0][0] = 8;
    g_typedb.loaded.setup.Q_HIGH[0][0] = 500, g_typedb.loaded.setup.Q_LOW[0][0] = 100;
    g_typedb.loaded.setup.F_HIGH[0][0] = 5000, g_typedb.loaded.setup.F_LOW[0][0] = 100;
    g_typedb.loaded.setup.QR_HIGH[0][0] = 20, g_typedb.loaded.setup.QR_LOW[0][0] = 5;
    g_typedb.loaded.setup.R_HIGH[0][0] = 100000, g_typedb.loaded.setup.R_LOW[0][0] = 10;
    run_state.q_x100 = 250;
    run_state.res_point = 3;
    run_state.res_level = 1638;  // about 10 ohm
    run_state.r2_point = 3;
    const char off[] = {q_verdict(g_typedb.loaded, 0, 0), f_verdict(g_typedb.loaded, 0, 0),
                        qr_verdict(g_typedb.loaded, 0, 0), r_verdict(g_typedb.loaded, 0, 0)};
    EXPECT_EQ(std::string(off, 4), "****");
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    EXPECT_EQ(q_verdict(g_typedb.loaded, 0, 0), '0');
    run_state.q_x100 = 500;  // on the limit
    EXPECT_EQ(q_verdict(g_typedb.loaded, 0, 0), '0');
    run_state.q_x100 = 501;
    EXPECT_EQ(q_verdict(g_typedb.loaded, 0, 0), '1');
    // F = f0 x 1000 / (Q x 100): 464.2 Hz at Q 2.5 gives 1856, inside 100..5000.
    run_state.q_x100 = 250;
    EXPECT_EQ(f_verdict(g_typedb.loaded, 0, 0), '0');
    g_typedb.loaded.setup.F_LOW[0][0] = 5000;
    EXPECT_EQ(f_verdict(g_typedb.loaded, 0, 0), '*');
    EXPECT_EQ(qr_verdict(g_typedb.loaded, 0, 0), '0');
    EXPECT_EQ(r_verdict(g_typedb.loaded, 0, 0), '0');
    g_typedb.loaded.setup.R_END[0][0] = 0;
    EXPECT_EQ(r_verdict(g_typedb.loaded, 0, 0), '*');

    // Sen: the point at or below the frequency; values on a limit pass.
    g_typedb.loaded.setup.sen_ok[0][0][0] = 1;
    g_typedb.loaded.setup.sen_freq[0][0][0] = 50;  // below the sweep: point 0
    at(0, 0) = 3584;                               // -10 dBV
    g_typedb.loaded.setup.sen_upper[0][0][0] = -10, g_typedb.loaded.setup.sen_lower[0][0][0] = -12;
    EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '0');
    g_typedb.loaded.setup.sen_freq[0][0][0] = freqs_[0][1] - 1.0;  // between 0 and 1: point 0
    EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '0');
    at(0, 0) = 3585;
    EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '1');
    g_typedb.loaded.setup.sen_ok[0][0][0] = 0;
    EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '*');

    // F-Ave with one zero limit judges against it; an average of nothing is off.
    g_typedb.loaded.setup.FAVE_START[0][0] = 0, g_typedb.loaded.setup.FAVE_END[0][0] = 9;
    g_typedb.loaded.setup.AVE_HIGH[0][0] = 0, g_typedb.loaded.setup.AVE_LOW[0][0] = -100;
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '0')
        << compute_band_average_raw(g_typedb.loaded, 0, 0);  // -37.85 dBV
    g_typedb.loaded.setup.AVE_LOW[0][0] = -37;
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '1');
    g_typedb.loaded.setup.FAVE_START[0][0] = 10,
    g_typedb.loaded.setup.FAVE_END[0][0] = 20;  // beyond the points
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '*');
}

TEST_F(Evaluate, SensitivityFitMovesTheChannelAFailure) {
    g_typedb.loaded.setup.FREQ_MOVE[0][0] = 1;
    struct Case {
        int low_point;  // -1: only point 5 lies above (a shift fits)
        int sen_freq;   // 100 Hz: point 0; 1300 Hz: point 5
        int mask, flag1, flag3;
    };
    const Case cases[] = {
        {-1, 100, 0x00, 0, 0},   // fits, sensitivity point inside: no failure
        {-1, 1300, 0x10, 0, 1},  // fits, but the point was outside: Sen
        {6, 100, 0x01, 1, 0},    // no fit, point inside: channel A stays
        {6, 1300, 0x11, 1, 1},   // no fit, point outside: both
    };
    for (const Case& c : cases) {
        for (int i = 0; i < GROUP_COUNT * INPUT_BLOCK; ++i)
            g_typedb.loaded.curves.input_data[i] = 2000;
        at(0, 5) = 2150;
        if (c.low_point >= 0) at(0, c.low_point) = 1850;
        g_typedb.loaded.setup.SEN_FREQ[0][0] = c.sen_freq;
        UnitRecord rec;
        EXPECT_EQ(evaluate_unit(g_typedb.loaded, rec, 0), c.flag3)
            << c.low_point << " " << c.sen_freq;
        EXPECT_EQ(rec.fail_mask, c.mask) << c.low_point << " " << c.sen_freq;
        EXPECT_EQ(run_state.test_fail_flags[1], c.flag1) << c.low_point << " " << c.sen_freq;
        EXPECT_EQ(rec.loud_char, '*');
        EXPECT_STREQ(rec.loud_value_text, "*");
    }
}

TEST_F(Evaluate, RWindowFailsTheMaskWhileFlag31FollowsRChar) {
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    g_typedb.loaded.setup.R_START[0][0] = 6, g_typedb.loaded.setup.R_END[0][0] = 8;
    // The voltage over the sense resistance dips at point 2: the impedance peaks.
    g_settings.output_cal[0] = 1.0;
    g_typedb.loaded.setup.channel_gain[0][2] = 8;
    for (int i = 0; i < 10; ++i) at(GROUP_C, i) = static_cast<std::int16_t>(i == 2 ? 3000 : 3500);
    for (int i = 0; i < 10; ++i)
        g_typedb.loaded.curves.upper_limit_x[1000 + i] = 4095,
                                                    g_typedb.loaded.curves.lower_limit_x[1000 + i] =
                                                        0;
    UnitRecord rec;
    evaluate_unit(g_typedb.loaded, rec, 0);
    EXPECT_EQ(run_state.r2_point, 2);
    EXPECT_TRUE(rec.fail_mask & FAIL_R) << rec.fail_mask;
    EXPECT_EQ(rec.r_char, '*');  // no R limits
    EXPECT_EQ(run_state.test_fail_flags[31], 0);
}

// A test reads a channel: where that channel is not measured it judges
// nothing, the resonance window on channel C and the level tests on channel
// A alike.
TEST_F(Evaluate, TestsOfAChannelNotMeasuredAreNotJudged) {
    auto& t = g_typedb.loaded.setup;
    // The impedance peaks at point 2, the start of the resonance window.
    g_settings.output_cal[0] = 1.0;
    t.channel_gain[0][2] = 8;
    t.RES_START[0][0] = 2, t.RES_END[0][0] = 8;
    // Channel A at -40.94 dBV, below every level limit.
    t.sen_ok[0][0][0] = t.sen_ok[0][0][5] = 1;
    t.sen_freq[0][0][0] = 50;
    t.ave_include[0][0][0] = 1;
    t.sen_upper[0][0][0] = t.sen_upper[0][0][5] = -30;
    t.sen_lower[0][0][0] = t.sen_lower[0][0][5] = -35;
    t.FAVE_START[0][0] = 0, t.FAVE_END[0][0] = 9;
    t.AVE_HIGH[0][0] = -30, t.AVE_LOW[0][0] = -35;
    struct Case {
        bool a, c;
        std::int16_t resonance;
        char levels;
    };
    for (Case m : {Case{true, true, 1, '1'}, Case{false, false, 0, '*'}}) {
        for (int i = 0; i < GROUP_COUNT * INPUT_BLOCK; ++i)
            g_typedb.loaded.curves.input_data[i] = 2000;
        for (int i = 0; i < 10; ++i)
            at(GROUP_C, i) = static_cast<std::int16_t>(i == 2 ? 3000 : 3500);
        t.group_enabled[0][0] = m.a, t.group_enabled[0][2] = m.c;
        UnitRecord rec;
        evaluate_unit(g_typedb.loaded, rec, 0);
        EXPECT_EQ(run_state.res_point, 2);
        EXPECT_EQ(rec.resonance_verdict, m.resonance) << m.c;
        EXPECT_EQ(run_state.test_fail_flags[7], m.resonance) << m.c;
        const char levels[] = {rec.sen_char[0], rec.ave_char[0], rec.fave_char};
        EXPECT_EQ(std::string(levels, 3), std::string(3, m.levels)) << m.a;
        EXPECT_EQ(run_state.test_fail_flags[15], m.levels == '1' ? 1 : 0) << m.a;
    }
}

// A band of one point (FAVE_START = FAVE_END) is judged on that point.
TEST_F(Evaluate, OnePointBandIsJudged) {
    auto& t = g_typedb.loaded.setup;
    at(0, 3) = 3000;  // -21.41 dBV; the other points -40.94 dBV
    t.FAVE_START[0][0] = t.FAVE_END[0][0] = 3;
    t.AVE_HIGH[0][0] = -30, t.AVE_LOW[0][0] = -50;
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '1');
    t.AVE_HIGH[0][0] = -20;
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '0');
    t.AVE_LOW[0][0] = -21;
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '1');
    // No band, or a band of no point of the ten: not judged.
    struct Band {
        int start, end;
    };
    for (Band b : {Band{4, 3}, Band{-1, 9}, Band{12, 40}}) {
        t.FAVE_START[0][0] = static_cast<std::int16_t>(b.start);
        t.FAVE_END[0][0] = static_cast<std::int16_t>(b.end);
        EXPECT_FALSE(band_average_defined(g_typedb.loaded, 0, 0)) << b.start << ".." << b.end;
        EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '*') << b.start << ".." << b.end;
    }
    t.FAVE_START[0][0] = 9, t.FAVE_END[0][0] = 40;  // beyond the last point: 9 counts
    EXPECT_TRUE(band_average_defined(g_typedb.loaded, 0, 0));
}

// The R column counts wherever the R frequency limits judge the unit, also
// with the window's ends the wrong way round or the limits so, and the Run
// window shows the R row by the same rule, so that a reject by them is seen.
TEST_F(Evaluate, RColumnCountsWhereTheRFrequencyLimitsJudge) {
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][2] = 1;
    struct Case {
        int start, end, high, low, counted;
    };
    for (Case c : {Case{1, 8, 900, 0, 1}, Case{1, 8, 0, 0, 0}, Case{1, 8, 100, 500, 1},
                   Case{8, 1, 900, 100, 1}, Case{8, 1, 900, 0, 0}, Case{-1, 8, 900, 100, 0},
                   Case{1, 0, 900, 100, 0}}) {
        t.R_START[0][0] = static_cast<std::int16_t>(c.start);
        t.R_END[0][0] = static_cast<std::int16_t>(c.end);
        t.R_HIGH[0][0] = c.high, t.R_LOW[0][0] = c.low;
        clear_step_test_arrays();
        count_step_tests(g_typedb.loaded, 0, 0);
        EXPECT_EQ(run_state.step_tests_done[0][30], c.counted)
            << c.start << ".." << c.end << " " << c.low << ".." << c.high;
        EXPECT_EQ(current_run_screen_state(g_typedb.loaded).r_test_judged[0], c.counted == 1)
            << c.start << ".." << c.end << " " << c.low << ".." << c.high;
    }
}

TEST_F(Evaluate, StepCountsAndFlags) {
    clear_step_test_arrays();
    run_state.test_fail_flags[5] = 1;
    add_step_fail_counts(0);
    add_step_fail_counts(0);
    EXPECT_EQ(run_state.step_fail_flags[0][5], 1);  // step 0 copies
    add_step_fail_counts(2);
    add_step_fail_counts(2);
    EXPECT_EQ(run_state.step_fail_flags[2][5], 2);  // later steps add a repeat
    g_typedb.loaded.setup.PULS_ON[3][0] = 1;
    count_step_tests(g_typedb.loaded, 0, 7);  // above 3 counts as 3
    EXPECT_EQ(run_state.step_tests_done[3][0], 1);
    EXPECT_EQ(run_state.step_tests_done[3][1], 1);
    EXPECT_EQ(run_state.step_tests_done[3][4], 0);
    clear_step_test_arrays();
    EXPECT_EQ(run_state.step_tests_done[3][0], 0);
    EXPECT_EQ(run_state.step_fail_flags[2][5], 0);
}

}  // namespace
