/*
 * Checks the fixed-width text of results that goes into a unit's data record, position by
 * position. The fixture describes one measured unit through the type's setup, the values in
 * run_state, the run links and the unit's record; build() turns these into text, and each test
 * changes one part and looks at the fields that should follow. In the text '0' is a passed test,
 * '1' a failed one and '*' one that was not judged. The R test is also compared with the result
 * record, which has to agree.
 */
#include "run/stat_record_text.h"

#include <limits>
#include <string>

#include "run/links.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/slope_test.h"
#include "run/tests/run_fixture.h"
#include "run/value_texts.h"

namespace {

class StatRecordText : public RunState {
  protected:
    // System 1 at chain step 2: channels A and C, most tests on.
    void SetUp() override {
        // The base class sets up first, so that the values below are laid over its starting state.
        RunState::SetUp();
        TypeSetup& t = g_typedb.loaded.setup;
        const int s = 1, k = 2;
        t.POINT[s] = 100;
        t.group_enabled[s][0] = t.group_enabled[s][2] = 1;
        t.channel_gain[s][0] = 8;  // 0 dBV at the top
        t.PULS_ON[k][s] = 1;
        t.FREQ_MOVE[k][s] = 1;
        t.RES_START[k][s] = 5, t.RES_END[k][s] = 80;
        t.R_START[k][s] = 10, t.R_END[k][s] = 40;
        g_typedb.loaded.extra_limits_on[k][s] = 1;
        t.filter_type[s][2] = 1;
        t.AVE_HIGH[k][s] = 3;
        t.FAVE_START[k][s] = 0, t.FAVE_END[k][s] = 9;
        t.sen_ok[k][s][5] = 1;
        t.ave_include[k][s][0] = 1;
        t.sen_freq[k][s][0] = 85.37;
        t.P_ON[k][s] = 1;
        // THD is taken from channel C here, so its verdict turns to '*' once that channel is off.
        t.T_ON[k][s] = 1, t.T_IN[k][s] = 2;
        t.SLP_UPPER[k][s] = 1, t.SLP_LOWER[k][s] = -1;
        for (int i = 0; i < 100; ++i) {
            // The frequencies rise from 50 to 79 Hz, then from 100 Hz in steps of 10. Points 30
            // and 99 are replaced below, still in rising order; point 35 is 100 + 10 * 4 = 140 Hz,
            // the R2 frequency expected later.
            freqs_[s][i] = i < 30 ? 50.0f + i : 100.0f + 10.0f * (i - 31);
            // The scale is 4096 counts for 80 dB, 51.2 a dB: 4096 - 512 is 3584.
            g_typedb.loaded.curves.input_data[i] = 3584;  // -10 dBV
        }
        // Point 30 lies outside the band 0..9, so the louder value leaves the band average at
        // -10.00.
        g_typedb.loaded.curves.input_data[30] = 3840;  // -5 dBV at the Ave-1 frequency
        freqs_[s][30] = 85.37f, freqs_[s][99] = 1234.56f;
        // These levels come out at about 0.0122 dB a count: 1011 gives 12.34, and 578 gives 7.056,
        // which is cut to 7.05 and not rounded.
        run_state.res_point = 30, run_state.res_level = 1011;
        run_state.zmin_point = 99, run_state.zmin_level = 578;
        run_state.r2_point = 35, run_state.r2_level = 1011;
        run_state.q_x100 = 345, run_state.q_bw_x100 = 250;
        run_state.ebp_value = 5.07;
        // The slope lies between its limits -1 and 1, so it passes.
        run_state.step_slope_value[k] = -0.12345, run_state.step_slope_done[k] = 1;
        // The polarity verdict comes from this link, not from the fail mask, which has no polarity
        // bit set below.
        g_run_links.polarity_failed = [] { return short{1}; };
        // Static because the link keeps the address, and the tests read it after SetUp has
        // returned.
        static double re = 6.284;
        g_run_links.measured_re = &re;
        g_run_links.operator_number = [] { return 7; };

        rec.system = 1;
        // The mask supplies the failures at positions 16, 21, 131 and 156; the characters below
        // supply those of the tests that carry their own verdict.
        rec.fail_mask = FAIL_SEN | FAIL_BAND2 | FAIL_PHASE | FAIL_R;
        rec.f_char = '1', rec.q_char = '0', rec.fave_char = '0', rec.ebp_char = '0';
        rec.ave_char[0] = '0';
        rec.sen_char[0] = '0', rec.sen_char[1] = '1';
    }
    // The buffer starts full of 'x', so a field that is not written shows up in the comparison.
    // Bytes behind the text must be zero up to the end of the buffer.
    std::string build() {
        char text[kStatResultBytes];
        std::memset(text, 'x', sizeof text);
        build_stat_record(g_typedb.loaded, text, rec, 2);
        for (int i = kStatRecordTextLength; i < kStatResultBytes; ++i) EXPECT_EQ(text[i], 0) << i;
        return std::string(text, kStatRecordTextLength);
    }
    UnitRecord rec;
};

TEST_F(StatRecordText, EveryFieldAtItsPosition) {
    const std::string expected = std::string("\xEF") +  // 0 tag
                                 "ID 7      " +         // 1 operator by number
                                 "0*0*" +               // 11 channels A-D
                                 "1"
                                 "1"
                                 "0" +             // 15 polarity, Sen, resonance
                                 "1*0" +           // 18 F, loudness not tested, Q
                                 "10 " +           // 21 bands, a blank
                                 "85.3 Hz    " +   // 24
                                 "12.34 dBR   " +  // 35
                                 "1234.5 Hz  " +   // 47
                                 "7.05 dBR    " +  // 58
                                 "3.45  " +        // 70 Q
                                 "34.14 " +        // 76 bandwidth 85.37 / 2.5
                                 "*         " +    // 82 loudness
                                 "00"
                                 "0*"
                                 "01***" +       // 92 F-Ave, C2, Ave, Sen1-5
                                 "-10.00 dB " +  // 101 band average
                                 "-5.00 dB  " +  // 111 Ave-1
                                 "**********" +  // 121 Ave-2 off
                                 "10"
                                 "0"
                                 "5.07  " +      // 131 phase, THD, EBP
                                 "6.28   " +     // 140 Re
                                 "*0-0.123" +    // 147 Bl off, slope cut to six
                                 "*1" +          // 155 Hi-2 off, R2
                                 "140.0 Hz  " +  // 157
                                 "12.34 dBR " +  // 167
                                 "*0";           // 177 R-23 off, QR
    // Checked first, so that a miscounted literal above is not taken for a fault in the text.
    ASSERT_EQ(expected.size(), 179u);
    EXPECT_EQ(build(), expected);
}

TEST_F(StatRecordText, ChannelCOffAndAnUnmeasuredSlope) {
    g_typedb.loaded.setup.group_enabled[1][2] = 0;
    run_state.step_slope_value[2] = std::numeric_limits<double>::quiet_NaN();
    g_run_links.operator_number = [] { return 0; };
    const std::string t = build();
    // Resonance, C2, THD, R2 and QR all need channel C, so they go to '*' with it. Their values
    // become a star padded to the full width, which keeps later fields in place.
    for (int pos : {13, 17, 93, 132, 147, 156, 178}) EXPECT_EQ(t[pos], '*') << pos;
    EXPECT_EQ(t.substr(1, 10), std::string(10, ' '));
    EXPECT_EQ(t.substr(24, 11), "*          ");
    EXPECT_EQ(t.substr(58, 12), "*           ");
    EXPECT_EQ(t.substr(157, 20), "*         *         ");
    EXPECT_EQ(t.substr(148, 7), "*******");  // not judged, not a pass
}

// The R point is judged by its window and by the R frequency limits, which
// have no field of their own: the stored R test shows a failure of either,
// in the data record and the result record alike, and is judged wherever
// either judges.
TEST_F(StatRecordText, TheRTestShowsTheRFrequencyLimitsToo) {
    // A window of 10..40 judges by itself, so with r_char '*' the result is '0'. Turned round as
    // 40..10, or starting at -1, it does not judge, and the same '*' stays '*'. A failure of
    // either gives '1' whatever the other says.
    struct Case {
        int start, end;
        bool window_failed;
        char r_char;
        char stored;
    } cases[] = {
        {10, 40, true, '*', '1'},  {10, 40, true, '0', '1'},  {10, 40, false, '1', '1'},
        {10, 40, false, '0', '0'}, {10, 40, false, '*', '0'}, {40, 10, false, '1', '1'},
        {40, 10, false, '0', '0'}, {40, 10, false, '*', '*'}, {-1, 40, false, '*', '*'},
    };
    for (const Case& c : cases) {
        g_typedb.loaded.setup.R_START[2][1] = c.start, g_typedb.loaded.setup.R_END[2][1] = c.end;
        rec.fail_mask = c.window_failed ? FAIL_R : 0;
        rec.r_char = c.r_char;
        const std::string what = std::to_string(c.start) + ".." + std::to_string(c.end) + " " +
                                 (c.window_failed ? "outside " : "") + c.r_char;
        EXPECT_EQ(build()[156], c.stored) << what;
        EXPECT_EQ(make_stat_result(g_typedb.loaded, rec, 2).verdict[27][0], c.stored) << what;
    }
}

TEST_F(StatRecordText, SlopeValueWidths) {
    struct Case {
        double v;
        const char* text;
    };
    // Decimals shrink as the whole part grows, keeping six characters: four for 9.5, three for
    // 12.25, two for 150. A minus sign adds a seventh, which is why the record's six-character
    // field holds -0.123 for -0.1235.
    for (Case c : {Case{9.5, "9.5000"}, Case{12.25, "12.250"}, Case{150, "150.00"},
                   Case{-0.12345, "-0.1235"}}) {
        char out[16];
        format_slope_value(c.v, out);
        EXPECT_STREQ(out, c.text) << c.v;
    }
}

}  // namespace
