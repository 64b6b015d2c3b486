// The Convert, Scale Window and Tolerance rules on the selected family, and
// the tolerance library in V7CURVE.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "curves/display.h"
#include "graph/graph_state.h"
#include "modes/limit_submodes.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "setupeditor/tests/fixture.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/links.h"
#include "typedb/table_groups.h"
#include "typedb/tests/fixture.h"

namespace {

auto& gv = g_graph.view;

// Runs the sub-mode rules directly on the loaded type, with no window. A test picks a curve code
// and group with `select`, writes short ramps into the curve blocks with `fill`, calls one rule
// and compares the blocks or scales. Derived fixtures build on this same starting state.
class LimitSubmodes : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Curves of five points keep the checks short. `fill` and the loops over points rely on
        // this length.
        g_typedb.loaded.setup.POINT[0] = 5;
        g_graph.display_select = DisplaySelect{};
        // Ranges and windows start at 0 for each group, so a test sets only those it is about.
        std::memset(g_typedb.loaded.setup.display_range, 0,
                    sizeof g_typedb.loaded.setup.display_range);
        std::memset(g_typedb.loaded.setup.display_offset, 0,
                    sizeof g_typedb.loaded.setup.display_offset);
        gv.channel_c_view = 0;
    }
    static void select(int code, int group) {
        gv.selected_curve = static_cast<std::int16_t>(code);
        gv.selected_group = static_cast<std::int16_t>(group);
    }
    // Writes a ramp, value to value + 4, so that a copy shifted by a point or taken from the wrong
    // block shows up.
    static void fill(std::int16_t* block, int value) {
        for (int i = 0; i < 5; ++i) block[i] = static_cast<std::int16_t>(value + i);
    }
};

// Each case checks all three blocks of the family, so a conversion that also touches a curve it
// should only read fails.
TEST_F(LimitSubmodes, ConversionsWorkOnTheSelectedFamily) {
    struct Case {
        int code, group, command;
        // Offsets into the arrays. Data blocks lie 501 apart and limit blocks 500 apart: group 3
        // has its data at 1503 and its limits at 1500.
        int data, upper, lower;  // blocks of the family
        int want_data, want_upper, want_lower, draw_mode;
    };
    // data 1000 + i, upper 3000 + i, lower 500 + i before each command.
    const Case cases[] = {
        {1, 0, ID_CONVERT_UPPER_TO_DATA, 0, 0, 0, 3000, 3000, 500, 0},
        {2, 0, ID_CONVERT_LOWER_TO_DATA, 0, 0, 0, 500, 3000, 500, 0},
        {3, 1, ID_CONVERT_DATA_TO_UPPER, 501, 500, 500, 1000, 1000, 500, 1},
        {1, 3, ID_CONVERT_DATA_TO_LOWER, 1503, 1500, 1500, 1000, 3000, 1000, 1},
        {1, 0, ID_CONVERT_DATA_MINUS_UPPER, 0, 0, 0, 47, 3000, 500, 0},
        {1, 0, ID_CONVERT_LOWER_MINUS_DATA, 0, 0, 0, 1547, 3000, 500, 0},
        // The C2 curves on channel C's panel and in their own group alike.
        {36, 2, ID_CONVERT_UPPER_TO_DATA, 4 * 501, 9000, 9000, 3000, 3000, 500, 0},
        {35, 4, ID_CONVERT_DATA_TO_UPPER, 4 * 501, 9000, 9000, 1000, 1000, 500, 1},
        {44, 5, ID_CONVERT_LOWER_TO_DATA, 5 * 501, 10500, 10500, 500, 3000, 500, 0},
        {73, 1, ID_CONVERT_DATA_TO_LOWER, 10 * 501, 18000, 18000, 1000, 3000, 1000, 1},
        // The noise check has no family here: nothing changes.
        {60, 0, ID_CONVERT_UPPER_TO_DATA, 0, 13500, 13500, 1000, 3000, 500, 0},
    };
    for (const Case& k : cases) {
        // The blocks are filled anew for each case, because several cases share a family and the
        // case before has changed it.
        fill(g_typedb.loaded.curves.input_data + k.data, 1000);
        fill(g_typedb.loaded.curves.upper_limit_x + k.upper, 3000);
        fill(g_typedb.loaded.curves.lower_limit_x + k.lower, 500);
        select(k.code, k.group);
        EXPECT_EQ(run_conversion(g_typedb.loaded, k.command), k.draw_mode) << k.code;
        for (int i = 0; i < 5; ++i) {
            // Both ramps rise by i, so a difference cancels it and comes out flat, while a copy
            // keeps it.
            const int shift =
                k.command == ID_CONVERT_DATA_MINUS_UPPER || k.command == ID_CONVERT_LOWER_MINUS_DATA
                    ? 0
                    : i;
            EXPECT_EQ(g_typedb.loaded.curves.input_data[k.data + i], k.want_data + shift)
                << k.code << " point " << i;
            EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[k.upper + i], k.want_upper + i)
                << k.code;
            EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[k.lower + i], k.want_lower + i)
                << k.code;
        }
    }
}

TEST_F(LimitSubmodes, DifferenceOfEqualCurvesIsTheCentreAndCopiesGoBack) {
    // The lower limit is selected, yet the commands below work on data and upper limit: the code
    // picks the family, and the command picks the curves in it.
    select(2, 0);
    fill(g_typedb.loaded.curves.input_data, 1200);
    fill(g_typedb.loaded.curves.upper_limit_x, 1200);
    run_conversion(g_typedb.loaded, ID_CONVERT_DATA_MINUS_UPPER);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_typedb.loaded.curves.input_data[i], 2047);
    fill(g_typedb.loaded.curves.input_data, 700);
    run_conversion(g_typedb.loaded, ID_CONVERT_DATA_TO_UPPER);
    // The data is overwritten between the two copies, so the 700 ramp can only come back from the
    // upper limit.
    fill(g_typedb.loaded.curves.input_data, 0);
    run_conversion(g_typedb.loaded, ID_CONVERT_UPPER_TO_DATA);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_typedb.loaded.curves.input_data[i], 700 + i);
}

TEST_F(LimitSubmodes, ScaleCommandsStepAndWrap) {
    struct Case {
        const char* name;
        // scale_group is the index whose range and window must change. It can differ from the
        // selected group: code 73 on group 1 uses scale 10, and code 59 on group 0 uses scale 7.
        int code, group, scale_group;
        int range, window;
        ScaleCommand command;
        int want_range, want_window;
    };
    using C = ScaleCommand;
    // Ranges wrap, at 7 for channel A and at 4 for channel C. The window never exceeds the range,
    // so range 3 going down to 2 pulls window 3 to 2. It wraps within the range as well: up from 4
    // gives 0, and down from 0 gives 4. In steps of 2, range 6 would reach 8, past 7, and becomes
    // 0.
    const Case cases[] = {
        {"A top range up", 1, 0, 0, 7, 3, C::RangeUp, 0, 0},
        {"A range up", 2, 0, 0, 2, 1, C::RangeUp, 3, 1},
        {"C top range up", 1, 2, 2, 4, 0, C::RangeUp, 0, 0},
        {"C bottom range down", 3, 2, 2, 0, 0, C::RangeDown, 4, 0},
        {"window follows range down", 1, 0, 0, 3, 3, C::RangeDown, 2, 2},
        {"window up wraps", 1, 3, 3, 4, 4, C::WindowUp, 4, 0},
        {"window down wraps", 1, 3, 3, 4, 0, C::WindowDown, 4, 4},
        {"R-23 steps by 2 up", 73, 1, 10, 6, 0, C::RangeUp, 0, 0},
        {"R-23 steps by 2 down", 74, 3, 10, 0, 0, C::RangeDown, 7, 0},
        {"noise in its own group", 59, 0, 7, 1, 0, C::RangeUp, 2, 0},
        {"C2 ungained", 35, 4, 4, 1, 1, C::WindowUp, 1, 0},
    };
    for (const Case& k : cases) {
        std::memset(g_typedb.loaded.setup.display_range, 0,
                    sizeof g_typedb.loaded.setup.display_range);
        std::memset(g_typedb.loaded.setup.display_offset, 0,
                    sizeof g_typedb.loaded.setup.display_offset);
        g_typedb.loaded.setup.display_range[0][k.scale_group] = static_cast<std::int16_t>(k.range);
        g_typedb.loaded.setup.display_offset[0][k.scale_group] =
            static_cast<std::int16_t>(k.window);
        select(k.code, k.group);
        EXPECT_TRUE(scale_window_command(g_typedb.loaded, k.command)) << k.name;
        EXPECT_EQ(g_typedb.loaded.setup.display_range[0][k.scale_group], k.want_range) << k.name;
        EXPECT_EQ(g_typedb.loaded.setup.display_offset[0][k.scale_group], k.want_window) << k.name;
        // The other groups were cleared above and must still be 0, which shows that the command
        // changed only its own scale.
        for (int g = 0; g < GROUP_COUNT; ++g)
            EXPECT_EQ(g_typedb.loaded.setup.display_range[0][g],
                      g == k.scale_group ? k.want_range : 0)
                << k.name;
    }
    // Curve 43 has no scale to step on this group, and the command reports that by returning
    // false.
    select(43, 0);
    EXPECT_FALSE(scale_window_command(g_typedb.loaded, C::RangeUp));
}

TEST_F(LimitSubmodes, GainedFamiliesStepByTwo) {
    // Steps once up from range 1, where neither a step of 1 nor one of 2 reaches the top and
    // wraps, and returns the size of the step. The settings made between the calls add up, since
    // nothing resets them.
    auto step_of = [](int code, int group, int scale_group) {
        g_typedb.loaded.setup.display_range[0][scale_group] = 1;
        select(code, group);
        scale_window_command(g_typedb.loaded, ScaleCommand::RangeUp);
        return g_typedb.loaded.setup.display_range[0][scale_group] - 1;
    };
    // Channel B in percent of channel A on A's input.
    g_typedb.loaded.setup.F2_DISP[0] = 2;
    g_typedb.loaded.setup.channel_options.MUX[0][1] =
        g_typedb.loaded.setup.channel_options.MUX[0][0];
    EXPECT_EQ(step_of(1, 1, 1), 2);
    // With lin_log set the step falls back to 1, although the percent display is still on.
    g_typedb.loaded.setup.lin_log[0][0] = 1;
    EXPECT_EQ(step_of(1, 1, 1), 1);
    g_typedb.loaded.setup.T_GAIN[0][0] = 1;
    EXPECT_EQ(step_of(52, 3, 6), 2);
    // The C2 step is tested with the gain and the filter type both set.
    g_typedb.loaded.setup.F3_GAIN[0][0] = 1;
    g_typedb.loaded.setup.filter_type[0][2] = 1;
    EXPECT_EQ(step_of(36, 4, 4), 2);
}

TEST_F(LimitSubmodes, C2WindowMovesItsRangeWithinTheScale) {
    g_typedb.loaded.setup.F3_GAIN[0][0] = 1;
    g_typedb.loaded.setup.filter_type[0][2] = 1;
    select(37, 4);
    // References into the setup, so the assignments below set the stored scale and the checks read
    // what the command wrote.
    auto& r = g_typedb.loaded.setup.display_range[0][4];
    auto& w = g_typedb.loaded.setup.display_offset[0][4];
    // At the top the window wraps to 0 and the range stays at 7.
    r = 7, w = 7;
    scale_window_command(g_typedb.loaded, ScaleCommand::WindowUp);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(w, 0);
    // At the bottom nothing moves. Here the window does not wrap on the way down.
    r = 0, w = 0;
    scale_window_command(g_typedb.loaded, ScaleCommand::WindowDown);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(w, 0);
    // Away from the ends range and window move together, 3 and 1 becoming 4 and 2. An ungained
    // family would keep its range and move only the window.
    r = 3, w = 1;
    scale_window_command(g_typedb.loaded, ScaleCommand::WindowUp);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(w, 2);
}

TEST_F(LimitSubmodes, ViewsShowTheSelectedFamilyAndPutTheDisplayBack) {
    g_typedb.loaded.setup.display_range[0][0] = 3;
    // Channel B is hidden beforehand, so putting the display back must return this 1 and not just
    // show everything.
    g_graph.display_select.ch_b = 1;
    select(36, 2);
    SavedSubmodeDisplay saved;
    // Must come before show_selected_family, which overwrites the selection flags that are to be
    // saved.
    saved.take();
    show_selected_family(LimitSubmode::Convert);
    EXPECT_EQ(g_graph.display_select.c2, 0);
    EXPECT_EQ(g_graph.display_select.ch_c, 1);
    EXPECT_EQ(g_graph.display_select.ch_a, 1);
    // A C2 curve selected on channel C's panel brings up the C2 view and hides channel C's own
    // curves.
    EXPECT_EQ(gv.channel_c_view, 2);
    EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.display_range[0][0], 3) << "the type keeps its own scale";
    // The selection is changed on purpose, so that curve 36 below shows that put_back restores it
    // too.
    select(1, 0);
    saved.put_back(true);
    EXPECT_EQ(g_graph.display_select.ch_b, 1);
    EXPECT_EQ(g_graph.display_select.c2, 0);
    EXPECT_EQ(g_graph.display_select.ch_a, 0);
    EXPECT_EQ(gv.selected_curve, 36);
    EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 3);
    EXPECT_EQ(gv.channel_c_view, 0);

    // Scale Window keeps the scale it set.
    select(2, 3);
    saved.take();
    show_selected_family(LimitSubmode::ScaleWindow);
    EXPECT_EQ(g_graph.display_select.ch_d, 0);
    // Scale Window leaves the scale in force alone, so the stored 3 still shows, where Convert
    // showed 0.
    EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 3);
    scale_window_command(g_typedb.loaded, ScaleCommand::RangeUp);
    // Put back with false, the stored range keeps the step from 0 to 1 that was made in between.
    saved.put_back(false);
    EXPECT_EQ(g_typedb.loaded.setup.display_range[0][3], 1);
}

TEST_F(LimitSubmodes, ToleranceIsAddedAndClamped) {
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        // A tolerance of 2047 is the centre and means no change, so the first add must leave both
        // limits as they were.
        g_typedb.loaded.curves.upper_tol[i] = g_typedb.loaded.curves.lower_tol[i] = 2047;
        g_typedb.loaded.curves.upper_limit_x[500 + i] = 3000;
        g_typedb.loaded.curves.lower_limit_x[500 + i] = 1000;
    }
    EXPECT_EQ(tolerance_block(2, 1), 1000);
    add_tolerance(g_typedb.loaded, tolerance_block(1, 3));
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[502], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[502], 1000);
    // The offset from the centre is added and held within 0 to 4095: 4000 + (2200 - 2047) = 4153
    // becomes 4095, and 50 + (1900 - 2047) = -97 becomes 0.
    g_typedb.loaded.curves.upper_limit_x[500] = 4000;
    g_typedb.loaded.curves.upper_tol[0] = 2200;
    g_typedb.loaded.curves.lower_limit_x[500] = 50;
    g_typedb.loaded.curves.lower_tol[0] = 1900;
    add_tolerance(g_typedb.loaded, 500);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[500], 4095);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[500], 0);
    // -1 means that the group and code have no limit block to add to. In group 4, code 37 has one
    // at 9000 and code 60 has none.
    EXPECT_EQ(tolerance_block(4, 60), -1);
    EXPECT_EQ(tolerance_block(4, 37), 9000);
    EXPECT_EQ(tolerance_block(5, 1), -1);
}

// Adds open setup tables in a temporary station, so that tolerances are really saved, loaded and
// deleted by name. The order in SetUp matters: the paths, directories and links must be in place
// before the tables are opened.
class ToleranceLibrary : public LimitSubmodes {
  protected:
    void SetUp() override {
        LimitSubmodes::SetUp();
        dir.make_station();
        std::strcpy(g_settings.ref_path, "C:\\V7\\REF\\");
        std::strcpy(g_app.home_path, "C:\\HOME");
        ASSERT_TRUE(sys::make_dirs("C:\\V7\\REF"));
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        // The group's opener reaches the run and adaptive tables through these.
        g_typedb_links = TypeDbState::quiet_links();
        BoxScript boxes;
        // Answers lined up for questions asked while the tables open, as no operator is there to
        // give them.
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
    }
    // The tables close while the links are still set, and the base fixture goes last.
    void TearDown() override {
        close_setup_tables();
        g_typedb_links = TypeDbLinks{};
        LimitSubmodes::TearDown();
    }
    // Destroyed after TearDown has run, so the tables are closed before their directory goes away.
    sys::TempDir dir;
};

TEST_F(ToleranceLibrary, SavedPairIsTheSelectedGroupsOwnLimits) {
    // Channel A gets values of its own, so a save that took the wrong group's limits would load
    // 100 and not 2100.
    fill(g_typedb.loaded.curves.upper_limit_x, 100);  // channel A
    fill(g_typedb.loaded.curves.upper_limit_x + 500, 2100);
    fill(g_typedb.loaded.curves.lower_limit_x + 500, 1900);
    select(2, 1);
    // Names are passed padded with blanks to 12 characters, and load and delete must use the same
    // padded form.
    save_tolerance(g_typedb.loaded, "WIDE        ");
    // Overwrites the tolerance buffers, so the values checked below can only come from the stored
    // pair.
    fill(g_typedb.loaded.curves.upper_tol, 0);
    fill(g_typedb.loaded.curves.lower_tol, 0);
    ToleranceState s;
    // Switches on the extra bands, but the flags for bands 2 and 3 rise only when channel A is
    // selected as well.
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    ASSERT_TRUE(load_tolerance(g_typedb.loaded, s, "WIDE        "));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g_typedb.loaded.curves.upper_tol[i], 2100 + i);
        EXPECT_EQ(g_typedb.loaded.curves.lower_tol[i], 1900 + i);
    }
    EXPECT_EQ(s.tol_name, "WIDE        ");
    EXPECT_EQ(s.add_on, 1);
    EXPECT_EQ(s.delete_on, 1);
    EXPECT_EQ(s.add2_on, 0);  // channel B: no second and third band

    // Another family's limits are stored as they are; channel A's stay.
    fill(g_typedb.loaded.curves.upper_limit_x + 15000, 2500);
    fill(g_typedb.loaded.curves.lower_limit_x + 15000, 1500);
    select(62, 8);
    save_tolerance(g_typedb.loaded, "BL          ");
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 100);
    ASSERT_TRUE(load_tolerance(g_typedb.loaded, s, "BL          "));
    EXPECT_EQ(g_typedb.loaded.curves.upper_tol[4], 2504);
    EXPECT_EQ(g_typedb.loaded.curves.lower_tol[4], 1504);
    // The same pair is loaded again with channel A selected. Now bands 2 and 3 can be added, so
    // these flags follow the selection and not the stored pair.
    select(1, 0);
    ASSERT_TRUE(load_tolerance(g_typedb.loaded, s, "BL          "));
    EXPECT_EQ(s.add2_on, 1);
    EXPECT_EQ(s.add3_on, 1);
}

TEST_F(ToleranceLibrary, LoadOfAnIncompletePairChangesNothing) {
    fill(g_typedb.loaded.curves.upper_limit_x, 2100);
    fill(g_typedb.loaded.curves.lower_limit_x, 1900);
    select(1, 0);
    save_tolerance(g_typedb.loaded, "HALF        ");
    // A pair is two records under one name, told apart by this number. Removing one leaves the
    // other behind, and a load must not accept half a pair.
    ASSERT_EQ(delete_curve_record("HALF        ", 3), 0);
    // Marker values: a load that copied the remaining half before noticing the gap would change
    // one of them.
    fill(g_typedb.loaded.curves.upper_tol, 7);
    fill(g_typedb.loaded.curves.lower_tol, 8);
    ToleranceState s;
    // An earlier loaded pair, whose name and flags must also survive the failed load.
    s.tol_name = "OTHER       ";
    s.add_on = s.delete_on = 1;
    EXPECT_FALSE(load_tolerance(g_typedb.loaded, s, "HALF        "));
    EXPECT_FALSE(load_tolerance(g_typedb.loaded, s, ""));
    EXPECT_EQ(g_typedb.loaded.curves.upper_tol[0], 7);
    EXPECT_EQ(g_typedb.loaded.curves.lower_tol[0], 8);
    EXPECT_EQ(s.tol_name, "OTHER       ");
    EXPECT_EQ(s.add_on, 1);
}

TEST_F(ToleranceLibrary, DeleteAsksAndForgetsThePairForEveryBand) {
    fill(g_typedb.loaded.curves.upper_limit_x, 2100);
    fill(g_typedb.loaded.curves.lower_limit_x, 1900);
    select(1, 0);
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    save_tolerance(g_typedb.loaded, "GONE        ");
    ToleranceState s;
    ASSERT_TRUE(load_tolerance(g_typedb.loaded, s, "GONE        "));
    ASSERT_EQ(s.add2_on, 1);
    BoxScript boxes;
    // One answer for each call below: the first delete is declined and the second confirmed.
    boxes.answer(BoxAnswer::No).answer(BoxAnswer::Yes);
    EXPECT_FALSE(delete_tolerance(s, nullptr));
    // After No the pair is still loaded and can still be deleted.
    EXPECT_EQ(s.delete_on, 1);
    EXPECT_TRUE(delete_tolerance(s, nullptr));
    ASSERT_EQ(boxes.shown().size(), 2u);
    // The question shows the name without its padding.
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to delete TYPE GONE");
    EXPECT_EQ(boxes.shown()[0].caption, "Delete Tolerance Type");
    // The flags are 0 or 1, so a sum of 0 means that each one is off.
    EXPECT_EQ(s.add_on + s.add2_on + s.add3_on + s.delete_on, 0);
    EXPECT_TRUE(s.tol_name.empty());
    // The stored records are gone too, not just the loaded state, so the name can no longer be
    // loaded.
    EXPECT_FALSE(load_tolerance(g_typedb.loaded, s, "GONE        "));
}

}  // namespace
