/*
 * Checks how a curve code becomes the number drawn at a point: the code picks a buffer, system and
 * point pick the entry, and the display window of the curve's group scales it. The tests write
 * values straight into the buffers and setup of g_typedb and read them back through the functions
 * under test, so settings carry over from one step to the next within a test. Further tests turn
 * raw phase values into degrees and codes into legend texts. Statistics come from outside
 * g_typedb, through a HeldStatisticsSources that has to be in scope before they are read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graph/curve_codes.h"
#include "graph/tests/fixture.h"

namespace {

class CurveCodes : public GraphTest {};

// On channel A a range of 1 stretches the curve by 8/7 above a floor that the offset lowers: 512
// at offset 0, and 0 at offset 1. So 4095 becomes (4095 - 512) * 8/7, while 3584 at offset 1
// becomes 4096 and is held at 4095. Code 16 ignores the offset of 3 and gives 4095 - 1000.
TEST_F(CurveCodes, DisplayWindowScaling) {
    struct Case {
        int code, group, range, offset, stored, shown;
    } cases[] = {
        {3, 0, 0, 0, 1234, 1234},                             // full window: unchanged
        {3, 0, 1, 0, 512, 0},      {3, 0, 1, 0, 4095, 4094},  // 3583 * 8/7 truncated
        {3, 0, 1, 1, 3584, 4095},                             // 4096 clamped
        {16, 0, 0, 3, 1000, 3095},  // output compression: upside down, no offset
        {3, 2, 1, 0, 819, 0},       // channel C steps by fifths
        {3, 2, 1, 0, 2000, 1476},   // (2000 - 819) * 1.25
    };
    for (const Case& c : cases) {
        g_typedb.loaded.setup.display_range[0][c.group] = static_cast<short>(c.range);
        g_typedb.loaded.setup.display_offset[0][c.group] = static_cast<short>(c.offset);
        // The value goes into both buffers so that one loop serves the measured and the output
        // compression codes.
        g_typedb.loaded.curves.input_data[c.group * INPUT_BLOCK + 7] = static_cast<short>(c.stored);
        g_typedb.loaded.curves.co_out_curve[7] = static_cast<short>(c.stored);
        EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 7, c.group, 0, c.code), c.shown)
            << c.code << " " << c.stored;
    }
}

TEST_F(CurveCodes, CodesFetchTheirBuffers) {
    g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_HI2, 0) + 3] = 500;
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 3, 9, 0, 72),
              0);  // pass line below 0 draws at 0
    g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_HI2, 0) + 3] = 1000;
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 3, 9, 0, 72), 386);
    g_typedb.loaded.curves.master_ref_curve[4] = 111;
    // The master reference is one curve for all systems, so the index of the system must not shift
    // the read.
    for (int s = 0; s < 3; ++s) EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 4, 0, s, 12), 111);
    // The curve behind code 5 has a block of 500 points per system. Only system index 1 is filled
    // here, so index 0 still reads 0.
    g_typedb.loaded.curves.co_curve[500 + 4] = 222;
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 4, 0, 1, 5), 222);
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 4, 0, 0, 5), 0);
    // Codes 1 and 2 in the C2 panel read the C2 limits, not system 2's channel A.
    g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_C2, 0) + 2] = 2500;
    // A decoy: 77 would come back if the C2 panel were taken for an ordinary channel offset.
    g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(1, 0) + 2] = 77;
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 2, 4, 0, 1), 2500);
    // Statistics read nothing while the utility holds no curves.
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 2, 0, 0, 9), 0);
    // Five sections of 5500 values, each with 500 points for eleven groups.
    std::vector<std::int16_t> stats(27500);
    std::int16_t* curves = stats.data();
    // It is given the address of the local pointer, so it is declared after the pointer and the
    // vector and goes out of scope before them.
    const HeldStatisticsSources held({.curves = &curves});
    stats[11000 + 2 * 500 + 6] = 1500;
    // 13000 is the average section at 11000 plus 4 * 500, the block of group 4. Code 39 reads it
    // although the call passes group 2.
    stats[13000 + 6] = 1600;
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 6, 2, 0, 10), 1500);
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 6, 2, 0, 39), 1600);
    // A code that names no curve reads the measured curve of the group.
    EXPECT_EQ(get_curve_point_value(g_typedb.loaded, 6, 1, 0, 27), kData);
}

// Each extra test's codes read that test's limits of the system, its
// measured curve and its statistics block, and scale by that test's range.
TEST_F(CurveCodes, ExtraTestCodesReadAndScaleByTheirTest) {
    auto& cv = g_typedb.loaded.curves;
    enum Buffer { Upper, Lower, Measured };
    struct Case {
        int code;
        Buffer buffer;
        int block;  // LIMIT_* or, for a measured curve, the group
    } cases[] = {
        {35, Upper, LIMIT_C2},       {36, Lower, LIMIT_C2},     {37, Measured, GROUP_C2},
        {43, Upper, LIMIT_PHASE},    {44, Lower, LIMIT_PHASE},  {45, Measured, GROUP_PHASE},
        {51, Upper, LIMIT_THD},      {52, Lower, LIMIT_THD},    {53, Measured, GROUP_THD},
        {59, Measured, GROUP_NOISE}, {60, Upper, LIMIT_NOISE},  {61, Upper, LIMIT_BL},
        {62, Lower, LIMIT_BL},       {63, Measured, GROUP_BL},  {69, Measured, GROUP_HI2},
        {70, Upper, LIMIT_HI2},      {71, Lower, LIMIT_HI2},    {73, Upper, LIMIT_R23},
        {74, Lower, LIMIT_R23},      {75, Measured, GROUP_R23},
    };
    // System index 1 makes a limit offset that leaves out the system read the wrong block.
    // Measured curves and statistics are indexed by group alone.
    const int s = 1, i = 3;
    // The value rises with every case and runs on into the statistics, so an entry left by an
    // earlier case can't pass for the expected one.
    std::int16_t value = 100;
    for (const Case& c : cases) {
        std::int16_t* at = c.buffer == Measured ? cv.input_data + c.block * INPUT_BLOCK + i
                           : c.buffer == Upper
                               ? cv.upper_limit_x + limit_block_offset(c.block, s) + i
                               : cv.lower_limit_x + limit_block_offset(c.block, s) + i;
        *at = ++value;
        // The group passed is 0 throughout, so the code alone has to lead to the test's buffer.
        EXPECT_EQ(fetch_curve_point(g_typedb.loaded, i, 0, s, c.code), value) << c.code;
    }

    std::vector<std::int16_t> stats(27500);
    std::int16_t* curves = stats.data();
    const HeldStatisticsSources held({.curves = &curves});
    struct StatCase {
        int code, section, group;
    } stat_cases[] = {
        {38, 0, GROUP_C2},         // minimum
        {47, 11000, GROUP_PHASE},  // average
        {56, 5500, GROUP_THD},     // maximum
        {67, 16500, GROUP_BL},     // +n sigma
        {80, 22000, GROUP_R23},    // -n sigma
    };
    for (const StatCase& c : stat_cases) {
        // For example, code 80 with group 10 reads 22000 + 10 * 500 + 3 = 27003.
        stats[c.section + c.group * 500 + i] = ++value;
        EXPECT_EQ(fetch_curve_point(g_typedb.loaded, i, 0, s, c.code), value) << c.code;
    }

    struct ScaleCase {
        int code, group, shown;
    } scale_cases[] = {
        {45, GROUP_PHASE, 0}, {53, GROUP_THD, 0},   {59, GROUP_NOISE, 0},
        {63, GROUP_BL, 0},    {70, GROUP_HI2, 512},  // Hi-2 is drawn as stored
        {75, GROUP_R23, 0},
    };
    auto& su = g_typedb.loaded.setup;
    for (const ScaleCase& c : scale_cases) {
        // Only the range of the test in question may be 1. If the scaling took the range of
        // another group, 512 would come back unchanged instead of 0.
        for (auto& range : su.display_range[0]) range = 0;
        su.display_range[0][c.group] = 1;  // 512 is the floor of the first zoom step
        EXPECT_EQ(display_curve_value(g_typedb.loaded, 512, 0, 0, c.code), c.shown) << c.code;
    }
}

TEST_F(CurveCodes, PhaseDegreesByRangeMode) {
    auto& su = g_typedb.loaded.setup;
    // The ends of the raw range give exactly 360 degrees either way, although 4095 lies 2048 above
    // the middle value 2047 and the plain ratio would slightly exceed 360.
    EXPECT_DOUBLE_EQ(phase_raw_to_degrees(g_typedb.loaded, 0, 4095, 0, 0), 360.0);
    EXPECT_DOUBLE_EQ(phase_raw_to_degrees(g_typedb.loaded, 0, 0, 0, 0), -360.0);
    // Mode 3 changes the span along the curve: single at first, doubled from P_ST2XPT, fourfold
    // from P_ST4XPT. The fourfold start wins when it comes first, so point 60 is already at 4 *
    // -360.
    su.P_SCALE[0][0] = 3;
    su.P_ST2XPT[0][0] = 100;
    su.P_ST4XPT[0][0] = 50;  // the doubled range is empty
    EXPECT_DOUBLE_EQ(phase_raw_to_degrees(g_typedb.loaded, 49, 0, 0, 0), -360.0);
    EXPECT_DOUBLE_EQ(phase_raw_to_degrees(g_typedb.loaded, 60, 0, 0, 0), -1440.0);
    su.P_ST4XPT[0][0] = 200;
    // 3047 is 1000 above the middle value, about 175.9 degrees, and point 150 now lies in the
    // doubled stretch, which makes it about 351.7.
    EXPECT_NEAR(phase_raw_to_degrees(g_typedb.loaded, 150, 3047, 0, 0), 2 * 360 * 1000 / 2047.0,
                1e-9);
    // Mode 4 gives 0 even for the raw value that was 360 degrees in mode 0.
    su.P_SCALE[0][0] = 4;
    EXPECT_DOUBLE_EQ(phase_raw_to_degrees(g_typedb.loaded, 0, 4095, 0, 0), 0.0);
}

TEST_F(CurveCodes, LegendTexts) {
    auto& su = g_typedb.loaded.setup;
    // Phase is laid over channel B, which is why code 44 has a text for group 1 in the table.
    su.P_CH[0][0] = 1;
    struct Case {
        int code, group;
        const char* text;
    } cases[] = {
        {1, 1, "Ch B Upper "},
        {44, 1, "Phase Low  "},
        {39, 0, ""},
        {39, 2, "Ch C2 Ave. "},
        {24, 3, "Ch D Min.  "},
        {27, 0, "Ch A +3STD "},
        {58, 6, "Thd -3STD  "},
        {16, 0, ""},
        {80, 10, "R-23 -3STD "},
        {37, 4, "Ch C2 R&B  "},
        {72, 9, "Hi-2 Pass  "},
    };
    // The padding blanks are part of the comparison. A code can have a text in one group and none
    // in another, as code 39 does for groups 2 and 0.
    for (const Case& c : cases)
        EXPECT_EQ(curve_legend_text(g_typedb.loaded, c.code, c.group, 0, 0), c.text) << c.code;
    // With phase moved to channel D, its limit has no legend in channel B's panel any more.
    su.P_CH[0][0] = 3;
    EXPECT_EQ(curve_legend_text(g_typedb.loaded, 44, 1, 0, 0), "");
    // Option 29 holds the n of the sigma curves as text padded to three characters. The fixture
    // starts it at 3.
    set_option(29, "2  ");
    EXPECT_EQ(curve_legend_text(g_typedb.loaded, 58, 6, 0, 0), "Thd-2STD  ");
    EXPECT_EQ(curve_legend_text(g_typedb.loaded, 14, 0, 0, 0), "Ch A +2STD ");
    // An invalid n is 3, as the statistics curves are computed with it.
    for (const char* sigma : {"0  ", "   ", "9  "}) {
        set_option(29, sigma);
        EXPECT_EQ(curve_legend_text(g_typedb.loaded, 58, 6, 0, 0), "Thd -3STD  ");
        EXPECT_EQ(curve_legend_text(g_typedb.loaded, 14, 0, 0, 0), "Ch A +3STD ");
    }
}

}  // namespace
