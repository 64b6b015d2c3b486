// The F-Average and Gain Adjust windows' rules: the band marks and what
// they enable, the reference and the panel's values and verdict as the run
// judges them, the pulse windows switched off and back, and the scale step
// and data move taken back; on units measured on the simulated station, the
// value asked at the cursor read again by the next measurement.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "engine/instrument_outputs.h"
#include "modes/f_average_mode.h"
#include "modes/gain_adjust.h"
#include "modes/modes_state.h"
#include "modes/reference.h"
#include "run/evaluate.h"
#include "run/links.h"
#include "run/tests/station_fixture.h"
#include "rundisplay/level_tests.h"
#include "setupeditor/gain_step.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"

namespace {

// fm, gm and t are references into the live global state, so a mark or limit a test writes through
// t is what the functions given g_typedb.loaded read. Nothing is copied, and each step of a test
// starts from what the step before it left.
auto& fm = modes_state.f_average_mode;
auto& gm = modes_state.gain_adjust_mode;
auto& t = g_typedb.loaded.setup;

// Sets up channel A with 100 points whose codes climb by one from 2000 to 2099. The mean over
// points a to b is therefore 2000 + (a + b) / 2, which is how the expected averages below are
// worked out.
class FAverageRules : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        // The curve buffers have to be allocated before input_data is filled further down.
        alloc_curve_buffers();
        t.POINT[0] = 100;
        t.group_enabled[0][0] = 1;
        t.channel_gain[0][0] = 8;
        for (int i = 0; i < 100; ++i)
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(2000 + i);
        // -1 is the unset value for both marks and the reference. The group bounds in the next
        // line get it too, so a test starts with no band, no reference and no groups.
        t.FAVE_START[0][0] = t.FAVE_END[0][0] = t.FAVE_REF[0][0] = -1;
        for (auto& b : t.tol[0][0]) b = -1;
    }
    void TearDown() override { TypeDbState::TearDown(); }
    static void at(int p) { fm.cursor_point = static_cast<std::int16_t>(p); }
    // The last two arguments are the linear/log choice and the channel gain. The 8 repeats the
    // channel_gain stored in SetUp, so the two have to change together or the expected panel texts
    // no longer match.
    static double level(int code) { return raw_to_display_value(g_typedb.loaded, 0, code, 0, 8); }
};

// The rows form one sequence and not separate cases, because each starts from the marks the row
// before it left. Reordering or removing a row changes what the later ones expect.
TEST_F(FAverageRules, MarksMayNotCrossAndEnableOnlyOnceBothAreSet) {
    struct Step {
        int key;  // 1 low, 2 high, 4 reset
        int at;
        int start, end;
        int enabled;
    };
    // The low mark must stay strictly left of the high one. With the high mark at 60, a low mark
    // at 59 is taken, while with both at the same point the key is refused and the old mark stays.
    // After the reset 70 is accepted because the high mark is -1 again.
    const Step steps[] = {
        {2, 10, -1, 10, 0},                    // the other mark unset: anywhere
        {1, 10, -1, 10, 0},                    // at the high mark: refused
        {1, 30, -1, 10, 0},                    // right of it: refused
        {1, 4, 4, 10, 1},   {2, 4, 4, 10, 1},  // at the low mark: refused
        {2, 2, 4, 10, 1},   {2, 60, 4, 60, 1},  {1, 59, 59, 60, 1},
        {4, 0, -1, -1, 0},  {1, 70, 70, -1, 0}, {2, 71, 70, 71, 1},
    };
    open_f_average_mode(g_typedb.loaded, 0);
    for (const Step& s : steps) {
        at(s.at);
        if (s.key == 1) f_average_low_mark(g_typedb.loaded);
        if (s.key == 2) f_average_high_mark(g_typedb.loaded);
        if (s.key == 4) f_average_reset_markers(g_typedb.loaded);
        EXPECT_EQ(t.FAVE_START[0][0], s.start) << s.key << " at " << s.at;
        EXPECT_EQ(t.FAVE_END[0][0], s.end) << s.key << " at " << s.at;
        // The four flags are compared as a sum of 0 or 4, so a row also fails if only some of the
        // commands are enabled.
        EXPECT_EQ(fm.reset_on + fm.include_on + fm.group_on + fm.limits_on, 4 * s.enabled)
            << s.key << " at " << s.at;
    }
    // Opening with one mark set enables the commands at once.
    t.FAVE_START[0][0] = -1;
    // The table's last row left the high mark at 71, so this opening finds -1 and 71. The key
    // steps above want both marks before they enable anything.
    open_f_average_mode(g_typedb.loaded, 0);
    EXPECT_EQ(fm.reset_on + fm.include_on + fm.group_on + fm.limits_on, 4);
}

// The marks are written straight into the setup here, since the mark keys would refuse both the
// reversed band and the one-point band.
TEST_F(FAverageRules, IncludeTakesTheBandsTruncatedMeanAndResetDropsReferenceAndLimits) {
    open_f_average_mode(g_typedb.loaded, 0);
    // With the start right of the end, including stores nothing. The reference keeps its -1 and
    // the panel reports the band as invalid.
    t.FAVE_START[0][0] = 20, t.FAVE_END[0][0] = 10;  // not a band
    f_average_include(g_typedb.loaded);
    EXPECT_EQ(t.FAVE_REF[0][0], -1);
    EXPECT_FALSE(f_average_panel(g_typedb.loaded).band_valid);
    // One point: its own level.
    g_typedb.loaded.curves.input_data[10] = 2001;
    t.FAVE_START[0][0] = t.FAVE_END[0][0] = 10;
    f_average_include(g_typedb.loaded);
    EXPECT_EQ(t.FAVE_REF[0][0], 2001);
    EXPECT_TRUE(f_average_panel(g_typedb.loaded).band_valid);
    // Two adjacent points: their integer mean, truncated.
    g_typedb.loaded.curves.input_data[10] = 2001, g_typedb.loaded.curves.input_data[11] = 2004;
    t.FAVE_START[0][0] = 10, t.FAVE_END[0][0] = 11;
    // (2001 + 2004) / 2 is 2002.5, and the fraction is dropped, not rounded up.
    f_average_include(g_typedb.loaded);
    EXPECT_EQ(t.FAVE_REF[0][0], 2002);
    t.tol[0][0][14] = 2100, t.tol[0][0][22] = 2000;  // group 0
    t.AVE_HIGH[0][0] = 5, t.AVE_LOW[0][0] = -5;
    // The reset clears everything measured against the band: marks and reference go to -1, the two
    // limits to 0. The group bounds are stored relative to a reference and survive it.
    f_average_reset_markers(g_typedb.loaded);
    EXPECT_EQ(t.FAVE_START[0][0], -1);
    EXPECT_EQ(t.FAVE_END[0][0], -1);
    EXPECT_EQ(t.FAVE_REF[0][0], -1);
    EXPECT_EQ(t.AVE_HIGH[0][0], 0);
    EXPECT_EQ(t.AVE_LOW[0][0], 0);
    EXPECT_EQ(t.tol[0][0][14], 2100) << "the groups stay";
}

// Band, reference, groups and limits are added in turn, so the panel is seen first without a
// reference or limits and then with them. Its verdict is also compared with the one the run
// computes.
TEST_F(FAverageRules, PanelShowsLevelsGroupAndLimitsWithTheRunsVerdict) {
    // The codes at points 40 to 60 are 2040 to 2060, hence the mean of 2050.
    t.FAVE_START[0][0] = 40, t.FAVE_END[0][0] = 60;  // mean 2050
    FAveragePanel p = f_average_panel(g_typedb.loaded);
    ASSERT_TRUE(p.band_valid);
    EXPECT_EQ(p.band_average, 2050);
    char text[40];
    std::snprintf(text, sizeof text, "%7.2f dBV", level(2050));
    EXPECT_EQ(p.level, text);
    EXPECT_FALSE(p.has_reference);
    // The trailing blanks belong to the text and are compared as well. With both limits off the
    // verdict is '*', neither '0' nor '1'.
    EXPECT_EQ(p.upper, "OFF     ");
    EXPECT_EQ(p.lower, "OFF     ");
    EXPECT_EQ(p.verdict, '*');

    t.FAVE_REF[0][0] = 2000;
    auto& tol = t.tol[0][0];
    // A bound is stored as 2047 plus its distance from the reference. The average lies 50 codes
    // above the reference of 2000, so it is looked up as 2097, exactly P1's upper bound, and
    // bounds are inclusive. It also fits P2, but P1 wins.
    tol[0] = 2097, tol[7] = 2090;    // P1: ref + 43 .. ref + 50, its top on the average
    tol[14] = 2060, tol[22] = 2030;  // group 0 below it
    tol[1] = 2200, tol[8] = -1;      // P2 open below: down to reference - 2048
    struct Case {
        double high, low;
        const char* group;
        char verdict;
        const char* upper;
    };
    // Limits are in the displayed unit, not in codes, so the cases are built around the displayed
    // level of the average.
    const double l = level(2050);
    // The first case brackets the level and gives '0', the second puts the upper limit below it
    // and the third the lower limit above it, both giving '1'. In the third the upper limit is 0
    // but is printed as a number, because OFF is shown only when neither limit is set.
    const Case cases[] = {
        {std::floor(l) + 1, std::floor(l) - 1, "  P1", '0', "%3.1f dB   "},
        {std::floor(l) - 1, std::floor(l) - 3, "  P1", '1', "%3.1f dB   "},
        {0, std::floor(l) + 1, "  P1", '1', "%3.1f dB   "},  // one limit judges too
    };
    for (const Case& c : cases) {
        t.AVE_HIGH[0][0] = c.high, t.AVE_LOW[0][0] = c.low;
        p = f_average_panel(g_typedb.loaded);
        EXPECT_EQ(p.group, c.group);
        EXPECT_EQ(p.verdict, c.verdict) << c.high << " " << c.low;
        EXPECT_EQ(p.verdict, band_average_verdict(g_typedb.loaded, 0, 0));
        // The case's upper text is itself the format, filled with the case's upper limit.
        std::snprintf(text, sizeof text, c.upper, c.high);
        EXPECT_EQ(p.upper, text);
    }
    std::snprintf(text, sizeof text, "%7.2f dBV", level(2000));
    EXPECT_EQ(p.reference, text);
    // Past P1's top the value goes to P2, open below; with P2 closed above
    // it, to no group: "None".
    tol[0] = 2096;
    EXPECT_EQ(f_average_panel(g_typedb.loaded).group, "  P2");
    // The value 2097 is now above P1 and P2, both ending at 2096, and above group 0, which ends at
    // 2060.
    tol[1] = 2096, tol[8] = 2050;
    EXPECT_EQ(f_average_panel(g_typedb.loaded).group, "None");
    // P2 now starts at 2097, the value itself, which shows that the lower bound is inclusive too.
    tol[1] = 2200, tol[8] = 2097;
    EXPECT_EQ(f_average_panel(g_typedb.loaded).group, "  P2");
    // The distance shrinks to 5, so the lookup value becomes 2052. That is below P1 at 2090 and P2
    // at 2097 but inside group 0's 2030 to 2060.
    t.FAVE_REF[0][0] = 2045;  // the average inside group 0, below P1
    EXPECT_EQ(f_average_panel(g_typedb.loaded).group, "   0");
    // A channel A shown in dB SPL.
    t.spl_gain[0][0] = 5;
    // The number takes the first seven characters of the text, so the unit starts at index 7.
    EXPECT_EQ(f_average_panel(g_typedb.loaded).level.substr(7), " dB ");
}

TEST_F(FAverageRules, PulseWindowsOfEveryStepAndSystemComeBack) {
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 3; ++s) {
            // The on values alternate between 1 and 2 and the starts and ends differ in each cell,
            // so a restore that only sets a flag or mixes up cells is caught. Cell [2][1], for
            // example, holds 2, 21 and 121.
            t.PULS_ON[k][s] = static_cast<std::int16_t>(1 + (k + s) % 2);
            t.PULS_START[k][s] = static_cast<std::int16_t>(10 * k + s);
            t.PULS_END[k][s] = static_cast<std::int16_t>(100 + 10 * k + s);
        }
    // Opening saves the windows and switches off all nine. Closing writes the saved ones back, so
    // the two calls belong together.
    open_f_average_mode(g_typedb.loaded, 42);
    EXPECT_EQ(fm.cursor_point, 42);
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(t.PULS_ON[k][s], 0);
            EXPECT_EQ(t.PULS_START[k][s], -1);
            EXPECT_EQ(t.PULS_END[k][s], -1);
        }
    close_f_average_mode(g_typedb.loaded);
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(t.PULS_ON[k][s], 1 + (k + s) % 2);
            EXPECT_EQ(t.PULS_START[k][s], 10 * k + s);
            EXPECT_EQ(t.PULS_END[k][s], 100 + 10 * k + s);
        }
}

TEST_F(FAverageRules, CursorWrapsAndAClickOnNoPointKeepsIt) {
    open_f_average_mode(g_typedb.loaded, 97);
    fm.fast_cursor = 1;
    // A fast step is ten points. 97 + 10 runs past the last point and lands on 0 instead of
    // carrying the remainder over.
    f_average_cursor_step(g_typedb.loaded, +1);
    EXPECT_EQ(fm.cursor_point, 0) << "from POINT - 3, wrapped to 0, not to 7";
    // Stepping back from 0 lands on the last point, 99, even with the fast step.
    f_average_cursor_step(g_typedb.loaded, -1);
    EXPECT_EQ(fm.cursor_point, 99);
    // Valid points are 0 to POINT - 1. An index outside them returns false and leaves the cursor
    // alone.
    EXPECT_FALSE(f_average_cursor_to(g_typedb.loaded, -1));
    EXPECT_FALSE(f_average_cursor_to(g_typedb.loaded, 100));
    EXPECT_EQ(fm.cursor_point, 99);
    EXPECT_TRUE(f_average_cursor_to(g_typedb.loaded, 5));
    EXPECT_EQ(fm.cursor_point, 5);
}

// --- Gain Adjust

class GainAdjustRules : public FAverageRules {
  protected:
    void SetUp() override {
        FAverageRules::SetUp();
        // The base SetUp has just stored 100 points, so the shorter curve has to be set after it.
        t.POINT[0] = 10;
        t.T_IN[0][0] = GROUP_D;
        for (int i = 0; i < 10; ++i) {
            // Limits and measured data are laid out by different rules: limits through
            // limit_channel_offset, measured codes in blocks of INPUT_BLOCK per channel.
            g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_D) + i] = 3000;
            g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, GROUP_D) + i] = 1000;
            g_typedb.loaded.curves.input_data[GROUP_D * INPUT_BLOCK + i] = 2000;
        }
    }
    static int upper(int i = 0) {
        return g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_D) + i];
    }
    static int lower(int i = 0) {
        return g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, GROUP_D) + i];
    }
    static int data(int i = 0) {
        return g_typedb.loaded.curves.input_data[GROUP_D * INPUT_BLOCK + i];
    }
};

// Two scale steps are made in a row, and one reset has to undo both. This works only because the
// shifts are summed in SPL_OLD.
TEST_F(GainAdjustRules, ResetValueTakesTheSummedOffsetBackOff) {
    open_gain_adjust_mode(g_typedb.loaded, GROUP_D);
    EXPECT_EQ(gm.reset_value_on, 0) << "no scale step yet";
    const int a = set_gain_step(g_typedb.loaded, 20, 30, 40, GROUP_D);
    shift_gain_curves(g_typedb.loaded, GROUP_D, a);
    gain_adjust_new_value_done();
    EXPECT_EQ(gm.reset_value_on, 1);
    // 4096 codes span 80 dB, so a * 80 / 4096 turns the first shift into dB. The second step thus
    // starts from where the first one left the value.
    const int b = set_gain_step(g_typedb.loaded, 20, 5, 40 + a * 80.0 / 4096, GROUP_D);
    shift_gain_curves(g_typedb.loaded, GROUP_D, b);
    EXPECT_EQ(t.channel_options.SPL_OLD[0][GROUP_D], a + b);
    // Entry 6 carries the same scale step as channel D and is cleared with it.
    EXPECT_EQ(t.spl_gain[0][6], t.spl_gain[0][GROUP_D]);
    gain_adjust_reset_value(g_typedb.loaded, GROUP_D);
    EXPECT_EQ(t.spl_gain[0][GROUP_D], 0);
    EXPECT_EQ(t.channel_options.SPL_OLD[0][GROUP_D], 0);
    EXPECT_EQ(t.spl_gain[0][6], 0);
    // The limits and the measured curve all return exactly, since no point reached the end of the
    // code range on the way.
    EXPECT_EQ(upper(), 3000);
    EXPECT_EQ(lower(), 1000);
    EXPECT_EQ(data(), 2000);
    // A channel opened with a step set may take it back at once.
    t.spl_gain[0][GROUP_D] = 7;
    open_gain_adjust_mode(g_typedb.loaded, GROUP_D);
    EXPECT_EQ(gm.reset_value_on, 1);
}

TEST_F(GainAdjustRules, PointsClampedByAShiftDoNotComeBack) {
    g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_D) + 1] = 4000;
    const int shift = set_gain_step(g_typedb.loaded, 0, 5, 70, GROUP_D);  // up by 5 dB
    // 5 dB at 4096 / 80 = 51.2 codes per dB makes 256 codes.
    ASSERT_EQ(shift, 256);
    shift_gain_curves(g_typedb.loaded, GROUP_D, shift);
    // 4000 + 256 would be 4256, so the point is held at 4095, the top of the range. The reset
    // subtracts the full 256 and leaves it at 3839, while point 0 goes to 3256 and back to 3000.
    EXPECT_EQ(upper(1), 4095);
    gain_adjust_reset_value(g_typedb.loaded, GROUP_D);
    EXPECT_EQ(upper(1), 4095 - shift);
    EXPECT_EQ(upper(0), 3000);
}

TEST_F(GainAdjustRules, ResetMoveTakesTheStoredMoveOffTheMeasuredCurveOnly) {
    t.channel_options.MOVE_CUR[0][GROUP_D] = -300;
    for (int i = 0; i < 10; ++i)
        g_typedb.loaded.curves.input_data[GROUP_D * INPUT_BLOCK + i] = 1700;
    // The stored move is subtracted, 1700 - (-300) = 2000, and then zeroed so that it is not taken
    // off twice. The limits are left alone because a data move never shifted them.
    gain_adjust_reset_move(g_typedb.loaded, GROUP_D);
    EXPECT_EQ(data(), 2000);
    EXPECT_EQ(upper(), 3000);
    EXPECT_EQ(t.channel_options.MOVE_CUR[0][GROUP_D], 0);
}

TEST_F(GainAdjustRules, OnlyLevelChannelsWithTheirOwnStepAreAdjusted) {
    for (int g = 0; g < GROUP_COUNT; ++g)
        EXPECT_EQ(gain_adjust_channel(g), g == GROUP_A || g == GROUP_B || g == GROUP_D) << g;
    gm.fast_cursor = 1;
    // Unlike the F-Average cursor step, this one is given the point and returns the new one. It
    // wraps the same way: 7 + 10 passes the 10 points and gives 0, and 3 - 10 gives the last
    // point, 9.
    EXPECT_EQ(gain_adjust_cursor_step(g_typedb.loaded, 7, +1), 0);
    EXPECT_EQ(gain_adjust_cursor_step(g_typedb.loaded, 3, -1), 9);
    gm.fast_cursor = 0;
    EXPECT_EQ(gain_adjust_cursor_step(g_typedb.loaded, 9, +1), 0);
}

// --- Units measured on the simulated station.

class FAverageStation : public SimStation {
  protected:
    void SetUp() override {
        open(speaker_station());
        set_speaker_type(200);
        link_engine_values();
    }
    void TearDown() override {
        // The quiet run links go back in before the station is taken down, so the next test does
        // not inherit this one's.
        install_quiet_run_links();
        SimStation::TearDown();
    }
    // Takes one complete measurement: input ranges first, then the data block, the output and the
    // capture. A failed capture leaves the function at the ASSERT, before reference_measured is
    // told of a result.
    static void measure() {
        set_input_range(g_typedb.loaded, -1, 0);
        set_input_range(g_typedb.loaded, 0, 0);
        choose_channel_c_range(g_typedb.loaded, 0);
        set_input_range(g_typedb.loaded, 2, 0);
        send_data_block();
        switch_output_on();
        reference_measure_and_evaluate(g_typedb.loaded);
        ASSERT_EQ(engine_state.measurement_failed, 0);
        reference_measured(g_typedb.loaded);
    }
    // Finds the first point whose frequency is not below hz, or the last point if there is none.
    // It relies on frequencies that rise with the point number.
    static int point_at(double hz) {
        int k = 0;
        while (k + 1 < t.POINT[0] && point_frequencies(0)[k] < hz) ++k;
        return k;
    }
};

TEST_F(FAverageStation, ShownVerdictAndGroupAreTheRunsOfTheSameCapture) {
    t.FAVE_START[0][0] = static_cast<std::int16_t>(point_at(300));
    t.FAVE_END[0][0] = static_cast<std::int16_t>(point_at(3000));
    measure();
    open_f_average_mode(g_typedb.loaded, 0);
    f_average_include(g_typedb.loaded);
    const FAveragePanel first = f_average_panel(g_typedb.loaded);
    ASSERT_TRUE(first.band_valid);
    // Including has just stored this band's average as the reference, so both texts come from the
    // same code.
    EXPECT_EQ(first.reference, first.level);
    const double l =
        raw_to_display_value(g_typedb.loaded, 0, static_cast<short>(first.band_average),
                             t.lin_log[0][0], t.channel_gain[0][0]);
    // A group 0 of +-1 dB around the reference, limits just below the unit.
    t.tol[0][0][14] = 2047 + 51, t.tol[0][0][22] = 2047 - 52;
    // The group bounds of about 51 codes either side of 2047 are 1 dB at 51.2 codes per dB. The
    // upper limit sits half a dB under the level, so the unit fails, with more margin than two
    // measurements differ by.
    t.AVE_HIGH[0][0] = l - 0.5, t.AVE_LOW[0][0] = l - 10;
    measure();  // the same unit again: its average within a small fraction of a dB
    const FAveragePanel p = f_average_panel(g_typedb.loaded);
    EXPECT_EQ(p.group, "   0");
    EXPECT_EQ(p.verdict, '1');
    // The run's evaluation of the same capture.
    evaluate_band_average(g_typedb.loaded, 0, 0);
    ASSERT_EQ(g_rundisplay.fave_group_valid[0][0], 1);
    // 8 is the run's own index for the group the panel shows as 0.
    EXPECT_EQ(g_rundisplay.fave_group[0][0], 8);
    EXPECT_EQ(p.verdict, band_average_verdict(g_typedb.loaded, 0, 0));
    // Nothing is measured again here. Both verdicts are worked out from the stored capture and the
    // current limits, so raising the limit is enough to turn '1' into '0'.
    t.AVE_HIGH[0][0] = l + 0.5;
    EXPECT_EQ(f_average_panel(g_typedb.loaded).verdict, '0');
    EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '0');
    close_f_average_mode(g_typedb.loaded);
}

TEST_F(FAverageStation, ANewValueIsReadAgainByTheNextMeasurement) {
    measure();
    const int k = point_at(1000);
    const int v = g_typedb.loaded.curves.input_data[k];
    // Limits 10 dB either side of the unit.
    for (int i = 0; i < t.POINT[0]; ++i) {
        // 512 codes at 51.2 per dB are the 10 dB.
        g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(v + 512);
        g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(v - 512);
    }
    const GainRoom room = gain_room(g_typedb.loaded, GROUP_A, v);
    const double shown = curve_value_to_unit(g_typedb.loaded, 0, static_cast<short>(v), 0, 0);
    // The target is a whole number about 7 units above the present reading.
    const double wanted = std::round(shown) + 7;
    const int shift = set_gain_step(g_typedb.loaded, room.above, wanted, 80.0 * v / 4096, GROUP_A);
    shift_gain_curves(g_typedb.loaded, GROUP_A, shift);
    // One code is 80 / 4096, just under 0.02, so the shifted curve may miss the target by no more
    // than a whole-code rounding. The checks after a new measurement allow 0.2 because the capture
    // itself varies a little.
    EXPECT_NEAR(curve_value_to_unit(g_typedb.loaded, 0, g_typedb.loaded.curves.input_data[k], 0, 0),
                wanted, 0.02);
    // The fresh capture overwrites the shifted codes, so the target can be read again only if the
    // scale step stored in the setup is applied to it.
    measure();
    EXPECT_NEAR(curve_value_to_unit(g_typedb.loaded, 0, g_typedb.loaded.curves.input_data[k], 0, 0),
                wanted, 0.2);
    gain_adjust_reset_value(g_typedb.loaded, GROUP_A);
    measure();
    EXPECT_NEAR(curve_value_to_unit(g_typedb.loaded, 0, g_typedb.loaded.curves.input_data[k], 0, 0),
                shown, 0.2);
}

}  // namespace
