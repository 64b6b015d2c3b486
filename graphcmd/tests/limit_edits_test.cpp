/*
 * Runs the graph window's edit commands through run() and checks what they leave behind: cursor,
 * selection, stored limits, smoothing marks and logged calls. A test places the selection with
 * select(), issues a command code, then reads the global view state and the limit tables. Commands
 * within one test work on the same globals, so a later step starts from what the earlier ones
 * left. Where the state during a command matters, a test replaces a link function and records what
 * it sees.
 */
#include "curves/edit.h"
#include "graphcmd/tests/fixture.h"

namespace {

class LimitEdits : public GraphCmdTest {
  protected:
    // Indexes the table directly: the channel's offset in system 0 plus the point number.
    static std::int16_t upper(int ch, int i) {
        return g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, ch) + i];
    }
    static std::int16_t lower(int ch, int i) {
        return g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, ch) + i];
    }
    // Stores the three values without checking that they fit together, so a test can put a code
    // into a group that does not own it. The active panel is not touched.
    void select(int group, int code, int point) {
        auto& gv = g_graph.view;
        gv.selected_group = static_cast<std::int16_t>(group);
        gv.selected_curve = static_cast<std::int16_t>(code);
        gv.cursor_point = static_cast<std::int16_t>(point);
    }
};

// The cases share one fixture and their limit changes pile up, so the loop checks the cursor and
// the drawing state but no limit values.
TEST_F(LimitEdits, PointEditsKeepTheDrawingState) {
    struct Case {
        int code, fast, point;
        int cursor, redraw_kind, delta_mode;
    };
    // Steps to the side move the cursor by 1, or by 10 when fast, and stop at the ends: 50 goes to
    // 49 or 40, 3 - 10 gives 0 and 495 + 10 gives 499. The vertical moves leave it at 50.
    const Case cases[] = {
        {kPointsUp, 0, 50, 50, 3, 0},    {kPointsDown, 1, 50, 50, 3, 0},
        {kPointsLeft, 0, 50, 49, 5, 0},  {kPointsLeft, 1, 50, 40, 7, 0},
        {kPointsRight, 0, 50, 51, 4, 0}, {kPointsRight, 1, 50, 60, 6, 0},
        {kMoveUp, 0, 50, 50, 1, 1},      {kMoveDown, 1, 50, 50, 1, 1},
        {kPartLeft, 1, 3, 0, 7, 0},      {kPartRight, 1, 495, 499, 6, 0},
        {kPartRight, 0, 10, 11, 4, 0},   {kMarkedPartUp, 0, 50, 50, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " fast " << c.fast);
        auto& gv = g_graph.view;
        select(0, 1, c.point);
        gv.fast_cursor = static_cast<std::int16_t>(c.fast);
        // The part moves start with a pending line mark at 20 and the others with none. Both must
        // end at -1, so a part move has to drop the mark.
        gv.line_start_mark = c.code == kPartLeft || c.code == kPartRight ? 20 : -1;
        // The marked point differs from the cursor at 50, so kMarkedPartUp has a real stretch to
        // move.
        gv.part_mark_point = 60;
        // Starts at 0 so that the 1 expected below can only come from the command.
        gv.view_kind = 0;
        run(kEditView, c.code);
        EXPECT_EQ(gv.cursor_point, c.cursor);
        EXPECT_EQ(gv.view_kind, 1);
        EXPECT_EQ(gv.line_start_mark, -1);
        EXPECT_EQ(g_graph.delta_mode, c.delta_mode);
        EXPECT_EQ(gv.redraw_kind, 0);  // the closing redraw used and cleared it
    }
}

TEST_F(LimitEdits, EditOffsetAccumulatesOverPointEditsOnly) {
    select(0, 1, 100);
    // Three steps up and one down of 8 each leave 3 * 8 - 8 = 16, both in the running offset and
    // in the stored limit.
    for (int code : {kPointsUp, kPointsUp, kPointsUp, kPointsDown}) run(kEditView, code);
    EXPECT_EQ(g_curves.point_edit.move_step, 16);
    EXPECT_EQ(upper(0, 100), kUpper + 16);
    // A part move keeps the running offset, while the plain cursor step after it sets it back to
    // 0, because the offset belongs to the point being edited.
    run(kEditView, kPartRight);
    EXPECT_EQ(g_curves.point_edit.move_step, 16);
    run(kEditView, kPointsLeft);
    EXPECT_EQ(g_curves.point_edit.move_step, 0);
}

TEST_F(LimitEdits, LineStartAndEndDrawAStraightLine) {
    select(0, 1, 10);
    // Puts the start of the line below the flat curve. With equal ends the line would not differ
    // from what is already stored.
    g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, 0) + 10] = 1000;
    // The first mark stores the point and its value, and the second draws the line between them
    // and clears the mark.
    run(kEditView, kLineMark);
    auto& gv = g_graph.view;
    EXPECT_EQ(gv.line_start_mark, 10);
    EXPECT_EQ(gv.line_start_value, 1000);
    gv.cursor_point = 20;  // the end keeps its own value (3000)
    run(kEditView, kLineMark);
    EXPECT_EQ(gv.line_start_mark, -1);
    EXPECT_EQ(upper(0, 10), 1000);
    // Halfway from 10 to 20 the line is at 1000 + (3000 - 1000) * 5 / 10 = 2000.
    EXPECT_EQ(upper(0, 15), 2000);
    EXPECT_EQ(upper(0, 20), kUpper);
    // Start and end at the same point: the mark is cleared.
    run(kEditView, kLineMark);
    run(kEditView, kLineMark);
    EXPECT_EQ(gv.line_start_mark, -1);
}

TEST_F(LimitEdits, EditsMarkTheirFamilysSmoothing) {
    // Entry 10 is the family that curve 73 belongs to when the R-23 test runs on channel 1. The
    // edit must copy this entry's smoothing, not that of group 1.
    g_typedb.loaded.setup.smooth_d[0][0][10] = 4;
    g_curves.limits_smoothed[0][10] = 1;
    g_typedb.loaded.setup.R23_ON[0][0] = 1;
    g_typedb.loaded.setup.R23_CH[0][0] = 1;
    select(1, 73, 100);
    run(kEditView, kPointsLeft);
    EXPECT_EQ(g_graphcmd.edit_smoothing[10], 4);
    EXPECT_EQ(g_graphcmd.limits_edited_smoothed[10], 1);
    EXPECT_EQ(g_graphcmd.limits_edited_smoothed[1], 0);
    // The code decides the family for 36 and 60, whatever channel group they are shown in. A
    // channel's own code such as 3 falls back to the group, here 2.
    EXPECT_EQ(edited_family(36, 2), 4);
    EXPECT_EQ(edited_family(60, 3), 7);
    EXPECT_EQ(edited_family(3, 2), 2);
    EXPECT_EQ(edited_family(1, 42), GROUP_COUNT - 1);  // a stale group stays in the tables
}

TEST_F(LimitEdits, ResetChannelLimitResetsTheFamilyOfThePanel) {
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    g_typedb.loaded.setup.P_CH[0][0] = 1;
    g_typedb.loaded.setup.smooth_r[0][0][5] = 3;
    g_curves.limits_smoothed[0][5] = 1;
    g_curves.group_smoothing[5] = 2;
    auto& gv = g_graph.view;
    // With the phase test on channel 1, code 43 in group 1 means the phase family, whose smoothing
    // sits at entry 5.
    select(1, 43, 10);
    run(kEditView, kResetChannelLimit);
    // The reset ends on the lower limit, with the upper at 0 and the lower at 4095, so the two
    // limits are crossed afterwards.
    EXPECT_EQ(gv.selected_curve, 44);
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 1, 43, 10), 0);
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 1, 44, 10), 4095);
    EXPECT_EQ(upper(1, 10), kUpper);  // the channel's own limits stay
    EXPECT_EQ(g_typedb.loaded.setup.smooth_r[0][0][5], 0);
    EXPECT_EQ(g_curves.limits_smoothed[0][5], 0);
    EXPECT_EQ(g_curves.group_smoothing[5], 0);

    // In another panel the same code resets the channel's limits.
    select(0, 43, 10);
    run(kEditView, kResetChannelLimit);
    EXPECT_EQ(gv.selected_curve, 2);
    EXPECT_EQ(upper(0, 10), 0);
    EXPECT_EQ(lower(0, 10), 4095);

    // The noise check has an upper limit only.
    g_typedb.loaded.setup.N_CH[0][0] = 3;
    // The selection stays on 60 because the family has no lower code to move to, and the lower
    // limit of channel 3 must not be overwritten.
    select(3, 59, 10);
    run(kEditView, kResetChannelLimit);
    EXPECT_EQ(gv.selected_curve, 60);
    EXPECT_EQ(lower(3, 10), kLower);
}

TEST_F(LimitEdits, CenterLimitsKeepsTheSelection) {
    select(2, 36, 10);
    // Both limits meet at 2047, the middle of 0 to 4095 in whole numbers. Unlike the reset, this
    // leaves the selected code alone.
    run(kEditView, kCenterLimits);
    EXPECT_EQ(g_graph.view.selected_curve, 36);
    EXPECT_EQ(upper(2, 10), 2047);
    EXPECT_EQ(lower(2, 10), 2047);
}

TEST_F(LimitEdits, LowLimitOffSwitchesOffTheRightLowerLimit) {
    auto& gv = g_graph.view;
    g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.B_CH[0][0] = 1;
    select(1, 62, 10);  // a Bl curve: the channel's lower limit
    run(kEditView, kLowLimitOff);
    EXPECT_EQ(gv.selected_curve, 2);
    EXPECT_EQ(lower(1, 10), 0);

    // Channel A with the bands: both band lowers as well, then every panel.
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    select(0, 3, 10);
    // Empties the log so that its front entry is the first call made by the next command.
    calls.clear();
    run(kEditView, kLowLimitOff);
    EXPECT_EQ(gv.selected_curve, 23);
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 0, 21, 10), 0);
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 0, 23, 10), 0);
    EXPECT_EQ(calls.front(), "band average 0 0");

    // Not for the R-23 curves.
    g_typedb.loaded.setup.R23_ON[0][0] = 1;
    g_typedb.loaded.setup.R23_CH[0][0] = 1;
    select(1, 74, 10);
    // The first part of this test set this point to 0. A fresh value is needed to show that the
    // command leaves it alone.
    g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, 1) + 10] = 1000;
    run(kEditView, kLowLimitOff);
    EXPECT_EQ(gv.selected_curve, 74);
    EXPECT_EQ(lower(1, 10), 1000);
}

TEST_F(LimitEdits, OpenersRunTheirSubModeWhenAllowed) {
    struct Case {
        const char* what;
        int code, group, lin_log, spl, measured, compensated;
        bool opens;
    };
    // Each refused gain adjust case changes one condition of the case that opens, so a failure
    // points to the check that broke.
    const Case cases[] = {
        {"convert", kCurveConvert, 0, 0, 0, 0, 0, true},
        {"gain adjust", kGainAdjust, 0, 0, 0, 1, 0, true},
        {"gain adjust, channel C", kGainAdjust, 2, 0, 0, 1, 0, false},
        {"gain adjust, Lin", kGainAdjust, 0, 1, 0, 1, 0, false},
        {"gain adjust, SPL", kGainAdjust, 0, 0, 1, 1, 0, false},
        {"gain adjust, not measured", kGainAdjust, 0, 0, 0, 0, 0, false},
        {"gain adjust, compensated", kGainAdjust, 0, 0, 0, 1, 1, false},
        {"resonance", kResonanceTest, 0, 0, 0, 1, 0, true},
        {"resonance, not measured", kResonanceTest, 0, 0, 0, 0, 0, false},
        {"polarity window, pulse off", kPolarityWindow, 0, 0, 0, 1, 0, false},
        {"F-average, Lin", kFreqAverage, 0, 1, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // Every case writes the scale settings of its own group again, so nothing carries over
        // from the case before.
        g_typedb.loaded.setup.lin_log[0][c.group] = static_cast<std::int16_t>(c.lin_log);
        g_typedb.loaded.setup.spl_scale[0][c.group] = static_cast<std::int16_t>(c.spl);
        reference_measured = static_cast<std::int16_t>(c.measured);
        measure_compensated = static_cast<std::int16_t>(c.compensated);
        select(c.group, 1, 10);
        run(kEditView, c.code);
        // rfind with position 0 matches only at the start of the string, which makes it a prefix
        // test.
        const bool opened = !calls.empty() && calls.front().rfind("submode", 0) == 0;
        EXPECT_EQ(opened, c.opens);
        if (opened) {
            // The window repaints whole; the level results were drawn.
            EXPECT_EQ(calls.size(), c.code == kFreqAverage ? 2u : 3u);
        }
    }
    // The edit commands do nothing outside the Edit Mode window.
    calls.clear();
    run(kRunCursorView, kCurveConvert);
    // The last case left curve 1 of group 0 at point 10 selected, so this is the limit that would
    // move if the command were accepted.
    run(kBestFitView, kPointsUp);
    EXPECT_EQ(upper(0, 10), kUpper);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "submode 3"), 0);
}

TEST_F(LimitEdits, ScaleWindowAndResonanceSeeTheirStateOnlyWhileOpen) {
    static int seen_group, seen_target, seen_lock;
    // Runs while the sub-mode is open and copies the globals at that moment. The static variables
    // let the lambda do this without a capture.
    g_graphcmd_links.start_edit_submode = [](int, ui::Window*) {
        seen_group = g_graph.view.selected_group;
        seen_target = g_graph.view.channel_c_view;
        seen_lock = g_graph.bl_own_panel;
    };
    auto& gv = g_graph.view;
    gv.channel_c_view = 0;
    select(2, 36, 10);
    run(kEditView, kScaleWindow);
    // Curve 36 is shown in group 2 but belongs to family 4, so the sub-mode sees group 4 and view
    // 2. Both values must be put back when it returns.
    EXPECT_EQ(seen_group, 4);
    EXPECT_EQ(seen_target, 2);
    EXPECT_EQ(gv.selected_group, 2);
    EXPECT_EQ(gv.channel_c_view, 0);
    select(1, 3, 10);
    run(kEditView, kScaleWindow);
    EXPECT_EQ(seen_group, 1);
    EXPECT_EQ(seen_target, 1);

    // Starts at 0 so that the 1 seen inside the sub-mode and the 0 after it show a temporary
    // change.
    g_graph.bl_own_panel = 0;
    run(kEditView, kResonanceTest);
    EXPECT_EQ(seen_lock, 1);
    EXPECT_EQ(g_graph.bl_own_panel, 0);
}

}  // namespace
