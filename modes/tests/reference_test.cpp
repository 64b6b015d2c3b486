// The Reference mode's work: a reference unit measured on the simulated
// station and included into the limits, the Reset families, the command
// enables that a measurement and the compensations leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adaptive/state.h"
#include "curves/curves_state.h"
#include "graphcmd/commands.h"
#include "modes/modes_state.h"
#include "modes/reference.h"
#include "run/tests/station_fixture.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"

namespace {

// The smoothing bookkeeping the setup editor compares.
void set_bookkeeping(std::int16_t value) {
    // One value goes into every group's entry in all five places, so the copies agree at the start
    // and a later difference comes from the function under test.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        g_graphcmd.edit_smoothing[g] = g_graphcmd.limits_edited_smoothed[g] =
            g_curves.group_smoothing[g] = value;
        g_curves.limits_smoothed[0][g] = value;
        g_typedb.loaded.setup.smooth_r[0][0][g] = value;
    }
}

// Measures on the simulated station with limits that start inverted, upper 0 and lower 4095, so a
// test can tell whether Include has moved a point.
class ReferenceStation : public SimStation {
  protected:
    void SetUp() override {
        open(speaker_station());
        set_speaker_type(200);
        // Limits that hold nothing: Include must open them around the unit.
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i)
            g_typedb.loaded.curves.upper_limit_x[i] = 0,
            g_typedb.loaded.curves.lower_limit_x[i] = 4095;
        // With all bookkeeping at 0, the 3 given to channel A's smooth_d is how the first test
        // proves where group_smoothing got its value.
        set_bookkeeping(0);
        g_typedb.loaded.setup.smooth_d[0][0][GROUP_A] = 3;
    }
    void TearDown() override {
        set_bookkeeping(0);
        // Some cases give the type a compensation curve; the next test's type has none.
        std::memset(g_typedb.loaded.has_comp_curve, 0, sizeof g_typedb.loaded.has_comp_curve);
        SimStation::TearDown();
    }
    // Runs the mode's steps in order: state and instrument are prepared, then the unit is measured
    // and evaluated. reference_measured comes last, since it turns that measurement into command
    // enables and clears ref_data_compensated.
    static void measure() {
        prepare_reference_mode(g_typedb.loaded);
        open_reference_state();
        reference_prepare_instrument(g_typedb.loaded);
        reference_measure_and_evaluate(g_typedb.loaded);
        reference_measured(g_typedb.loaded);
    }
};

TEST_F(ReferenceStation, MeasuredUnitIsIncludedIntoChannelALimits) {
    measure();
    EXPECT_EQ(modes_state.ref_measured, 1);
    EXPECT_EQ(modes_state.ref_data_compensated, 0);
    EXPECT_EQ(modes_state.reference_mode.include_on, 1);
    // The data smoothing of the measurement is what the limits are made with.
    EXPECT_EQ(g_curves.group_smoothing[GROUP_A], 3);

    include_in_limits(g_typedb.loaded, 1);
    for (int i = 0; i < 200; ++i) {
        const int v = g_typedb.loaded.curves.input_data[GROUP_A * INPUT_BLOCK + i];
        EXPECT_LE(g_typedb.loaded.curves.lower_limit_x[i], v) << i;
        EXPECT_GE(g_typedb.loaded.curves.upper_limit_x[i], v) << i;
    }
    // A capture of zeros would pass the upper check above without any limit moved, because 0 >= 0
    // holds. This rules that out at one point.
    EXPECT_GT(g_typedb.loaded.curves.upper_limit_x[100], 0);
    // Channel C's limits are not the chosen family.
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_C)], 0);
    // Include marks every group, though one family was chosen, and edit_smoothing takes each
    // group's smooth_d: 3 for channel A.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        EXPECT_EQ(g_graphcmd.limits_edited_smoothed[g], 1) << g;
        EXPECT_EQ(g_graphcmd.edit_smoothing[g], g_typedb.loaded.setup.smooth_d[0][0][g]) << g;
    }
}

// As an engineer puts one reference unit after the other into the fixture,
// each Measure of the simulated station is of the next unit of its
// production; pinned, every Measure is of the same one.
TEST_F(ReferenceStation, EachMeasureIsOfTheNextUnitUnlessOneIsPinned) {
    for (bool pinned : {false, true}) {
        SCOPED_TRACE(pinned);
        auto s = speaker_station();
        s.systems[0].spread_fs = 10;
        s.systems[0].next_unit_per_measurement = !pinned;
        station().configure(s);
        // Copies the 200 points out, since the second measure writes the same input_data buffer
        // and a pointer would then compare that curve with itself.
        auto sound = [] {
            const std::int16_t* a = g_typedb.loaded.curves.input_data + GROUP_A * INPUT_BLOCK;
            return std::vector<std::int16_t>(a, a + 200);
        };
        measure();
        const auto first = sound();
        const int first_unit = station().unit_number(0);
        measure();
        EXPECT_EQ(station().unit_number(0), pinned ? first_unit : first_unit + 1);
        int moved = 0;
        const auto second = sound();
        // Counts points that differ by more than 8, so 2000 against 2008 is no move and 2000
        // against 2009 is one. The pinned unit may have none; the next unit needs at least six.
        for (int i = 0; i < 200; ++i) moved += std::abs(second[i] - first[i]) > 8 ? 1 : 0;
        if (pinned)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved, 5);
    }
}

TEST_F(ReferenceStation, OutCompressSwitchesChannelCOffAndTakesCompensateAway) {
    // Has to be set before measuring, as reference_measured reads the flag to decide
    // compensate_on. The assertion that follows makes the later 0 a real change.
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    measure();
    ASSERT_EQ(modes_state.reference_mode.compensate_on, 1);
    make_out_compress_curve(g_typedb.loaded);
    EXPECT_EQ(modes_state.reference_mode.compensate_on, 0);
    EXPECT_EQ(modes_state.reference_mode.out_compress_on, 0);
    EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][GROUP_C], 0);
    EXPECT_EQ(g_typedb.loaded.has_out_comp_curve[0][0], 1);
}

// Works on the limit buffers without a station. The type uses 100 points of a 500 point block, so
// a reset that ran past the type's own points would show in the other 400.
class ReferenceLimits : public TypeDbState {
  protected:
    static constexpr std::int16_t kUpper = 3000, kLower = 1000;
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        g_typedb.loaded.setup.POINT[0] = 100;
        fill();
    }
    // The bookkeeping is 1 while channel B's smooth_d is 5, which lets a test see whether
    // edit_smoothing was left, zeroed or reloaded from smooth_d.
    static void fill() {
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS, kUpper);
        std::fill_n(g_typedb.loaded.curves.lower_limit_x, LIMIT_BUFFER_POINTS, kLower);
        set_bookkeeping(1);
        g_typedb.loaded.setup.smooth_d[0][0][GROUP_B] = 5;
    }
    void TearDown() override {
        set_bookkeeping(0);
        TypeDbState::TearDown();
    }
    static bool block_is(int offset, int count, std::int16_t upper, std::int16_t lower) {
        for (int i = offset; i < offset + count; ++i)
            if (g_typedb.loaded.curves.upper_limit_x[i] != upper ||
                g_typedb.loaded.curves.lower_limit_x[i] != lower)
                return false;
        return true;
    }
};

TEST_F(ReferenceLimits, ResetEmptiesTheChosenFamilyOnly) {
    struct Case {
        int choice, offset;
        bool lower_too;
    };
    // Offsets index both limit buffers. Choice 2, for example, must turn 500 to 599 into 0 and
    // 4095 while 600 to 999 keep 3000 and 1000. Choice 12 empties the upper limit alone; its lower
    // one stays 1000.
    const Case cases[] = {
        {1, 0, true},       {2, 500, true},    {4, 1500, true},   {7, 6000, true},
        {8, 6500, true},    {9, 9000, true},   {10, 10500, true}, {11, 12000, true},
        {12, 13500, false}, {13, 15000, true}, {14, 18000, true},
    };
    for (const Case& c : cases) {
        fill();
        reset_limits(g_typedb.loaded, c.choice, nullptr);
        EXPECT_TRUE(block_is(c.offset, 100, 0, c.lower_too ? 4095 : kLower)) << c.choice;
        // Past the type's points and in the next block nothing changes.
        EXPECT_TRUE(block_is(c.offset + 100, 400, kUpper, kLower)) << c.choice;
        // Samples a block outside the chosen family: the one at 0, or the one at 500 when choice 1
        // has emptied 0.
        EXPECT_TRUE(block_is(c.offset == 0 ? 500 : 0, 100, kUpper, kLower)) << c.choice;
        // These four are cleared for every group, whichever family was chosen. edit_smoothing
        // differs: it is reloaded from smooth_d, so channel B goes from 1 to 5.
        for (int g = 0; g < GROUP_COUNT; ++g) {
            EXPECT_EQ(g_typedb.loaded.setup.smooth_r[0][0][g], 0) << c.choice;
            EXPECT_EQ(g_graphcmd.limits_edited_smoothed[g], 0) << c.choice;
            EXPECT_EQ(g_curves.group_smoothing[g], 0) << c.choice;
            EXPECT_EQ(g_curves.limits_smoothed[0][g], 0) << c.choice;
        }
        EXPECT_EQ(g_graphcmd.edit_smoothing[GROUP_B], 5) << c.choice;
    }
}

// Cancel in either chooser leaves limits and bookkeeping as they were.
TEST_F(ReferenceLimits, CancelledChooserChangesNothing) {
    // Include does nothing without a measurement, so the flag is set to make sure that choice 6 is
    // what stops it.
    modes_state.ref_measured = 1;
    include_in_limits(g_typedb.loaded, 6);
    reset_limits(g_typedb.loaded, 6, nullptr);
    EXPECT_TRUE(block_is(0, LIMIT_BUFFER_POINTS, kUpper, kLower));
    for (int g = 0; g < GROUP_COUNT; ++g) {
        EXPECT_EQ(g_typedb.loaded.setup.smooth_r[0][0][g], 1) << g;
        EXPECT_EQ(g_graphcmd.limits_edited_smoothed[g], 1) << g;
        EXPECT_EQ(g_graphcmd.edit_smoothing[g], 1) << g;
        EXPECT_EQ(g_curves.group_smoothing[g], 1) << g;
    }
}

TEST_F(ReferenceLimits, IncludeBeforeMeasureDoesNothing) {
    set_bookkeeping(0);
    include_in_limits(g_typedb.loaded, 1);
    EXPECT_TRUE(block_is(0, LIMIT_BUFFER_POINTS, kUpper, kLower));
    EXPECT_EQ(g_graphcmd.limits_edited_smoothed[GROUP_A], 0);
}

TEST_F(ReferenceLimits, MeasureEnablesTheCompensationsTheTypeHas) {
    struct Case {
        std::int16_t comp, master, master_comp;
        int compensate_on, make_mcomp_on, master_comp_on;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0, 0},
        {0, 1, 0, 0, 1, 0},
        {0, 1, 1, 0, 1, 1},
        // A master compensation without its master curve is not offered.
        {0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        open_reference_state();
        g_typedb.loaded.has_comp_curve[0][0] = c.comp;
        g_typedb.loaded.has_master_curve[0][0] = c.master;
        g_typedb.loaded.has_master_comp[0][0] = c.master_comp;
        g_typedb.loaded.setup.group_enabled[0][GROUP_C] = 1;
        modes_state.ref_data_compensated = 1;
        reference_measured(g_typedb.loaded);
        const ReferenceModeState& r = modes_state.reference_mode;
        EXPECT_EQ(r.compensate_on, c.compensate_on);
        EXPECT_EQ(r.make_mcomp_on, c.make_mcomp_on);
        EXPECT_EQ(r.master_comp_on, c.master_comp_on);
        // These three do not depend on the curve flags and come on in every row, the one without
        // any curves included.
        EXPECT_EQ(r.include_on, 1);
        EXPECT_EQ(r.out_compress_on, 1);
        EXPECT_EQ(r.tsmall_on, 1);
        EXPECT_EQ(modes_state.ref_data_compensated, 0);
    }
}

TEST_F(ReferenceLimits, CompensateIsOncePerMeasurement) {
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    // Turns compensate_on on for a type with a compensation curve. Compensating uses it up, and
    // the next reference_measured offers it again.
    reference_measured(g_typedb.loaded);
    compensate_reference_data(g_typedb.loaded);
    EXPECT_EQ(modes_state.reference_mode.compensate_on, 0);
    EXPECT_EQ(modes_state.ref_data_compensated, 1);
}

}  // namespace
