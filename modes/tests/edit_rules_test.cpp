// The Edit mode's rules: its opening state, the sub-mode enables and the
// mouse's panel, column and value lookups.

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "graph/curve_codes.h"
#include "graphcmd/tests/fixture.h"
#include "modes/edit.h"
#include "modes/modes_state.h"

namespace {

auto& gv = g_graph.view;

// Runs each test with panels 0 and 1 laid out and the feedback monitor off. The monitor state is
// global, so it is cleared again afterwards and cannot leak into the next test.
class EditRules : public GraphCmdTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, as the panel layout builds on it.
        GraphCmdTest::SetUp();
        engine_state.fb_monitor_on = 0;
        engine_state.fb_monitor_channel = 0;
        panels({0, 1});
    }
    void TearDown() override {
        engine_state.fb_monitor_on = 0;
        engine_state.fb_monitor_channel = 0;
        GraphCmdTest::TearDown();
    }
};

TEST_F(EditRules, OpeningStateFollowsTheMeasurement) {
    // Both values differ from what is expected below, so the test shows that opening really resets
    // them.
    gv.fast_cursor = 1;
    gv.selected_curve = 44;
    EditFrameEnables e = open_edit_state(g_typedb.loaded);
    EXPECT_EQ(gv.cursor_point, 250);
    EXPECT_EQ(gv.selected_curve, 1);
    EXPECT_EQ(gv.fast_cursor, 0);
    EXPECT_EQ(gv.line_start_mark, -1);
    // A sum of 0 shows in one check that no sub-mode is enabled before a measurement; the sum of 5
    // further down shows that all five are.
    EXPECT_EQ(e.convert_on + e.resonance_on + e.slope_on + e.f_average_on + e.sen_ave_on, 0);
    EXPECT_EQ(modes_state.edit_mode.gain_adjust_on, 0);

    modes_state.ref_measured = 1;
    // Gain adjustment needs a measurement whose data is still uncompensated, so both flags are
    // set.
    modes_state.ref_data_compensated = 0;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    e = open_edit_state(g_typedb.loaded);
    EXPECT_EQ(e.convert_on + e.resonance_on + e.slope_on + e.f_average_on + e.sen_ave_on, 5);
    EXPECT_EQ(modes_state.edit_mode.gain_adjust_on, 1);
    EXPECT_EQ(modes_state.edit_mode.pulse_window_on, 1);

    // Compensated data is not gain-adjusted; a linear channel A has no
    // frequency average.
    modes_state.ref_data_compensated = 1;
    g_typedb.loaded.setup.lin_log[0][0] = 1;
    e = open_edit_state(g_typedb.loaded);
    EXPECT_EQ(modes_state.edit_mode.gain_adjust_on, 0);
    EXPECT_EQ(e.f_average_on + e.sen_ave_on, 0);
}

TEST_F(EditRules, FeedbackMonitorSelectsItsChannel) {
    engine_state.fb_monitor_on = 1;
    // Channel 2 is left out here because it behaves differently and is checked after the loop.
    for (int ch : {0, 1, 3}) {
        engine_state.fb_monitor_channel = ch;
        open_edit_state(g_typedb.loaded);
        EXPECT_EQ(gv.selected_group, ch);
        EXPECT_EQ(gv.active_panel, ch);
    }
    // The loop ends with group 3 selected, so the 0 expected here proves that opening changed the
    // selection and did not just keep it.
    engine_state.fb_monitor_channel = 2;
    open_edit_state(g_typedb.loaded);
    EXPECT_EQ(gv.selected_group, 0);
}

TEST_F(EditRules, EditableAndScalableFamiliesByGroup) {
    struct Case {
        int group, code;
        bool editable, scalable;
    };
    // The same code can differ between groups: 51 is neither editable nor scalable in group 0 but
    // both in group 1. The two properties are also independent, as 44 is only editable and 60 only
    // scalable in group 0.
    const Case cases[] = {
        {0, 1, true, true},   {0, 44, true, false},  {0, 61, true, false},  {0, 51, false, false},
        {0, 60, false, true}, {1, 51, true, true},   {3, 74, true, true},   {1, 60, false, true},
        {2, 1, true, true},   {2, 35, true, true},   {2, 44, false, false}, {4, 36, true, true},
        {4, 1, false, false}, {5, 44, false, false},
    };
    for (const Case& c : cases) {
        // The group and code are printed on failure, since the line number alone does not tell
        // which row failed.
        EXPECT_EQ(curve_editable(c.group, c.code), c.editable) << c.group << " " << c.code;
        EXPECT_EQ(curve_scalable(c.group, c.code), c.scalable) << c.group << " " << c.code;
    }
}

TEST_F(EditRules, DisplayModeFromSelectDisplayFlags) {
    struct Case {
        int c, current, bl, previous, mode;
    };
    // In the rows where a flag is 2, the expected mode is the previous one. In the other rows the
    // flags decide, so a previous 2 still gives 0 or 1.
    const Case cases[] = {
        {0, 0, 0, 2, 0}, {0, 1, 0, 2, 1}, {1, 0, 1, 0, 2}, {1, 0, 0, 2, 0},
        {1, 1, 0, 2, 1}, {2, 0, 0, 1, 1}, {0, 2, 0, 2, 2},
    };
    for (const Case& c : cases) {
        g_graph.display_select.ch_c = c.c;
        g_graph.display_select.c2 = c.current;
        g_graph.display_select.bl = c.bl;
        EXPECT_EQ(display_mode_from_flags(c.previous), c.mode) << c.c << c.current << c.bl;
    }
}

TEST_F(EditRules, PanelHitAndPointColumns) {
    // Panel 0 spans x 40..400, y 30..300.
    EXPECT_TRUE(panel_hit(0, 40, 31));
    // The hit area is not the same as the drawn span: x still hits at 402 and misses at 403, while
    // y misses on the top edge 30 and hits from 31.
    EXPECT_TRUE(panel_hit(0, 402, 299));
    EXPECT_FALSE(panel_hit(0, 403, 100));
    EXPECT_FALSE(panel_hit(0, 100, 30));
    // Only panels 0 and 1 are laid out by the fixture, so panel 2 cannot be hit.
    EXPECT_FALSE(panel_hit(2, 100, 100));
    // Zoomed on B, panel A is not considered.
    gv.single_panel = 2;
    EXPECT_FALSE(panel_hit(0, 100, 100));
    // Back to the unzoomed view, so that the column lookups below see panel 0 again.
    gv.single_panel = 0;

    gv.mouse_panel = 0;
    gv.selected_curve = 1;
    for (int i = 0; i < 500; ++i) {
        // Point i gets the single column 50 + i, so x = 60 must find point 10 and x = 45 lies
        // before the first point.
        g_graph.point_x_span[0][0][i] = static_cast<std::int16_t>(50 + i);
        g_graph.point_x_span[0][1][i] = static_cast<std::int16_t>(50 + i);
        // The phase group has no columns at all, which makes a lookup in the wrong group visible.
        g_graph.point_x_span[GROUP_PHASE][0][i] = g_graph.point_x_span[GROUP_PHASE][1][i] = -1;
    }
    EXPECT_EQ(point_at_x(g_typedb.loaded, 60), 10);
    EXPECT_EQ(point_at_x(g_typedb.loaded, 45), -1);
    // A phase limit looks up the columns of the phase group.
    gv.selected_curve = 44;
    EXPECT_EQ(point_at_x(g_typedb.loaded, 60), -1);
}

// A drawn limit point lands where the pointer is, also on a zoomed scale.
TEST_F(EditRules, ValueAtYGoesThroughTheDisplayScale) {
    gv.mouse_panel = 0;
    gv.selected_curve = 1;
    // Hit rectangle of panel 0: y 31..299.
    EXPECT_EQ(value_at_y(g_typedb.loaded, 100, 31, 0), 4095);
    EXPECT_EQ(value_at_y(g_typedb.loaded, 100, 299, 0), 0);
    EXPECT_EQ(value_at_y(g_typedb.loaded, 100, 310, 0), 0);
    // Several ranges with an offset make the display scale differ from the stored values, so a
    // plain conversion of y would not pass.
    for (int range : {0, 2, 4}) {
        g_typedb.loaded.setup.display_range[0][0] = static_cast<std::int16_t>(range);
        g_typedb.loaded.setup.display_offset[0][0] = 1;
        for (int y : {60, 150, 240}) {
            // The height under the pointer on the display scale: y = 60 gives 4095 - 443 = 3652.
            const double shown = 4095 - static_cast<int>((y - 31) * 4095.0 / (299 - 31));
            const int v = value_at_y(g_typedb.loaded, 100, y, 0);
            const int drawn = display_curve_value(g_typedb.loaded, v, 0, 0, 1);
            // One value lower must be drawn below the pointer, so v is the smallest value that
            // reaches it. At v = 0 there is no lower value, and -1 lets the check pass.
            const int below = v > 0 ? display_curve_value(g_typedb.loaded, v - 1, 0, 0, 1) : -1;
            EXPECT_GE(drawn, shown) << range << " " << y;
            EXPECT_LT(below, shown) << range << " " << y;
        }
    }
}

}  // namespace
