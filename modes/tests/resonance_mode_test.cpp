// The Resonance window's rules: its marks and what they enable, the value
// texts with the measured-Re rule, Rq on either scale of channel C, and, on
// units measured on the simulated station, the resonance and Re it reads
// and verdicts equal to the run's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "curves/frequencies.h"
#include "engine/instrument_outputs.h"
#include "modes/modes_state.h"
#include "modes/reference.h"
#include "modes/resonance_mode.h"
#include "run/evaluate.h"
#include "run/links.h"
#include "run/resonance.h"
#include "run/tests/run_links_fixture.h"
#include "run/tests/station_fixture.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"

namespace {

auto& rm = modes_state.resonance_mode;
auto& t = g_typedb.loaded.setup;

// Drives the rules without a station, on a made impedance curve of 200 points, with all four marks
// at -1, which means not set.
class ResonanceRules : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        install_quiet_run_links();
        alloc_curve_buffers();
        t.START_FREQ[0] = 20, t.END_FREQ[0] = 20000, t.POINT[0] = 200;
        t.group_enabled[0][2] = 1;
        // An impedance peak at point 60.
        std::int16_t* c = g_typedb.loaded.curves.input_data + GROUP_C * INPUT_BLOCK;
        // A bell on a floor of 2000: 3500 at point 60, 2909 at 55 and 65, and exactly 2000 from
        // 100 on. Windows around 60 hold a clear peak, while the window 100 to 150 is flat.
        for (int i = 0; i < 200; ++i)
            c[i] = static_cast<std::int16_t>(2000 + 1500 * std::exp(-(i - 60) * (i - 60) / 50.0));
        t.RES_START[0][0] = t.RES_END[0][0] = t.R_START[0][0] = t.R_END[0][0] = -1;
    }
    void TearDown() override {
        install_quiet_run_links();
        TypeDbState::TearDown();
    }
};

TEST_F(ResonanceRules, ALowLimitAtOrPastTheHighOneEmptiesTheWindow) {
    resonance_low_limit(g_typedb.loaded, 40);
    resonance_high_limit(g_typedb.loaded, 80);
    EXPECT_EQ(rm.f_on + rm.q_on + rm.qr_on + rm.ebp_on, 4);
    EXPECT_NE(t.F_VALUE[0][0], 0);
    EXPECT_STREQ(rm.f_text + std::strlen(rm.f_text) - 2, "Hz");

    // A low limit on the high one is not refused as a high limit on the low one would be. It takes
    // the window away instead: F_VALUE and the four commands drop to 0, while Reset stays on.
    resonance_low_limit(g_typedb.loaded, 80);
    EXPECT_EQ(rm.f_on + rm.q_on + rm.qr_on + rm.ebp_on, 0);
    EXPECT_EQ(t.F_VALUE[0][0], 0);
    EXPECT_EQ(rm.reset_on, 1);
}

TEST_F(ResonanceRules, AHighLimitNeedsToLieRightOfTheLowOne) {
    resonance_high_limit(g_typedb.loaded, 70);  // no low limit: always taken
    EXPECT_EQ(t.RES_END[0][0], 70);
    EXPECT_EQ(rm.f_on, 0);
    EXPECT_EQ(rm.reset_on, 1);
    resonance_low_limit(g_typedb.loaded, 50);
    EXPECT_EQ(rm.f_on, 1);
    // Equal to the low mark at 50, then left of it: both are refused, so 70 stays and the commands
    // keep their state.
    resonance_high_limit(g_typedb.loaded, 50);
    resonance_high_limit(g_typedb.loaded, 30);
    EXPECT_EQ(t.RES_END[0][0], 70);
    EXPECT_EQ(rm.f_on, 1);
}

TEST_F(ResonanceRules, OpeningFollowsTheMarks) {
    struct Case {
        int res_start, res_end, r_start, r_end, cursor;
        int reset_on, f_on, reset2_on, r_on;
    } cases[] = {
        {-1, -1, -1, -1, 17, 0, 0, 0, 0}, {-1, 90, -1, -1, 90, 1, 0, 0, 0},
        {40, 90, -1, -1, 40, 1, 1, 0, 0}, {40, 90, 100, 150, 100, 1, 1, 1, 1},
        {0, 90, -1, 5, 5, 1, 1, 1, 0},
    };
    // The cursor goes to the first set mark in the order R_START, R_END, RES_START, RES_END, else
    // to the 17 passed in. Row four picks 100 over 150, 40 and 90. The last row picks 5, and its
    // RES_START of 0 still counts as set, since f_on comes on.
    for (const Case& c : cases) {
        t.RES_START[0][0] = static_cast<std::int16_t>(c.res_start);
        t.RES_END[0][0] = static_cast<std::int16_t>(c.res_end);
        t.R_START[0][0] = static_cast<std::int16_t>(c.r_start);
        t.R_END[0][0] = static_cast<std::int16_t>(c.r_end);
        rm.fast_cursor = 1;
        EXPECT_EQ(open_resonance_mode(g_typedb.loaded, 17), c.cursor)
            << c.res_start << " " << c.res_end;
        EXPECT_EQ(rm.reset_on, c.reset_on) << c.res_start << " " << c.res_end;
        EXPECT_EQ(rm.f_on, c.f_on);
        EXPECT_EQ(rm.q_on, c.f_on);
        EXPECT_EQ(rm.reset2_on, c.reset2_on);
        EXPECT_EQ(rm.r_on, c.r_on);
        EXPECT_EQ(rm.fast_cursor, 0);
    }
}

TEST_F(ResonanceRules, ResetsKeepTheLimitsOfTheOtherTests) {
    resonance_low_limit(g_typedb.loaded, 40);
    resonance_high_limit(g_typedb.loaded, 80);
    // The limits get nonzero values so that what each reset clears stands out. The resonance reset
    // takes its marks, F_VALUE and the Q limits; the F, EBP and QR limits checked below survive.
    t.Q_HIGH[0][0] = 500, t.Q_LOW[0][0] = 100, t.F_HIGH[0][0] = 300, t.F_LOW[0][0] = 100;
    t.EBP_HIGH[0][0] = 9000, t.EBP_LOW[0][0] = 10, t.QR_HIGH[0][0] = 40, t.QR_LOW[0][0] = 2;
    t.R_HIGH[0][0] = 5000, t.R_LOW[0][0] = 100, t.R_MODE[0][0] = 1;
    resonance_reset_limits(g_typedb.loaded);
    EXPECT_EQ(t.RES_START[0][0], -1);
    EXPECT_EQ(t.RES_END[0][0], -1);
    EXPECT_EQ(t.Q_HIGH[0][0], 0);
    EXPECT_EQ(t.Q_LOW[0][0], 0);
    EXPECT_EQ(t.F_VALUE[0][0], 0);
    EXPECT_EQ(rm.reset_on + rm.f_on + rm.q_on + rm.qr_on + rm.ebp_on, 0);
    EXPECT_EQ(t.F_HIGH[0][0], 300);
    EXPECT_EQ(t.EBP_HIGH[0][0], 9000);
    EXPECT_EQ(t.QR_HIGH[0][0], 40);

    r_low_limit(g_typedb.loaded, 100);
    r_high_limit(g_typedb.loaded, 150);
    EXPECT_EQ(rm.r_on, 1);
    r_reset_limits(g_typedb.loaded);
    EXPECT_EQ(t.R_START[0][0], -1);
    EXPECT_EQ(rm.r_on + rm.reset2_on, 0);
    EXPECT_EQ(t.R_HIGH[0][0], 5000);
    EXPECT_EQ(t.R_MODE[0][0], 1);
}

TEST_F(ResonanceRules, AnRPointOnTheWindowEdgeHasNoFrequency) {
    // The highest point of 100..150 is its left edge: not strictly inside.
    r_low_limit(g_typedb.loaded, 100);
    r_high_limit(g_typedb.loaded, 150);
    EXPECT_STREQ(rm.r_text, "*");
    r_low_limit(g_typedb.loaded, 40);
    r_high_limit(g_typedb.loaded, 90);
    const std::string text = rm.r_text;
    EXPECT_EQ(text.substr(text.size() - 2), "Hz");
    EXPECT_EQ(resonance_verdicts(g_typedb.loaded).r, '*');  // no R limits
}

TEST_F(ResonanceRules, QAndEbpWaitForAMeasuredReOnEveryPath) {
    t.Q_TYPE[0][0] = 5;
    // Derives uses_measured_re from Q_TYPE, 1 for type 5 and 0 for type 1, and rewrites the Q text
    // at once.
    after_q_dialog(g_typedb.loaded);
    EXPECT_EQ(t.uses_measured_re[0][0], 1);
    EXPECT_STREQ(rm.q_text, kReMissing);
    resonance_low_limit(g_typedb.loaded, 40);
    resonance_high_limit(g_typedb.loaded, 80);
    EXPECT_STREQ(rm.q_text, kReMissing);
    EXPECT_STREQ(rm.ebp_text, kReMissing);

    // Setting the flag rewrites no text by itself; moving the high limit from 80 to 81 does that.
    modes_state.re_measured = 1;
    resonance_high_limit(g_typedb.loaded, 81);
    EXPECT_STRNE(rm.q_text, kReMissing);
    EXPECT_STRNE(rm.ebp_text, kReMissing);

    t.Q_TYPE[0][0] = 1;
    modes_state.re_measured = 0;
    after_q_dialog(g_typedb.loaded);
    EXPECT_EQ(t.uses_measured_re[0][0], 0);
    EXPECT_STRNE(rm.q_text, kReMissing);
}

TEST_F(ResonanceRules, CursorWraps) {
    struct Case {
        int fast, from, dir, to;
    } cases[] = {
        {0, 199, +1, 0}, {1, 195, +1, 0}, {0, 0, -1, 199}, {1, 3, -1, 199}, {1, 20, +1, 30}};
    // A fast step is 10 points, as 20 to 30 shows. Wrapping lands on the far edge and carries
    // nothing over: 195 + 10 gives 0, not 5, and 3 - 10 gives 199.
    for (const Case& c : cases) {
        rm.fast_cursor = static_cast<std::int16_t>(c.fast);
        EXPECT_EQ(resonance_cursor_step(g_typedb.loaded, c.from, c.dir), c.to) << c.from;
    }
}

TEST_F(ResonanceRules, RqIsInOhmOnEitherScale) {
    t.lin_log[0][2] = 1;  // ohm: 50 ohm x v / 4096
    // 50 x 4095 / 4096 is 49.99 and 50 x 819 / 4096 is 10.00, so one decimal prints 50.0 and 10.0.
    run_state.res_level = 4095;
    EXPECT_EQ(format_rq_text(g_typedb.loaded), "50.0ohm");
    run_state.res_level = 819;
    EXPECT_EQ(format_rq_text(g_typedb.loaded), "10.0ohm");
    t.lin_log[0][2] = 0;  // dBR
    run_state.res_level = 3000;
    char expected[32];
    // On the dB scale ohms are 10 to the power dB / 20, so 20 dB would be 10 ohm. The dB value
    // comes from impedance_value, so this checks the conversion, not the scale.
    std::snprintf(expected, sizeof expected, "%.1fohm",
                  std::pow(10.0, impedance_value(g_typedb.loaded, 3000, 0) / 20));
    EXPECT_EQ(format_rq_text(g_typedb.loaded), expected);
}

// A pair is shown if high is above low and low is not 0; otherwise both read off, padded to five
// characters. 500 x 0.01 gives 5.00. 2.25 is exact in binary, and the tie at one decimal goes to
// the even digit, 2.2.
TEST(ResonanceLimitTexts, ShownOnlyForAnOrderedPair) {
    struct Case {
        double high, low, scale;
        int decimals;
        const char *h, *l;
    } cases[] = {
        {500, 120, 0.01, 2, "5.00", "1.20"},    {120, 500, 0.01, 2, "off  ", "off  "},
        {500, 0, 0.01, 2, "off  ", "off  "},    {12.5, 2.25, 1, 1, "12.5", "2.2"},
        {1000, 1000, 0.1, 1, "off  ", "off  "},
    };
    for (const Case& c : cases) {
        const LimitTexts x = limit_texts(c.high, c.low, c.scale, c.decimals);
        EXPECT_EQ(x.high, c.h) << c.high << " " << c.low;
        EXPECT_EQ(x.low, c.l) << c.high << " " << c.low;
    }
}

// --- Units of known fs and Re on the simulated station.

class ResonanceStation : public SimStation {
  protected:
    void SetUp() override {
        open(speaker_station());
        set_speaker_type(500);
        link_engine_values();
    }
    void TearDown() override {
        install_quiet_run_links();
        SimStation::TearDown();
    }
    // The Reference mode's measurement and evaluation of the unit.
    static void measure() {
        set_input_range(g_typedb.loaded, -1, 0);
        set_input_range(g_typedb.loaded, 0, 0);
        choose_channel_c_range(g_typedb.loaded, 0);
        set_input_range(g_typedb.loaded, 2, 0);
        send_data_block();
        switch_output_on();
        reference_measure_and_evaluate(g_typedb.loaded);
        // ASSERT_EQ leaves just this function, so after a failed measurement reference_measured is
        // skipped but the calling test runs on, already marked as failed.
        ASSERT_EQ(engine_state.measurement_failed, 0);
        reference_measured(g_typedb.loaded);
    }
    // Returns the first point at or above hz, or the last point if all the others lie below. It
    // relies on frequencies rising with the point number.
    static int point_at(double hz) {
        int k = 0;
        while (k + 1 < t.POINT[0] && point_frequencies(0)[k] < hz) ++k;
        return k;
    }
};

TEST_F(ResonanceStation, ReadsTheUnitsResonanceAndQWithItsMeasuredRe) {
    t.Q_TYPE[0][0] = 5;
    t.uses_measured_re[0][0] = 1;
    t.RES_START[0][0] = static_cast<std::int16_t>(point_at(30));
    t.RES_END[0][0] = static_cast<std::int16_t>(point_at(100));
    measure();
    ASSERT_EQ(modes_state.re_measured, 1);
    open_resonance_mode(g_typedb.loaded, 0);
    const double fs = point_frequencies(0)[run_state.res_point];
    // The result can only be the frequency of a grid point, so 2 percent leaves 1.1 Hz either way
    // around 55.
    EXPECT_NEAR(fs, 55, 55 * 0.02);
    EXPECT_GT(measured_re(), 0.0);
    EXPECT_STRNE(rm.q_text, kReMissing);
    EXPECT_STRNE(rm.q_text, "*");
    EXPECT_GT(std::atof(rm.q_text), 0.0);
    EXPECT_STRNE(rm.ebp_text, kReMissing);

    // The Reference window opened anew: no Re measured yet.
    modes_state.re_measured = 0;
    open_resonance_mode(g_typedb.loaded, 0);
    EXPECT_STREQ(rm.q_text, kReMissing);
    EXPECT_STREQ(rm.ebp_text, kReMissing);
}

TEST_F(ResonanceStation, VerdictsAreTheRunsOfTheSameCapture) {
    t.Q_TYPE[0][0] = 1;  // Qms from a defined Re well off the unit's
    t.Q_RE[0][0] = 3.0;
    t.RES_START[0][0] = static_cast<std::int16_t>(point_at(30));
    t.RES_END[0][0] = static_cast<std::int16_t>(point_at(100));
    measure();
    open_resonance_mode(g_typedb.loaded, 0);
    // Both values are divisors below, so a zero has to end the test here.
    ASSERT_GT(run_state.q_x100, 0);
    ASSERT_GT(run_state.q_bw_x100, 0);
    const double f = point_frequencies(0)[run_state.res_point];
    const long by_q = static_cast<long>(f * 1000.0 / run_state.q_x100);
    const long by_q0 = static_cast<long>(f * 1000.0 / run_state.q_bw_x100);
    // With a gap d between the two values, the limits reach 1 + d / 2 from by_q0. For d = 4 that
    // is 3, so by_q lies one beyond them; a gap of 2 would put it right on a limit.
    ASSERT_GT(std::abs(by_q - by_q0), 3);
    // Limits around the -3 dB bandwidth only: the run fails F on its own Q.
    t.F_HIGH[0][0] = static_cast<std::int16_t>(by_q0 + 1 + std::abs(by_q - by_q0) / 2);
    t.F_LOW[0][0] = static_cast<std::int16_t>(by_q0 - 1 - std::abs(by_q - by_q0) / 2);
    // Both Q limits lie above the measured value, by 5 and 10, so the Q verdict must be a failure,
    // '1'. The QR limits are wide enough for '0'.
    t.Q_HIGH[0][0] = static_cast<std::int16_t>(run_state.q_x100 + 10);
    t.Q_LOW[0][0] = static_cast<std::int16_t>(run_state.q_x100 + 5);
    t.QR_HIGH[0][0] = 100, t.QR_LOW[0][0] = 1;
    t.EBP_HIGH[0][0] = 99900, t.EBP_LOW[0][0] = 1;

    // Taken as a value before the run's own functions analyse the curves again, so what follows
    // cannot alter it.
    const ResonanceVerdicts v = resonance_verdicts(g_typedb.loaded);
    // The run's analysis of the same curves.
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    find_resonance(g_typedb.loaded, 0, 0);
    EXPECT_EQ(v.f, f_verdict(g_typedb.loaded, 0, 0));
    // The fixed characters keep the comparisons from passing when both sides merely agree on '*',
    // the verdict given without limits.
    EXPECT_EQ(v.f, '1');
    EXPECT_EQ(v.q, q_verdict(g_typedb.loaded, 0, 0));
    EXPECT_EQ(v.q, '1');
    EXPECT_EQ(v.rq, qr_verdict(g_typedb.loaded, 0, 0));
    EXPECT_EQ(v.rq, '0');
    EXPECT_EQ(v.ebp, ebp_verdict(g_typedb.loaded, 0, 0));
}

}  // namespace
