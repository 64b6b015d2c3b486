#include <gtest/gtest.h>

#include <cmath>

#include "curves/units.h"
#include "fixture.h"

namespace {

class UnitsTest : public CurvesState {};

constexpr double kTol = 1e-6;

struct RawCase {
    const char* name;
    short channel, value, linear, gain;
    double expected;
};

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
    for (const RawCase& c : cases)
        EXPECT_NEAR(raw_to_display_value(c.channel, c.value, c.linear, c.gain), c.expected, kTol)
            << c.name;
}

TEST_F(UnitsTest, RawToDisplayValueTakesTheSplRangeOfTheActiveSystem) {
    g_multi_system = 1;
    g_system_number = 2;
    g_setup.spl_scale[1][0] = 1;
    g_setup.spl_range[1][0] = 11;  // top 100 dB SPL
    EXPECT_NEAR(raw_to_display_value(0, 4095, 0, 8), 99.98046875, kTol);
    g_setup.spl_range[1][0] = 15;  // top 60
    EXPECT_NEAR(raw_to_display_value(0, 0, 0, 8), -20.0, kTol);
    // System 0 is not the active one: its channel stays on dBV.
    g_system_number = 1;
    EXPECT_NEAR(raw_to_display_value(0, 4095, 0, 8), -0.01953125, kTol);
}

struct UnitCase {
    const char* name;
    void (*setup)();
    short group, value;
    int step;
    double expected;
};

void none() {}

TEST_F(UnitsTest, CurveValueToUnitFollowsTheGroupsDisplaySettings) {
    const UnitCase cases[] = {
        // dBV tops by gain range, display range and offset.
        {"dBV top of 0 dB range", [] { g_setup.channel_gain[0][0] = 8; }, 0, 4095, 0, -0.01953125},
        {"dBV bottom of 0 dB range", [] { g_setup.channel_gain[0][0] = 8; }, 0, 0, 0, -80.0},
        {"range 17 reads -50 dB", [] { g_setup.channel_gain[0][0] = 17; }, 0, 4095, 0,
         -50.01953125},
        {"range 17 clamped at -120", [] { g_setup.channel_gain[0][0] = 17; }, 0, 0, 0, -120.0},
        {"range 0 top", none, 3, 4095, 0, 39.98046875},
        {"zoom 40 dB, offset 1",
         [] {
             g_setup.channel_gain[0][1] = 8;
             g_setup.display_range[0][1] = 4;
             g_setup.display_offset[0][1] = 1;
         },
         1, 2048, 0, -30.0},
        // Filtered measurements lie 20 dB lower.
        {"filtered B",
         [] {
             g_setup.channel_gain[0][1] = 8;
             g_setup.F2_GAIN[0][0] = 1;
             g_setup.filter_type[0][1] = 2;
         },
         1, 4095, 0, -20.01953125},
        {"filter gain without a filter",
         [] {
             g_setup.channel_gain[0][1] = 8;
             g_setup.F2_GAIN[0][0] = 1;
         },
         1, 4095, 0, -0.01953125},
        {"filtered D clamped at -140",
         [] {
             g_setup.channel_gain[0][3] = 17;
             g_setup.F4_GAIN[0][0] = 1;
             g_setup.filter_type[0][3] = 1;
         },
         3, 0, 0, -140.0},
        {"THD uses T_IN's gain and is always in dB",
         [] {
             g_setup.T_IN[0][0] = 3;
             g_setup.channel_gain[0][3] = 4;
             g_setup.channel_gain[0][6] = 8;
             g_setup.lin_log[0][6] = 1;
         },
         6, 4095, 0, 19.98046875},
        {"THD gain of its chain step",
         [] {
             g_setup.channel_gain[0][0] = 8;
             g_setup.T_GAIN[2][0] = 1;
         },
         6, 4095, 2, -20.01953125},
        // Microphone gains.
        {"mic gain 1", [] { g_setup.spl_gain[0][0] = 1; }, 0, 4095, 0, 119.98046875},
        {"mic gain 19 clamped at 120", [] { g_setup.spl_gain[0][0] = 19; }, 0, 4095, 0, 120.0},
        {"mic gain 26 clamped at -120", [] { g_setup.spl_gain[0][0] = 26; }, 0, 0, 0, -120.0},
        {"mic gain with offset 2",
         [] {
             g_setup.spl_gain[0][0] = 5;
             g_setup.display_offset[0][0] = 2;
         },
         0, 4095, 0, 59.98046875},
        {"filtered mic gain 1",
         [] {
             g_setup.spl_gain[0][1] = 1;
             g_setup.F2_GAIN[0][0] = 1;
             g_setup.filter_type[0][1] = 1;
         },
         1, 4095, 0, 99.98046875},
        {"filtered mic gain 23",
         [] {
             g_setup.spl_gain[0][1] = 23;
             g_setup.F2_GAIN[0][0] = 1;
             g_setup.filter_type[0][1] = 1;
         },
         1, 4095, 0, 119.98046875},
        {"filtered mic gain 10 has top 0",
         [] {
             g_setup.spl_gain[0][1] = 10;
             g_setup.F2_GAIN[0][0] = 1;
             g_setup.filter_type[0][1] = 1;
         },
         1, 4095, 0, -0.01953125},
        {"filtered mic gain 17 has top 0",
         [] {
             g_setup.spl_gain[0][6] = 17;
             g_setup.T_GAIN[0][0] = 1;
         },
         6, 0, 0, -80.0},
        {"mic gain out of table has top 0", [] { g_setup.spl_gain[0][0] = 40; }, 0, 4095, 0,
         -0.01953125},
        // Automatic SPL range.
        {"SPL range 11",
         [] {
             g_setup.spl_scale[0][0] = 1;
             g_setup.spl_gain[0][0] = 5;
             g_setup.spl_range[0][0] = 11;
         },
         0, 4095, 0, 99.98046875},
        {"filtered SPL range 11",
         [] {
             g_setup.spl_scale[0][3] = 1;
             g_setup.spl_range[0][3] = 11;
             g_setup.F4_GAIN[0][0] = 1;
             g_setup.filter_type[0][3] = 4;
         },
         3, 4095, 0, 79.98046875},
        {"SPL clamped at -20",
         [] {
             g_setup.spl_scale[0][0] = 1;
             g_setup.spl_range[0][0] = 15;
         },
         0, 0, 0, -20.0},
        // Relative displays.
        {"B relative", [] { g_setup.F2_DISP[0] = 1; }, 1, 4095, 0, -0.01953125},
        {"B relative with filter gain",
         [] {
             g_setup.F2_DISP[0] = 1;
             g_setup.F2_GAIN[0][0] = 1;
         },
         1, 4095, 0, -20.01953125},
        {"B percent, 20 dB down", [] { g_setup.F2_DISP[0] = 2; }, 1, 3072, 0, 10.0},
        {"D percent at the top", [] { g_setup.F4_DISP[0] = 2; }, 3, 4095, 0,
         100.0 * std::pow(10.0, -0.01953125 / 20)},
        {"THD percent of its chain step", [] { g_setup.T_DISP[1][0] = 2; }, 6, 3072, 1, 10.0},
        {"relative clamped at -100",
         [] {
             g_setup.F4_DISP[0] = 1;
             g_setup.display_offset[0][3] = 7;
         },
         3, 0, 0, -100.0},
        {"C2 relative", [] { g_setup.F3_DISP[0] = 1; }, 4, 3072, 0, -20.0},
        {"C2 percent at 0 dB", [] { g_setup.F3_DISP[0] = 2; }, 4, 4096 - 1, 0,
         100.0 * std::pow(10.0, -0.01953125 / 20)},
        {"C2 percent 20 dB down", [] { g_setup.F3_DISP[0] = 2; }, 4, 3072, 0, 10.0},
        // Channel C.
        {"channel C dB", none, 2, 4095, 0, 4095 / 81.92},
        {"channel C dB offset 1", [] { g_setup.display_offset[0][2] = 1; }, 2, 2048, 0, 15.0},
        {"channel C dB offset 1 clamped", [] { g_setup.display_offset[0][2] = 1; }, 2, 800, 0, 0.0},
        {"channel C ohm offset 1",
         [] {
             g_setup.lin_log[0][2] = 1;
             g_setup.display_offset[0][2] = 1;
         },
         2, 2048, 0, 35.0},
        // Linear level.
        {"linear A range 0", [] { g_setup.lin_log[0][0] = 1; }, 0, 4095, 0, 100.0 * 4095 / 4096},
        {"linear phase by its gain",
         [] {
             g_setup.lin_log[0][5] = 1;
             g_setup.channel_gain[0][5] = 8;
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
             g_setup.channel_gain[0][0] = 8;
             g_setup.display_range[0][0] = 9;
         },
         0, 0, 0, -10.0},
        {"gain 30 filtered reads the last column",
         [] {
             g_setup.channel_gain[0][3] = 30;
             g_setup.F4_GAIN[0][0] = 1;
             g_setup.filter_type[0][3] = 1;
         },
         3, 4095, 0, -70.01953125},
        {"T_IN out of range reads channel A",
         [] {
             g_setup.T_IN[0][0] = 9;
             g_setup.channel_gain[0][0] = 8;
         },
         6, 4095, 0, -0.01953125},
    };
    for (const UnitCase& c : cases) {
        reset();
        c.setup();
        EXPECT_NEAR(curve_value_to_unit(c.group, c.value, 0, c.step), c.expected, kTol) << c.name;
    }
}

TEST_F(UnitsTest, AbsoluteC2ReadsTheCurrentFromTheRun) {
    EXPECT_EQ(curve_value_to_unit(4, 4095, 0, 2), 0.0);  // nothing installed
    g_curve_links.c2_point_to_current_db = [](short value, int step) {
        return value / 100.0 + step;
    };
    EXPECT_NEAR(curve_value_to_unit(4, 4095, 0, 2), 42.95, kTol);
}

TEST_F(UnitsTest, SingleGroupConverters) {
    EXPECT_NEAR(raw_to_db50(4095, 0), 4095 / 81.92, kTol);
    EXPECT_NEAR(raw_to_db50(0, 0), 0.0, kTol);
    g_setup.lin_log[1][2] = 1;
    EXPECT_EQ(raw_to_db50(4095, 1), 0.0);

    EXPECT_NEAR(raw_to_percent(2048, 0), 0.0, kTol);
    EXPECT_NEAR(raw_to_percent(4095, 0), 100.0 * 2047 / 2048, kTol);
    EXPECT_NEAR(raw_to_percent(0, 0), -100.0, kTol);
    g_setup.display_offset[0][8] = -2;
    EXPECT_NEAR(raw_to_percent(2048, 0), 20.0, kTol);
    g_setup.display_range[0][8] = 5;  // span 50 %
    g_setup.display_offset[0][8] = 1;
    EXPECT_NEAR(raw_to_percent(2048, 0), -10.0, kTol);
    g_setup.display_offset[0][8] = -12;  // beyond the table: 90 %
    EXPECT_NEAR(raw_to_percent(0, 0), 40.0, kTol);

    g_setup.N_GAIN[1][2] = 8;
    EXPECT_NEAR(raw_to_db_range(4095, 2, 1), -0.01953125, kTol);
    g_setup.N_GAIN[1][2] = 17;
    EXPECT_NEAR(raw_to_db_range(0, 2, 1), -130.0, kTol);
    g_setup.N_GAIN[1][2] = 0x10000 + 8;  // low 16 bits
    EXPECT_NEAR(raw_to_db_range(4095, 2, 1), -0.01953125, kTol);

    EXPECT_NEAR(raw_to_db_m70(0), -70.0, kTol);
    EXPECT_NEAR(raw_to_db_m70(4095), 80.0 * 4095 / 4096 - 70, kTol);
    EXPECT_NEAR(raw_to_db40(0), -40.0, kTol);
    EXPECT_NEAR(raw_to_db40(2048), 0.0, kTol);
    EXPECT_NEAR(raw_to_db40(4095), 80.0 * 4095 / 4096 - 40, kTol);
}

TEST_F(UnitsTest, OutputLevelToVolts) {
    EXPECT_NEAR(out_level_to_volts(0), 14.0, kTol);
    EXPECT_NEAR(out_level_to_volts(950), 14.0 / std::pow(10.0, 0.475), kTol);
    EXPECT_NEAR(out_level_to_volts(2000), 1.4, kTol);
    g_ext_amp_vout = 20.0;
    EXPECT_NEAR(out_level_to_volts(2000), 1.4, kTol);  // amplifier absent
    g_ext_amplifier = 1;
    EXPECT_NEAR(out_level_to_volts(2000), 2.0, kTol);
    EXPECT_NEAR(level_to_output_voltage(0, 1), 20.0, kTol);
}

}  // namespace
