/*
 * Checks the conversion of raw curve points, counts from 0 to 4095 on a scale of 4096 steps, into
 * volts, ohm, decibels and percent. The tests write display and gain settings straight into the
 * shared globals g_typedb, g_settings, g_curves and g_curve_links, then call a converter and
 * compare the result within a fixed tolerance. Settings stay in those globals until something
 * overwrites them, so loops over cases either call reset() first or rewrite each field they depend
 * on. Hand-picked cases come first, with clamps and out-of-table settings; full tables over the
 * gain ranges, display ranges and offsets follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "curves/links.h"
#include "curves/units.h"
#include "fixture.h"

namespace {

class UnitsTest : public CurvesTest {};

// One count on an 80 dB scale is 80 / 4096 = 0.0195 dB, far above this tolerance. It absorbs the
// rounding of the literals in the tables below, while a result that is one count off in dB still
// fails.
constexpr double kTol = 1e-6;

struct RawCase {
    const char* name;
    // A nonzero linear asks for volts or ohm, zero asks for decibels. The gain is passed in by the
    // caller here, whereas curve_value_to_unit looks it up in the stored setup.
    short channel, value, linear, gain;
    double expected;
};

// Linear results are top * value / 4096, so 2048 on the 500 ohm range gives 250. Decibel results
// for the level channels are top - 80 + 80 * value / 4096: with a top of 0, count 4095 gives
// -0.01953125 and count 0 gives -80. The full-scale count is 4096, which a point never reaches, so
// the top itself is not read back.
TEST_F(UnitsTest, RawToDisplayValueByChannelScaleAndGain) {
    const RawCase cases[] = {
        {"linear volts, range 0 top", 0, 4095, 1, 0, 100.0 * 4095 / 4096},
        {"linear volts, bottom", 0, 0, 1, 0, 0.0},
        {"linear volts, last range", 3, 4095, 1, 17, 0.00316 * 4095 / 4096},
        {"linear ohm, range 3", 2, 2048, 1, 3, 250.0},
        {"linear ohm, range 8", 2, 4095, 1, 8, 5000.0 * 4095 / 4096},
        {"dBV, 0 dB range top", 0, 4095, 0, 8, -0.01953125},
        {"dBV, 0 dB range bottom", 1, 0, 0, 8, -80.0},
        {"dBV, middle", 3, 2047, 0, 0, -0.01953125},
        {"dBV, -50 dB range", 0, 4095, 0, 17, -50.01953125},
        {"dBV clamped below", 0, 0, 0, 17, -120.0},
        {"C2 on the dBV scale", 4, 4095, 0, 0, 39.98046875},
        {"impedance log, ranges 0-2", 2, 4095, 0, 2, 50.0 - (50.0 - 4095 / 81.92)},
        {"impedance log, ranges 3-5", 2, 4095, 0, 3, 60.0 - (50.0 - 4095 / 81.92)},
        {"impedance log, ranges 6-8 bottom", 2, 0, 0, 6, 20.0},
        {"gain above the table reads the last range", 0, 4095, 0, 18, -50.01953125},
        {"gain below the table reads the first range", 0, 4095, 1, -1, 100.0 * 4095 / 4096},
    };
    // The case name is streamed into the failure text because every row fails on the same source
    // line.
    for (const RawCase& c : cases)
        EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, c.channel, c.value, c.linear, c.gain),
                    c.expected, kTol)
            << c.name;
}

// The dB scale of a channel moves from dBV to SPL when spl_scale is set for the active system. The
// gain argument of 8 would give a top of 0 dBV, so a reading near 100 proves that the SPL range
// was used in its place.
TEST_F(UnitsTest, RawToDisplayValueTakesTheSplRangeOfTheActiveSystem) {
    // Both settings are needed to make the second system active. system_number counts from 1 while
    // the setup arrays count from 0, so number 2 selects index 1.
    g_settings.multi_system = 1;
    g_curves.system_number = 2;
    g_typedb.loaded.setup.spl_scale[1][0] = 1;
    g_typedb.loaded.setup.spl_range[1][0] = 11;  // top 100 dB SPL
    // The top of an SPL range is 210 - 10 * range: range 11 gives 100, and count 4095 lies one
    // step of 0.01953125 below it.
    EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, 0, 4095, 0, 8), 99.98046875, kTol);
    g_typedb.loaded.setup.spl_range[1][0] = 15;  // top 60
    // Range 15 has its top at 60, and the 80 dB span puts count 0 at 60 - 80 = -20.
    EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, 0, 0, 0, 8), -20.0, kTol);
    // System 0 is not the active one: its channel stays on dBV.
    g_curves.system_number = 1;
    EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, 0, 4095, 0, 8), -0.01953125, kTol);
}

// One conversion of a stored point in system 0, together with the settings it needs. The settings
// are made by a function and not held as data, because each case touches different fields of the
// setup.
struct UnitCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; they reach
    // the setup through the global g_typedb.
    void (*setup)();
    // The table below uses groups 0 to 3 for channels A to D, 4 for C2, 5 for phase and 6 for THD.
    // Groups 7 to 10 read 0 here.
    short group, value;
    // Chain step, the first index of T_IN, T_GAIN and T_DISP. The level channels in the table pass
    // 0.
    int step;
    double expected;
};

// Stands in for a setup function in cases that need no settings, so the loop can call c.setup()
// without a null test.
void none() {}

// For an absolute level the converter finds a top from the gain, lowers it for a filter and for
// the display offset, spreads the display span below it and clamps the result. The cases change
// one of these inputs at a time, or set a competing field as well to show which one wins.
TEST_F(UnitsTest, CurveValueToUnitFollowsTheGroupsDisplaySettings) {
    const UnitCase cases[] = {
        // dBV tops by gain range, display range and offset.
        {"dBV top of 0 dB range", [] { g_typedb.loaded.setup.channel_gain[0][0] = 8; }, 0, 4095, 0,
         -0.01953125},
        {"dBV bottom of 0 dB range", [] { g_typedb.loaded.setup.channel_gain[0][0] = 8; }, 0, 0, 0,
         -80.0},
        {"range 17 reads -50 dB", [] { g_typedb.loaded.setup.channel_gain[0][0] = 17; }, 0, 4095, 0,
         -50.01953125},
        {"range 17 clamped at -120", [] { g_typedb.loaded.setup.channel_gain[0][0] = 17; }, 0, 0, 0,
         -120.0},
        {"range 0 top", none, 3, 4095, 0, 39.98046875},
        {"zoom 40 dB, offset 1",
         [] {
             // Gain range 8 has its top at 0 dBV. Display range 4 leaves a span of 80 - 40 = 40 dB
             // and offset 1 lowers the top to -10, so the half-way count 2048 reads -10 - 20 =
             // -30.
             g_typedb.loaded.setup.channel_gain[0][1] = 8;
             g_typedb.loaded.setup.display_range[0][1] = 4;
             g_typedb.loaded.setup.display_offset[0][1] = 1;
         },
         1, 2048, 0, -30.0},
        // Filtered measurements lie 20 dB lower.
        {"filtered B",
         [] {
             // The 20 dB shift needs both the channel's filter gain and a nonzero filter_type.
             // Filter types from 1 to 4 appear in these tests and give the same shift.
             g_typedb.loaded.setup.channel_gain[0][1] = 8;
             g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][1] = 2;
         },
         1, 4095, 0, -20.01953125},
        {"filter gain without a filter",
         [] {
             // With filter_type left at zero the filter gain has no effect on an absolute level,
             // so the top stays at 0 dBV.
             g_typedb.loaded.setup.channel_gain[0][1] = 8;
             g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
         },
         1, 4095, 0, -0.01953125},
        {"filtered D clamped at -140",
         [] {
             // Range 17 has its top at -50, the filter lowers it to -70, and the 80 dB span would
             // end at -150. The floor moves down with the filter as well, from -120 to -140, and
             // that is the value returned.
             g_typedb.loaded.setup.channel_gain[0][3] = 17;
             g_typedb.loaded.setup.F4_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][3] = 1;
         },
         3, 0, 0, -140.0},
        {"THD uses T_IN's gain and is always in dB",
         [] {
             // T_IN points at channel 3, whose gain range 4 has a top of 20 dBV. THD's own entry
             // in channel_gain would give a top of 0, and its lin_log flag would ask for volts;
             // neither is used.
             g_typedb.loaded.setup.T_IN[0][0] = 3;
             g_typedb.loaded.setup.channel_gain[0][3] = 4;
             g_typedb.loaded.setup.channel_gain[0][6] = 8;
             g_typedb.loaded.setup.lin_log[0][6] = 1;
         },
         6, 4095, 0, 19.98046875},
        {"THD gain of its chain step",
         [] {
             // The gain flag is set for chain step 2 only and the case asks for step 2, so the top
             // drops from 0 to -20. THD needs no filter_type for this, unlike the level channels.
             g_typedb.loaded.setup.channel_gain[0][0] = 8;
             g_typedb.loaded.setup.T_GAIN[2][0] = 1;
         },
         6, 4095, 2, -20.01953125},
        // Microphone gains.
        {"mic gain 1", [] { g_typedb.loaded.setup.spl_gain[0][0] = 1; }, 0, 4095, 0, 119.98046875},
        {"mic gain 19 clamped at 120", [] { g_typedb.loaded.setup.spl_gain[0][0] = 19; }, 0, 4095,
         0, 120.0},
        {"mic gain 26 clamped at -120", [] { g_typedb.loaded.setup.spl_gain[0][0] = 26; }, 0, 0, 0,
         -120.0},
        {"mic gain with offset 2",
         [] {
             // Microphone gain 5 has its top at 80 dB and each offset step takes off 10, which
             // leaves 80 - 20 = 60 less one count.
             g_typedb.loaded.setup.spl_gain[0][0] = 5;
             g_typedb.loaded.setup.display_offset[0][0] = 2;
         },
         0, 4095, 0, 59.98046875},
        {"filtered mic gain 1",
         [] {
             // Gain 1 has its top at 120, and the filter lowers it to 100.
             g_typedb.loaded.setup.spl_gain[0][1] = 1;
             g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][1] = 1;
         },
         1, 4095, 0, 99.98046875},
        {"filtered mic gain 23",
         [] {
             // Gain 23 has an unfiltered top of 140, which would be cut at 120. The filter brings
             // it to 120 before the limit applies, so count 4095 reads 119.98046875 and not the
             // limit.
             g_typedb.loaded.setup.spl_gain[0][1] = 23;
             g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][1] = 1;
         },
         1, 4095, 0, 119.98046875},
        {"filtered mic gain 10 has top 0",
         [] {
             // Unfiltered, gain 10 has its top at 30. With the filter on, it has no top of its own
             // and falls back to 0, not to 30 - 20 = 10.
             g_typedb.loaded.setup.spl_gain[0][1] = 10;
             g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][1] = 1;
         },
         1, 4095, 0, -0.01953125},
        {"filtered mic gain 17 has top 0",
         [] {
             // For THD the T_GAIN flag alone selects the filtered tops. Gain 17 then has a top of
             // 0, so count 0 reads -80; unfiltered it would read -120.
             g_typedb.loaded.setup.spl_gain[0][6] = 17;
             g_typedb.loaded.setup.T_GAIN[0][0] = 1;
         },
         6, 0, 0, -80.0},
        {"mic gain out of table has top 0", [] { g_typedb.loaded.setup.spl_gain[0][0] = 40; }, 0,
         4095, 0, -0.01953125},
        // Automatic SPL range.
        {"SPL range 11",
         [] {
             // With spl_scale set, the microphone gain is ignored: gain 5 would put the top at 80,
             // yet the result follows range 11 with its top at 100.
             g_typedb.loaded.setup.spl_scale[0][0] = 1;
             g_typedb.loaded.setup.spl_gain[0][0] = 5;
             g_typedb.loaded.setup.spl_range[0][0] = 11;
         },
         0, 4095, 0, 99.98046875},
        {"filtered SPL range 11",
         [] {
             // The filter takes 20 dB off the SPL top as well, 100 - 20 = 80, which is the top of
             // the range two places further on.
             g_typedb.loaded.setup.spl_scale[0][3] = 1;
             g_typedb.loaded.setup.spl_range[0][3] = 11;
             g_typedb.loaded.setup.F4_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][3] = 4;
         },
         3, 4095, 0, 79.98046875},
        {"SPL clamped at -20",
         [] {
             // Range 15 has its top at 60, and the 80 dB span puts count 0 at 60 - 80 = -20.
             g_typedb.loaded.setup.spl_scale[0][0] = 1;
             g_typedb.loaded.setup.spl_range[0][0] = 15;
         },
         0, 0, 0, -20.0},
        // Relative displays.
        {"B relative", [] { g_typedb.loaded.setup.F2_DISP[0] = 1; }, 1, 4095, 0, -0.01953125},
        {"B relative with filter gain",
         [] {
             // A relative display starts from a top of 0 dB whatever the channel gain is. Here the
             // filter gain lowers it by 20 dB even though no filter_type is set, which differs
             // from the absolute display.
             g_typedb.loaded.setup.F2_DISP[0] = 1;
             g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
         },
         1, 4095, 0, -20.01953125},
        {"B percent, 20 dB down", [] { g_typedb.loaded.setup.F2_DISP[0] = 2; }, 1, 3072, 0, 10.0},
        {"D percent at the top", [] { g_typedb.loaded.setup.F4_DISP[0] = 2; }, 3, 4095, 0,
         100.0 * std::pow(10.0, -0.01953125 / 20)},
        {"THD percent of its chain step", [] { g_typedb.loaded.setup.T_DISP[1][0] = 2; }, 6, 3072,
         1, 10.0},
        {"relative clamped at -100",
         [] {
             // Offset 7 lowers the top from 0 to -70 and the 80 dB span would end at -150.
             // Relative levels stop at -100.
             g_typedb.loaded.setup.F4_DISP[0] = 1;
             g_typedb.loaded.setup.display_offset[0][3] = 7;
         },
         3, 0, 0, -100.0},
        {"C2 relative", [] { g_typedb.loaded.setup.F3_DISP[0] = 1; }, 4, 3072, 0, -20.0},
        {"C2 percent at 0 dB", [] { g_typedb.loaded.setup.F3_DISP[0] = 2; }, 4, 4096 - 1, 0,
         100.0 * std::pow(10.0, -0.01953125 / 20)},
        {"C2 percent 20 dB down", [] { g_typedb.loaded.setup.F3_DISP[0] = 2; }, 4, 3072, 0, 10.0},
        // Channel C.
        {"channel C dB", none, 2, 4095, 0, 4095 / 81.92},
        {"channel C dB offset 1", [] { g_typedb.loaded.setup.display_offset[0][2] = 1; }, 2, 2048,
         0, 15.0},
        {"channel C dB offset 1 clamped", [] { g_typedb.loaded.setup.display_offset[0][2] = 1; }, 2,
         800, 0, 0.0},
        {"channel C ohm offset 1",
         [] {
             // In ohm the offset adds: count 2048 is 25 on the 50-wide scale, and offset 1 makes
             // it 35. The same offset in dB subtracts, giving 15, so the sign depends on lin_log.
             g_typedb.loaded.setup.lin_log[0][2] = 1;
             g_typedb.loaded.setup.display_offset[0][2] = 1;
         },
         2, 2048, 0, 35.0},
        // Linear level.
        {"linear A range 0", [] { g_typedb.loaded.setup.lin_log[0][0] = 1; }, 0, 4095, 0,
         100.0 * 4095 / 4096},
        {"linear phase by its gain",
         [] {
             // Gain range 8 stands for a full scale of 1, so the half-way count reads 0.5.
             g_typedb.loaded.setup.lin_log[0][5] = 1;
             g_typedb.loaded.setup.channel_gain[0][5] = 8;
         },
         5, 2048, 0, 0.5},
        // Groups with converters of their own.
        {"noise check", none, 7, 4095, 0, 0.0},
        {"Bl", none, 8, 4095, 0, 0.0},
        {"Hi-2", none, 9, 4095, 0, 0.0},
        {"R-23", none, 10, 4095, 0, 0.0},
        // Stored settings outside their tables.
        {"display range 9 reads the 10 dB span",
         [] {
             // A display range above 7 is treated as 7, the narrowest span: 80 - 70 = 10 dB below
             // a top of 0.
             g_typedb.loaded.setup.channel_gain[0][0] = 8;
             g_typedb.loaded.setup.display_range[0][0] = 9;
         },
         0, 0, 0, -10.0},
        {"gain 30 filtered reads the last column",
         [] {
             // A gain past the end is read as range 17. Its top of -50 less the filter's 20 gives
             // -70, and count 4095 lies one step below that.
             g_typedb.loaded.setup.channel_gain[0][3] = 30;
             g_typedb.loaded.setup.F4_GAIN[0][0] = 1;
             g_typedb.loaded.setup.filter_type[0][3] = 1;
         },
         3, 4095, 0, -70.01953125},
        {"T_IN out of range reads channel A",
         [] {
             // An input channel that does not exist falls back to channel A, so the top comes from
             // gain range 8 in channel_gain[0][0].
             g_typedb.loaded.setup.T_IN[0][0] = 9;
             g_typedb.loaded.setup.channel_gain[0][0] = 8;
         },
         6, 4095, 0, -0.01953125},
    };
    for (const UnitCase& c : cases) {
        // The reset must come before setup(). Each case sets only the fields it needs, and a
        // filter flag or display offset left by the case before would shift its result.
        reset();
        c.setup();
        // The fourth argument is the system; the cases fill index 0 of the setup to match it.
        EXPECT_NEAR(curve_value_to_unit(g_typedb.loaded, c.group, c.value, 0, c.step), c.expected,
                    kTol)
            << c.name;
    }
}

// An absolute C2 level is not worked out from the setup but asked of a function held in
// g_curve_links. While no function is installed the converter returns exactly 0.
TEST_F(UnitsTest, AbsoluteC2ReadsTheCurrentFromTheRun) {
    EXPECT_EQ(curve_value_to_unit(g_typedb.loaded, 4, 4095, 0, 2), 0.0);  // nothing installed
    g_curve_links.c2_point_to_current_db = [](short value, int step) {
        return value / 100.0 + step;
    };
    EXPECT_NEAR(curve_value_to_unit(g_typedb.loaded, 4, 4095, 0, 2), 42.95, kTol);
}

// These converters serve one kind of curve each and are called directly. Settings build up from
// one check to the next in this test, so the order of the lines matters.
TEST_F(UnitsTest, SingleGroupConverters) {
    // A 50 dB span over 4096 counts makes 81.92 counts per dB.
    EXPECT_NEAR(raw_to_db50(g_typedb.loaded, 4095, 0), 4095 / 81.92, kTol);
    EXPECT_NEAR(raw_to_db50(g_typedb.loaded, 0, 0), 0.0, kTol);
    // Once channel C of system 1 is set to linear, the dB converter returns 0 for it, whatever the
    // count.
    g_typedb.loaded.setup.lin_log[1][2] = 1;
    EXPECT_EQ(raw_to_db50(g_typedb.loaded, 4095, 1), 0.0);

    // The percent scale has its zero in the middle, at 2048, and runs 100 either way: 4095 is 2047
    // counts above the centre, hence 100 * 2047 / 2048.
    EXPECT_NEAR(raw_to_percent(g_typedb.loaded, 2048, 0), 0.0, kTol);
    EXPECT_NEAR(raw_to_percent(g_typedb.loaded, 4095, 0), 100.0 * 2047 / 2048, kTol);
    EXPECT_NEAR(raw_to_percent(g_typedb.loaded, 0, 0), -100.0, kTol);
    // Each offset step moves the centre by 10 % against its sign, so -2 puts it at +20.
    g_typedb.loaded.setup.display_offset[0][8] = -2;
    EXPECT_NEAR(raw_to_percent(g_typedb.loaded, 2048, 0), 20.0, kTol);
    // Range 5 leaves 100 - 50 = 50 % on either side of the centre. The offset is not scaled with
    // it: offset 1 still moves the centre to -10.
    g_typedb.loaded.setup.display_range[0][8] = 5;  // span 50 %
    g_typedb.loaded.setup.display_offset[0][8] = 1;
    EXPECT_NEAR(raw_to_percent(g_typedb.loaded, 2048, 0), -10.0, kTol);
    // Offset -12 is held at -9, which puts the centre at 90. With range 5 still in force from
    // above, count 0 reads 90 - 50 = 40.
    g_typedb.loaded.setup.display_offset[0][8] = -12;  // beyond the table: 90 %
    EXPECT_NEAR(raw_to_percent(g_typedb.loaded, 0, 0), 40.0, kTol);

    // The indexes of N_GAIN come in the opposite order to the last two arguments: entry [1][2] is
    // read by passing 2 and then 1.
    g_typedb.loaded.setup.N_GAIN[1][2] = 8;
    EXPECT_NEAR(raw_to_db_range(g_typedb.loaded, 4095, 2, 1), -0.01953125, kTol);
    g_typedb.loaded.setup.N_GAIN[1][2] = 17;
    // Range 17 has its top at -50, so count 0 reads the full -130. The floor of -120 that
    // curve_value_to_unit applies does not exist here.
    EXPECT_NEAR(raw_to_db_range(g_typedb.loaded, 0, 2, 1), -130.0, kTol);
    // The stored gain is wider than 16 bits and is cut down before the lookup: 0x10000 + 8 becomes
    // 8, the 0 dB range. Without the cut it would lie far outside the table.
    g_typedb.loaded.setup.N_GAIN[1][2] = 0x10000 + 8;  // low 16 bits
    EXPECT_NEAR(raw_to_db_range(g_typedb.loaded, 4095, 2, 1), -0.01953125, kTol);

    // Both remaining converters take no setup and use a fixed 80 dB span. They differ only in the
    // bottom, -70 here and -40 below.
    EXPECT_NEAR(raw_to_db_m70(0), -70.0, kTol);
    EXPECT_NEAR(raw_to_db_m70(4095), 80.0 * 4095 / 4096 - 70, kTol);
    EXPECT_NEAR(raw_to_db40(0), -40.0, kTol);
    EXPECT_NEAR(raw_to_db40(2048), 0.0, kTol);
    EXPECT_NEAR(raw_to_db40(4095), 80.0 * 4095 / 4096 - 40, kTol);
}

// The level is an attenuation in hundredths of a dB below full output: 950 means 9.5 dB, so the 14
// V are divided by 10^(9.5 / 20) = 10^0.475, and 2000 means 20 dB, a factor of 10.
TEST_F(UnitsTest, OutputLevelToVolts) {
    EXPECT_NEAR(out_level_to_volts(0), 14.0, kTol);
    EXPECT_NEAR(out_level_to_volts(950), 14.0 / std::pow(10.0, 0.475), kTol);
    EXPECT_NEAR(out_level_to_volts(2000), 1.4, kTol);
    // Setting the amplifier's output voltage is not enough; it replaces the 14 V only once
    // ext_amplifier is set. Level 2000 then gives 20 / 10 = 2 V.
    g_settings.ext_amp_vout = 20.0;
    EXPECT_NEAR(out_level_to_volts(2000), 1.4, kTol);  // amplifier absent
    g_settings.ext_amplifier = 1;
    EXPECT_NEAR(out_level_to_volts(2000), 2.0, kTol);
    EXPECT_NEAR(out_level_to_volts(0), 20.0, kTol);
}

// The bottom, the middle and the top of the scale.
constexpr short kEdges[3] = {0, 2047, 4095};

// One table row with two result sets for the same range. Their meaning changes from test to test:
// linear and dB in one, unfiltered and filtered in the others.
struct RangeRow {
    int range;
    double first[3], second[3];  // at the three edges
};

// Tabulates both scales over the whole gain table. The volt tops are round figures: range 1 uses
// 50 V beside 34 dB, though 34 dB is nearer 50.1 V, so one column can't be derived from the other
// to this tolerance. In range 17 count 0 would be -130 dB and is held at -120.
TEST_F(UnitsTest, RawToDisplayValueOverEveryGainRange) {
    // Volts and dBV of the level channels (C2 in dB alike), by gain range.
    const RangeRow level[] = {
        {0, {0.0, 49.9755859375, 99.9755859375}, {-40.0, -0.01953125, 39.98046875}},
        {1, {0.0, 24.9877929688, 49.9877929688}, {-46.0, -6.01953125, 33.98046875}},
        {2, {0.0, 15.7922851563, 31.5922851562}, {-50.0, -10.01953125, 29.98046875}},
        {3, {0.0, 9.9951171875, 19.9951171875}, {-54.0, -14.01953125, 25.98046875}},
        {4, {0.0, 4.99755859375, 9.99755859375}, {-60.0, -20.01953125, 19.98046875}},
        {5, {0.0, 2.49877929688, 4.99877929688}, {-66.0, -26.01953125, 13.98046875}},
        {6, {0.0, 1.57922851563, 3.15922851563}, {-70.0, -30.01953125, 9.98046875}},
        {7, {0.0, 0.99951171875, 1.99951171875}, {-74.0, -34.01953125, 5.98046875}},
        {8, {0.0, 0.499755859375, 0.999755859375}, {-80.0, -40.01953125, -0.01953125}},
        {9, {0.0, 0.249877929688, 0.499877929688}, {-86.0, -46.01953125, -6.01953125}},
        {10, {0.0, 0.157922851562, 0.315922851562}, {-90.0, -50.01953125, -10.01953125}},
        {11, {0.0, 0.099951171875, 0.199951171875}, {-94.0, -54.01953125, -14.01953125}},
        {12, {0.0, 0.0499755859375, 0.0999755859375}, {-100.0, -60.01953125, -20.01953125}},
        {13, {0.0, 0.0249877929688, 0.0499877929688}, {-106.0, -66.01953125, -26.01953125}},
        {14, {0.0, 0.0157922851563, 0.0315922851563}, {-110.0, -70.01953125, -30.01953125}},
        {15, {0.0, 0.0099951171875, 0.0199951171875}, {-114.0, -74.01953125, -34.01953125}},
        {16, {0.0, 0.00499755859375, 0.00999755859375}, {-120.0, -80.01953125, -40.01953125}},
        {17, {0.0, 0.00157922851562, 0.00315922851563}, {-120.0, -90.01953125, -50.01953125}},
    };
    // Channels 0, 1, 3 and 4 share one table; channel 2 has impedance ranges instead and follows
    // below.
    for (const RangeRow& r : level)
        for (int e = 0; e < 3; ++e)
            for (short ch : {0, 1, 3, 4}) {
                const short gain = static_cast<short>(r.range);
                EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, ch, kEdges[e], 1, gain),
                            r.first[e], kTol)
                    << "volts, channel " << ch << " range " << gain << " at " << kEdges[e];
                EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, ch, kEdges[e], 0, gain),
                            r.second[e], kTol)
                    << "dB, channel " << ch << " range " << gain << " at " << kEdges[e];
            }
    // Ohm and dBR of channel C by impedance range.
    const RangeRow impedance[] = {
        {0, {0.0, 24.9877929688, 49.9877929688}, {0.0, 24.9877929688, 49.9877929688}},
        {1, {0.0, 24.9877929688, 49.9877929688}, {0.0, 24.9877929688, 49.9877929688}},
        {2, {0.0, 24.9877929688, 49.9877929688}, {0.0, 24.9877929688, 49.9877929688}},
        {3, {0.0, 249.877929688, 499.877929688}, {10.0, 34.9877929688, 59.9877929688}},
        {4, {0.0, 249.877929688, 499.877929688}, {10.0, 34.9877929688, 59.9877929688}},
        {5, {0.0, 249.877929688, 499.877929688}, {10.0, 34.9877929688, 59.9877929688}},
        {6, {0.0, 2498.77929688, 4998.77929688}, {20.0, 44.9877929688, 69.9877929688}},
        {7, {0.0, 2498.77929688, 4998.77929688}, {20.0, 44.9877929688, 69.9877929688}},
        {8, {0.0, 2498.77929688, 4998.77929688}, {20.0, 44.9877929688, 69.9877929688}},
    };
    // Impedance ranges work in groups of three: the ohm tops are 50, 500 and 5000, and the dB
    // scale rises by only 10 per group, so its bottoms are 0, 10 and 20.
    for (const RangeRow& r : impedance)
        for (int e = 0; e < 3; ++e) {
            const short gain = static_cast<short>(r.range);
            EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, 2, kEdges[e], 1, gain), r.first[e],
                        kTol)
                << "ohm, range " << gain << " at " << kEdges[e];
            EXPECT_NEAR(raw_to_display_value(g_typedb.loaded, 2, kEdges[e], 0, gain), r.second[e],
                        kTol)
                << "dBR, range " << gain << " at " << kEdges[e];
        }
}

// Expects `expected` at the three edges of group g of system 0.
void expect_edges(short g, int step, const double (&expected)[3], const std::string& what) {
    // EXPECT_NEAR does not stop the test, so a wrong row shows its errors at all three edges,
    // which tells a shifted top from a wrong span.
    for (int e = 0; e < 3; ++e)
        EXPECT_NEAR(curve_value_to_unit(g_typedb.loaded, g, kEdges[e], 0, step), expected[e], kTol)
            << what << " at " << kEdges[e];
}

// Compares B, with its own gain, and THD, with the gain of its input channel, against the same
// rows. Unfiltered levels stop at -120 and filtered ones at -140: filtered range 13 still reads
// -126, while filtered range 17 would reach -150 and is held.
TEST_F(UnitsTest, CurveValueToUnitDbvOverEveryGainRange) {
    // Unfiltered, then filtered (20 dB lower); range 17 reads -50 dB, not -46.
    const RangeRow rows[] = {
        {0, {-40.0, -0.01953125, 39.98046875}, {-60.0, -20.01953125, 19.98046875}},
        {1, {-46.0, -6.01953125, 33.98046875}, {-66.0, -26.01953125, 13.98046875}},
        {2, {-50.0, -10.01953125, 29.98046875}, {-70.0, -30.01953125, 9.98046875}},
        {3, {-54.0, -14.01953125, 25.98046875}, {-74.0, -34.01953125, 5.98046875}},
        {4, {-60.0, -20.01953125, 19.98046875}, {-80.0, -40.01953125, -0.01953125}},
        {5, {-66.0, -26.01953125, 13.98046875}, {-86.0, -46.01953125, -6.01953125}},
        {6, {-70.0, -30.01953125, 9.98046875}, {-90.0, -50.01953125, -10.01953125}},
        {7, {-74.0, -34.01953125, 5.98046875}, {-94.0, -54.01953125, -14.01953125}},
        {8, {-80.0, -40.01953125, -0.01953125}, {-100.0, -60.01953125, -20.01953125}},
        {9, {-86.0, -46.01953125, -6.01953125}, {-106.0, -66.01953125, -26.01953125}},
        {10, {-90.0, -50.01953125, -10.01953125}, {-110.0, -70.01953125, -30.01953125}},
        {11, {-94.0, -54.01953125, -14.01953125}, {-114.0, -74.01953125, -34.01953125}},
        {12, {-100.0, -60.01953125, -20.01953125}, {-120.0, -80.01953125, -40.01953125}},
        {13, {-106.0, -66.01953125, -26.01953125}, {-126.0, -86.01953125, -46.01953125}},
        {14, {-110.0, -70.01953125, -30.01953125}, {-130.0, -90.01953125, -50.01953125}},
        {15, {-114.0, -74.01953125, -34.01953125}, {-134.0, -94.01953125, -54.01953125}},
        {16, {-120.0, -80.01953125, -40.01953125}, {-140.0, -100.01953125, -60.01953125}},
        {17, {-120.0, -90.01953125, -50.01953125}, {-140.0, -110.01953125, -70.01953125}},
    };
    for (const RangeRow& r : rows) {
        const std::string range = "range " + std::to_string(r.range);
        reset();
        g_typedb.loaded.setup.channel_gain[0][1] = static_cast<std::int16_t>(r.range);
        expect_edges(1, 0, r.first, "B " + range);
        // Added on top of the settings just checked, so the second call differs from the first by
        // the filter alone.
        g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
        g_typedb.loaded.setup.filter_type[0][1] = 3;
        expect_edges(1, 0, r.second, "filtered B " + range);

        reset();  // THD reads the range of its input channel
        // Channel and flag are set for chain step 2 and read back with step 2, so a lookup that
        // ignored the step would miss them.
        g_typedb.loaded.setup.T_IN[2][0] = 3;
        g_typedb.loaded.setup.channel_gain[0][3] = static_cast<std::int16_t>(r.range);
        expect_edges(6, 2, r.first, "THD " + range);
        g_typedb.loaded.setup.T_GAIN[2][0] = 1;
        expect_edges(6, 2, r.second, "filtered THD " + range);
    }
}

// The span is 80 - 10 * range and the top is -10 * offset. Range 4 with offset 1 runs from -50 to
// -10, and count 2047 reads -50 + 40 * 2047 / 4096 = -30.009765625. The offset never exceeds the
// range in these rows, so no bottom falls below -80.
TEST_F(UnitsTest, CurveValueToUnitOverEveryDisplayRangeAndOffset) {
    struct Row {
        int range, offset;
        double expected[3];
    };
    // 0 dBV gain range; the span narrows with the range, the offset lowers the top 10 dB a step.
    const Row level[] = {
        {0, 0, {-80.0, -40.01953125, -0.01953125}},
        {1, 0, {-70.0, -35.0170898438, -0.01708984375}},
        {1, 1, {-80.0, -45.0170898438, -10.0170898438}},
        {2, 0, {-60.0, -30.0146484375, -0.0146484375}},
        {2, 1, {-70.0, -40.0146484375, -10.0146484375}},
        {2, 2, {-80.0, -50.0146484375, -20.0146484375}},
        {3, 0, {-50.0, -25.0122070312, -0.01220703125}},
        {3, 1, {-60.0, -35.0122070312, -10.0122070312}},
        {3, 2, {-70.0, -45.0122070312, -20.0122070312}},
        {3, 3, {-80.0, -55.0122070312, -30.0122070312}},
        {4, 0, {-40.0, -20.009765625, -0.009765625}},
        {4, 1, {-50.0, -30.009765625, -10.009765625}},
        {4, 2, {-60.0, -40.009765625, -20.009765625}},
        {4, 3, {-70.0, -50.009765625, -30.009765625}},
        {4, 4, {-80.0, -60.009765625, -40.009765625}},
        {5, 0, {-30.0, -15.0073242188, -0.00732421875}},
        {5, 1, {-40.0, -25.0073242188, -10.0073242188}},
        {5, 2, {-50.0, -35.0073242188, -20.0073242188}},
        {5, 3, {-60.0, -45.0073242188, -30.0073242188}},
        {5, 4, {-70.0, -55.0073242188, -40.0073242188}},
        {5, 5, {-80.0, -65.0073242188, -50.0073242188}},
        {6, 0, {-20.0, -10.0048828125, -0.0048828125}},
        {6, 1, {-30.0, -20.0048828125, -10.0048828125}},
        {6, 2, {-40.0, -30.0048828125, -20.0048828125}},
        {6, 3, {-50.0, -40.0048828125, -30.0048828125}},
        {6, 4, {-60.0, -50.0048828125, -40.0048828125}},
        {6, 5, {-70.0, -60.0048828125, -50.0048828125}},
        {6, 6, {-80.0, -70.0048828125, -60.0048828125}},
        {7, 0, {-10.0, -5.00244140625, -0.00244140625}},
        {7, 1, {-20.0, -15.0024414062, -10.0024414062}},
        {7, 2, {-30.0, -25.0024414062, -20.0024414062}},
        {7, 3, {-40.0, -35.0024414062, -30.0024414062}},
        {7, 4, {-50.0, -45.0024414062, -40.0024414062}},
        {7, 5, {-60.0, -55.0024414062, -50.0024414062}},
        {7, 6, {-70.0, -65.0024414062, -60.0024414062}},
        {7, 7, {-80.0, -75.0024414062, -70.0024414062}},
    };
    // Three groups with no filter or relative display set must give identical results, each from
    // its own column of the setup.
    for (const Row& r : level)
        for (short g : {0, 3, 5}) {
            reset();
            g_typedb.loaded.setup.channel_gain[0][g] = 8;
            g_typedb.loaded.setup.display_range[0][g] = static_cast<std::int16_t>(r.range);
            g_typedb.loaded.setup.display_offset[0][g] = static_cast<std::int16_t>(r.offset);
            expect_edges(g, 0, r.expected,
                         "group " + std::to_string(g) + " range " + std::to_string(r.range) +
                             " offset " + std::to_string(r.offset));
        }
}

// Both scales span 50 - 10 * range, but the bottom lies at 10 * (range - offset) in dB and at 10 *
// (offset - range) in ohm. Negative ohm values are held at 0: range 3 with offset 2 would start at
// -10, so the bottom and the middle read 0 and only the top edge shows 9.995.
TEST_F(UnitsTest, ChannelCOverEveryDisplayRangeAndOffset) {
    struct Row {
        int range, offset;
        double ohm[3], dbr[3];
    };
    const Row rows[] = {
        {0, 0, {0.0, 24.9877929688, 49.9877929688}, {0.0, 24.9877929688, 49.9877929688}},
        {1, 0, {0.0, 9.990234375, 29.990234375}, {10.0, 29.990234375, 49.990234375}},
        {1, 1, {0.0, 19.990234375, 39.990234375}, {0.0, 19.990234375, 39.990234375}},
        {2, 0, {0.0, 0.0, 9.99267578125}, {20.0, 34.9926757812, 49.9926757812}},
        {2, 1, {0.0, 4.99267578125, 19.9926757812}, {10.0, 24.9926757812, 39.9926757812}},
        {2, 2, {0.0, 14.9926757812, 29.9926757812}, {0.0, 14.9926757812, 29.9926757812}},
        {3, 0, {0.0, 0.0, 0.0}, {30.0, 39.9951171875, 49.9951171875}},
        {3, 1, {0.0, 0.0, 0.0}, {20.0, 29.9951171875, 39.9951171875}},
        {3, 2, {0.0, 0.0, 9.9951171875}, {10.0, 19.9951171875, 29.9951171875}},
        {3, 3, {0.0, 9.9951171875, 19.9951171875}, {0.0, 9.9951171875, 19.9951171875}},
        {4, 0, {0.0, 0.0, 0.0}, {40.0, 44.9975585938, 49.9975585938}},
        {4, 1, {0.0, 0.0, 0.0}, {30.0, 34.9975585938, 39.9975585938}},
        {4, 2, {0.0, 0.0, 0.0}, {20.0, 24.9975585938, 29.9975585938}},
        {4, 3, {0.0, 0.0, 0.0}, {10.0, 14.9975585938, 19.9975585938}},
        {4, 4, {0.0, 4.99755859375, 9.99755859375}, {0.0, 4.99755859375, 9.99755859375}},
    };
    for (const Row& r : rows) {
        const std::string what =
            " range " + std::to_string(r.range) + " offset " + std::to_string(r.offset);
        reset();
        g_typedb.loaded.setup.display_range[0][2] = static_cast<std::int16_t>(r.range);
        g_typedb.loaded.setup.display_offset[0][2] = static_cast<std::int16_t>(r.offset);
        expect_edges(2, 0, r.dbr, "dBR" + what);
        // Switches the same range and offset from dB to ohm. The reset at the start of the next
        // pass has to clear the flag again, or its dB check would read ohm.
        g_typedb.loaded.setup.lin_log[0][2] = 1;
        expect_edges(2, 0, r.ohm, "ohm" + what);
    }
}

// Unfiltered tops fall by 10 dB a gain from 120 at gain 1 to -50 at gain 18, start again at 180
// for gain 19 down to 130 at gain 24, and are -60 and -70 for 25 and 26. Results are held within
// -120 and 120, which is why gain 19 reads 100, 120, 120.
TEST_F(UnitsTest, MicrophoneTopsOverEveryGain) {
    // Unfiltered, then filtered: only gains 1..7, 23 and 24 keep a top of their own.
    const RangeRow rows[] = {
        {1, {40.0, 79.98046875, 119.98046875}, {20.0, 59.98046875, 99.98046875}},
        {2, {30.0, 69.98046875, 109.98046875}, {10.0, 49.98046875, 89.98046875}},
        {3, {20.0, 59.98046875, 99.98046875}, {0.0, 39.98046875, 79.98046875}},
        {4, {10.0, 49.98046875, 89.98046875}, {-10.0, 29.98046875, 69.98046875}},
        {5, {0.0, 39.98046875, 79.98046875}, {-20.0, 19.98046875, 59.98046875}},
        {6, {-10.0, 29.98046875, 69.98046875}, {-30.0, 9.98046875, 49.98046875}},
        {7, {-20.0, 19.98046875, 59.98046875}, {-40.0, -0.01953125, 39.98046875}},
        {8, {-30.0, 9.98046875, 49.98046875}, {-80.0, -40.01953125, -0.01953125}},
        {9, {-40.0, -0.01953125, 39.98046875}, {-80.0, -40.01953125, -0.01953125}},
        {10, {-50.0, -10.01953125, 29.98046875}, {-80.0, -40.01953125, -0.01953125}},
        {11, {-60.0, -20.01953125, 19.98046875}, {-80.0, -40.01953125, -0.01953125}},
        {12, {-70.0, -30.01953125, 9.98046875}, {-80.0, -40.01953125, -0.01953125}},
        {13, {-80.0, -40.01953125, -0.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {14, {-90.0, -50.01953125, -10.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {15, {-100.0, -60.01953125, -20.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {16, {-110.0, -70.01953125, -30.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {17, {-120.0, -80.01953125, -40.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {18, {-120.0, -90.01953125, -50.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {19, {100.0, 120.0, 120.0}, {-80.0, -40.01953125, -0.01953125}},
        {20, {90.0, 120.0, 120.0}, {-80.0, -40.01953125, -0.01953125}},
        {21, {80.0, 119.98046875, 120.0}, {-80.0, -40.01953125, -0.01953125}},
        {22, {70.0, 109.98046875, 120.0}, {-80.0, -40.01953125, -0.01953125}},
        {23, {60.0, 99.98046875, 120.0}, {40.0, 79.98046875, 119.98046875}},
        {24, {50.0, 89.98046875, 120.0}, {30.0, 69.98046875, 109.98046875}},
        {25, {-120.0, -100.01953125, -60.01953125}, {-80.0, -40.01953125, -0.01953125}},
        {26, {-120.0, -110.01953125, -70.01953125}, {-80.0, -40.01953125, -0.01953125}},
    };
    for (const RangeRow& r : rows) {
        const std::string gain = "gain " + std::to_string(r.range);
        reset();
        g_typedb.loaded.setup.spl_gain[0][3] = static_cast<std::int16_t>(r.range);
        // Range 4 would put the top at 20 dBV. No row expects the same values from it and from its
        // microphone gain except where the two tops agree, so a mix-up shows in the others.
        g_typedb.loaded.setup.channel_gain[0][3] = 4;  // not read
        expect_edges(3, 0, r.first, gain);
        g_typedb.loaded.setup.F4_GAIN[0][0] = 1;
        g_typedb.loaded.setup.filter_type[0][3] = 2;
        expect_edges(3, 0, r.second, "filtered " + gain);
    }
}

// SPL tops fall by 10 dB a range, from 210 to 60. The limits of the microphone scale do not apply:
// range 0 reads up to 209.98. The filter simply takes off 20 dB, so filtered range 15 reaches a
// top of 40, lower than any unfiltered range in the table.
TEST_F(UnitsTest, SplTopsOverEveryRange) {
    // Unfiltered, then filtered: two ranges lower.
    const RangeRow rows[] = {
        {0, {130.0, 169.98046875, 209.98046875}, {110.0, 149.98046875, 189.98046875}},
        {1, {120.0, 159.98046875, 199.98046875}, {100.0, 139.98046875, 179.98046875}},
        {2, {110.0, 149.98046875, 189.98046875}, {90.0, 129.98046875, 169.98046875}},
        {3, {100.0, 139.98046875, 179.98046875}, {80.0, 119.98046875, 159.98046875}},
        {4, {90.0, 129.98046875, 169.98046875}, {70.0, 109.98046875, 149.98046875}},
        {5, {80.0, 119.98046875, 159.98046875}, {60.0, 99.98046875, 139.98046875}},
        {6, {70.0, 109.98046875, 149.98046875}, {50.0, 89.98046875, 129.98046875}},
        {7, {60.0, 99.98046875, 139.98046875}, {40.0, 79.98046875, 119.98046875}},
        {8, {50.0, 89.98046875, 129.98046875}, {30.0, 69.98046875, 109.98046875}},
        {9, {40.0, 79.98046875, 119.98046875}, {20.0, 59.98046875, 99.98046875}},
        {10, {30.0, 69.98046875, 109.98046875}, {10.0, 49.98046875, 89.98046875}},
        {11, {20.0, 59.98046875, 99.98046875}, {0.0, 39.98046875, 79.98046875}},
        {12, {10.0, 49.98046875, 89.98046875}, {-10.0, 29.98046875, 69.98046875}},
        {13, {0.0, 39.98046875, 79.98046875}, {-20.0, 19.98046875, 59.98046875}},
        {14, {-10.0, 29.98046875, 69.98046875}, {-30.0, 9.98046875, 49.98046875}},
        {15, {-20.0, 19.98046875, 59.98046875}, {-40.0, -0.01953125, 39.98046875}},
    };
    for (const RangeRow& r : rows) {
        const std::string range = "SPL range " + std::to_string(r.range);
        reset();
        g_typedb.loaded.setup.spl_scale[0][6] = 1;
        g_typedb.loaded.setup.spl_range[0][6] = static_cast<std::int16_t>(r.range);
        g_typedb.loaded.setup.spl_gain[0][6] = 3;  // not read on the SPL scale
        expect_edges(6, 0, r.first, "THD " + range);
        // The flag of chain step 0 is enough to shift THD by 20 dB; filter_type stays untouched.
        g_typedb.loaded.setup.T_GAIN[0][0] = 1;
        expect_edges(6, 0, r.second, "filtered THD " + range);
    }
}

// With display range 7 the span is 10 dB, so the rows stay on or above the -100 floor: the lowest
// one, offset 7 with the filter gain, ends at -20 - 70 - 10 = -100.
TEST_F(UnitsTest, RelativeDisplaysOverEveryOffset) {
    struct Row {
        int offset;
        double plain[3], filter_gain[3];
    };
    // 10 dB span; the top is 0 dB, -20 dB with the filter gain, lowered 10 dB per offset.
    const Row rows[] = {
        {0, {-10.0, -5.00244140625, -0.00244140625}, {-30.0, -25.0024414062, -20.0024414062}},
        {1, {-20.0, -15.0024414062, -10.0024414062}, {-40.0, -35.0024414062, -30.0024414062}},
        {2, {-30.0, -25.0024414062, -20.0024414062}, {-50.0, -45.0024414062, -40.0024414062}},
        {3, {-40.0, -35.0024414062, -30.0024414062}, {-60.0, -55.0024414062, -50.0024414062}},
        {4, {-50.0, -45.0024414062, -40.0024414062}, {-70.0, -65.0024414062, -60.0024414062}},
        {5, {-60.0, -55.0024414062, -50.0024414062}, {-80.0, -75.0024414062, -70.0024414062}},
        {6, {-70.0, -65.0024414062, -60.0024414062}, {-90.0, -85.0024414062, -80.0024414062}},
        {7, {-80.0, -75.0024414062, -70.0024414062}, {-100.0, -95.0024414062, -90.0024414062}},
    };
    for (const Row& r : rows) {
        const std::string offset = " offset " + std::to_string(r.offset);
        reset();
        for (short g : {1, 3, 4, 6}) {
            g_typedb.loaded.setup.display_range[0][g] = 7;
            g_typedb.loaded.setup.display_offset[0][g] = static_cast<std::int16_t>(r.offset);
        }
        // Value 1 selects the relative dB display; the earlier cases use 2 for percent. These
        // flags are indexed by system alone, while T_DISP needs the chain step first.
        g_typedb.loaded.setup.F2_DISP[0] = g_typedb.loaded.setup.F4_DISP[0] =
            g_typedb.loaded.setup.F3_DISP[0] = 1;
        g_typedb.loaded.setup.T_DISP[0][0] = 1;
        g_typedb.loaded.setup.T_GAIN[0][0] = 1;  // no column of its own for THD
        expect_edges(1, 0, r.plain, "B" + offset);
        expect_edges(6, 0, r.plain, "THD" + offset);
        expect_edges(4, 0, r.plain, "C2" + offset);
        // Set without a filter_type, which is enough to shift a relative display by 20 dB.
        g_typedb.loaded.setup.F4_GAIN[0][0] = 1;
        expect_edges(3, 0, r.filter_gain, "D with filter gain" + offset);
    }
}

// The centre lies at -10 * offset and each side reaches 100 - 10 * range. Range 5 with offset 2
// runs from -20 - 50 = -70 to just under 30. Results are held within -100 and 100, so range 0 with
// offset -9 reads 100 at the top, not 189.95.
TEST_F(UnitsTest, BlPercentOverEveryRangeAndOffset) {
    struct Row {
        int range, offset;
        double expected[3];  // at 0, the centre 2048 and 4095
    };
    const Row rows[] = {
        {0, -9, {-10.0, 90.0, 100.0}},           {0, -8, {-20.0, 80.0, 100.0}},
        {0, -7, {-30.0, 70.0, 100.0}},           {0, -6, {-40.0, 60.0, 100.0}},
        {0, -5, {-50.0, 50.0, 100.0}},           {0, -4, {-60.0, 40.0, 100.0}},
        {0, -3, {-70.0, 30.0, 100.0}},           {0, -2, {-80.0, 20.0, 100.0}},
        {0, -1, {-90.0, 10.0, 100.0}},           {0, 0, {-100.0, 0.0, 99.951171875}},
        {0, 1, {-100.0, -10.0, 89.951171875}},   {0, 2, {-100.0, -20.0, 79.951171875}},
        {0, 3, {-100.0, -30.0, 69.951171875}},   {0, 4, {-100.0, -40.0, 59.951171875}},
        {0, 5, {-100.0, -50.0, 49.951171875}},   {0, 6, {-100.0, -60.0, 39.951171875}},
        {0, 7, {-100.0, -70.0, 29.951171875}},   {0, 8, {-100.0, -80.0, 19.951171875}},
        {0, 9, {-100.0, -90.0, 9.951171875}},    {1, 0, {-90.0, 0.0, 89.9560546875}},
        {2, 0, {-80.0, 0.0, 79.9609375}},        {3, 0, {-70.0, 0.0, 69.9658203125}},
        {4, 0, {-60.0, 0.0, 59.970703125}},      {5, 0, {-50.0, 0.0, 49.9755859375}},
        {6, 0, {-40.0, 0.0, 39.98046875}},       {7, 0, {-30.0, 0.0, 29.9853515625}},
        {8, 0, {-20.0, 0.0, 19.990234375}},      {9, 0, {-10.0, 0.0, 9.9951171875}},
        {5, 2, {-70.0, -20.0, 29.9755859375}},   {5, -2, {-30.0, 20.0, 69.9755859375}},
        {9, 9, {-100.0, -90.0, -80.0048828125}}, {9, -9, {80.0, 90.0, 99.9951171875}},
    };
    for (const Row& r : rows) {
        // No reset is needed between rows, as each one overwrites both fields. System 1 is used
        // here, and the converter is told so by its last argument.
        g_typedb.loaded.setup.display_range[1][8] = static_cast<std::int16_t>(r.range);
        g_typedb.loaded.setup.display_offset[1][8] = static_cast<std::int16_t>(r.offset);
        // The middle value is 2048 and not the 2047 of kEdges, because 2048 falls exactly on the
        // centre and so gives the offset as a whole number.
        const short values[3] = {0, 2048, 4095};
        for (int e = 0; e < 3; ++e)
            EXPECT_NEAR(raw_to_percent(g_typedb.loaded, values[e], 1), r.expected[e], kTol)
                << "range " << r.range << " offset " << r.offset << " at " << values[e];
    }
}

// The tops are those of the level channels, but nothing is clamped: range 17 reads -130 at count
// 0, where curve_value_to_unit would give -120.
TEST_F(UnitsTest, NoiseCheckOverEveryGainRange) {
    struct Row {
        int gain;
        double expected[3];
    };
    const Row rows[] = {
        {0, {-40.0, -0.01953125, 39.98046875}},     {1, {-46.0, -6.01953125, 33.98046875}},
        {2, {-50.0, -10.01953125, 29.98046875}},    {3, {-54.0, -14.01953125, 25.98046875}},
        {4, {-60.0, -20.01953125, 19.98046875}},    {5, {-66.0, -26.01953125, 13.98046875}},
        {6, {-70.0, -30.01953125, 9.98046875}},     {7, {-74.0, -34.01953125, 5.98046875}},
        {8, {-80.0, -40.01953125, -0.01953125}},    {9, {-86.0, -46.01953125, -6.01953125}},
        {10, {-90.0, -50.01953125, -10.01953125}},  {11, {-94.0, -54.01953125, -14.01953125}},
        {12, {-100.0, -60.01953125, -20.01953125}}, {13, {-106.0, -66.01953125, -26.01953125}},
        {14, {-110.0, -70.01953125, -30.01953125}}, {15, {-114.0, -74.01953125, -34.01953125}},
        {16, {-120.0, -80.01953125, -40.01953125}}, {17, {-130.0, -90.01953125, -50.01953125}},
    };
    for (const Row& r : rows) {
        // Entry [3][1] is read back below with 1 and then 3. It is the only setting involved, so
        // overwriting it makes each row independent of the last.
        g_typedb.loaded.setup.N_GAIN[3][1] = r.gain;
        for (int e = 0; e < 3; ++e)
            EXPECT_NEAR(raw_to_db_range(g_typedb.loaded, kEdges[e], 1, 3), r.expected[e], kTol)
                << "N_GAIN " << r.gain << " at " << kEdges[e];
    }
}

}  // namespace
