#include "graphcmd/tests/fixture.h"

namespace {

class Cursor : public GraphCmdTest {};

// The phase test on channel B with the window 100..300 on a 200-point or a
// 500-point curve.
TEST_F(Cursor, StepsWrapAtTheCurveOrTheTestWindow) {
    struct Case {
        int points, fast, group, code, from, code_sent, to;
    };
    const Case cases[] = {
        {500, 0, 1, 45, 300, kCursorRight, 100},  // phase window on B
        {500, 0, 1, 45, 100, kCursorLeft, 300},
        {500, 0, 1, 45, 20, kCursorLeft, 300},  // from below the window
        {500, 0, 1, 45, 20, kCursorRight, 21},
        {500, 0, 0, 45, 300, kCursorRight, 301},  // the same code on A: whole curve
        {500, 0, 1, 3, 300, kCursorRight, 301},   // the channel's own curve
        {500, 1, 1, 45, 295, kCursorRight, 100},
        {200, 1, 0, 3, 195, kCursorRight, 0},  // to the other end, not the remainder
        {200, 1, 0, 3, 3, kCursorLeft, 199},
        {200, 0, 0, 3, 199, kCursorRight, 0},
        {200, 0, 0, 3, 0, kCursorLeft, 199},
        {500, 1, 0, 3, 495, kCursorRight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " code " << c.code_sent << " g" << c.group);
        g_typedb.loaded.setup.POINT[0] = static_cast<std::int16_t>(c.points);
        g_typedb.loaded.setup.P_ON[0][0] = 1;
        g_typedb.loaded.setup.P_CH[0][0] = 1;
        g_typedb.loaded.setup.P_STARTPT[0][0] = 100;
        g_typedb.loaded.setup.P_ENDPT[0][0] = 300;
        auto& gv = g_graph.view;
        gv.fast_cursor = static_cast<std::int16_t>(c.fast);
        gv.selected_group = static_cast<std::int16_t>(c.group);
        gv.selected_curve = static_cast<std::int16_t>(c.code);
        gv.cursor_point = static_cast<std::int16_t>(c.from);
        g_curves.point_edit.move_step = 24;
        run(kRunCursorView, c.code_sent);
        EXPECT_EQ(gv.cursor_point, c.to);
        EXPECT_EQ(g_curves.point_edit.move_step, 0);
    }
}

TEST_F(Cursor, TestWindowBeyondTheCurveStaysOnIt) {
    // A window read from a damaged table must not lead the cursor off the curve.
    g_typedb.loaded.setup.POINT[0] = 200;
    g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.B_CH[0][0] = 0;
    g_typedb.loaded.setup.B_STARTPT[0][0] = 150;
    g_typedb.loaded.setup.B_ENDPT[0][0] = 499;
    auto& gv = g_graph.view;
    gv.selected_curve = 63;
    gv.cursor_point = 199;
    run(kEditView, kCursorRight);
    EXPECT_EQ(gv.cursor_point, 150);
    gv.cursor_point = 150;
    run(kEditView, kCursorLeft);
    EXPECT_EQ(gv.cursor_point, 199);
}

TEST_F(Cursor, PlayingToneFollowsTheCursor) {
    auto& gv = g_graph.view;
    gv.cursor_point = 10;
    g_typedb.loaded.setup.OUT_LEVEL2[0] = 1250;
    run(kEditView, kCursorRight);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.rfind("tone", 0) == 0; }));

    gv.tone_on = 1;
    calls.clear();
    run(kEditView, kCursorRight);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "tone 12 0");
    EXPECT_EQ(calls[1], "level 1250 0");

    // With an output-compression curve the level comes from that curve;
    // the Run - Cursor window's step chooses the flag.
    g_typedb.loaded.has_out_comp_curve[2][0] = 1;
    calls.clear();
    run(kRunCursorView, kCursorLeft, 0, 2);
    EXPECT_EQ(calls[0], "tone 11 0");
    EXPECT_EQ(calls[1], "compressed level 11 0");
}

TEST_F(Cursor, FastModeLabelShowsAndBlanks) {
    g_graph.char_width = 8;
    run(kEditView, kFastMode);
    EXPECT_EQ(g_graph.view.fast_cursor, 1);
    ASSERT_FALSE(dc.texts.empty());
    const RecordedText on = dc.texts.front();
    EXPECT_EQ(on.text, "Fast cursor");
    EXPECT_EQ(on.x, 94);
    EXPECT_EQ(on.y, 1);
    EXPECT_EQ(on.bk, (graph::Rgb{63, 63, 63}));
    EXPECT_EQ(on.colour, (graph::Rgb{255, 255, 255}));
    dc.clear();
    run(kEditView, kFastMode);
    EXPECT_EQ(g_graph.view.fast_cursor, 0);
    EXPECT_EQ(dc.texts.front().bk, (graph::Rgb{255, 255, 255}));  // blanked
    // The dispatcher hands the context back as it found it.
    EXPECT_EQ(dc.bk, (graph::Rgb{9, 9, 9}));
    EXPECT_EQ(dc.text, (graph::Rgb{8, 8, 8}));
    EXPECT_EQ(dc.fonts, 0);
}

TEST_F(Cursor, ClickFollowsThePanelAndDropsTheLineMark) {
    panels({0, 1});
    auto& gv = g_graph.view;
    gv.line_start_mark = 40;
    gv.mouse_panel = 1;
    gv.cursor_point = 77;
    gv.tone_on = 1;
    g_graph.delta_mode = 1;
    gv.result_step = 0;
    run(kEditView, kRepaint);
    EXPECT_EQ(gv.line_start_mark, -1);
    EXPECT_EQ(gv.active_panel, 1);
    EXPECT_EQ(gv.selected_group, 1);
    EXPECT_EQ(g_graph.delta_mode, 0);
    EXPECT_EQ(calls.front(), "tone 77 0");
    // A click index out of the panel table lands on its last panel.
    gv.mouse_panel = 9;
    run(kEditView, kRepaint);
    EXPECT_EQ(gv.active_panel, 1);
}

}  // namespace
