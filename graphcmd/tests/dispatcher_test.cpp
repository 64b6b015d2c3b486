/*
 * Sends single commands through the graph command dispatcher and checks what each leaves behind. A
 * test sets the view, the loaded type or an option, sends a code for one window kind, then
 * compares the view fields, the recorded link calls or the texts drawn on the canvas. The view and
 * the loaded type are globals, so a later command in the same test starts from what the earlier
 * one left. The call list is cleared between steps wherever only the newest calls count.
 */
#include "graph/layout.h"
#include "graph/links.h"
#include "graphcmd/tests/fixture.h"

namespace {

class Dispatcher : public GraphCmdTest {};

TEST_F(Dispatcher, CodesOutsideTheirWindowsOnlyRedraw) {
    struct Case {
        int view_kind, code;
    };
    const Case cases[] = {
        {kRunCursorView, kPointsUp},
        {kNewLimitsView, kMoveDown},
        {kBestFitView, kResetChannelLimit},
        {kRunCursorView, kMarkedPartUp},
        {kEditView, kCalibrate},
        {kNewLimitsView, kCalibrate},
        {kNewLimitsView, kStatisticsCurves},
        {kBestFitView, kTestTone},
    };
    set_option(21, "ON ");
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.view_kind << " code " << c.code);
        calls.clear();
        auto& gv = g_graph.view;
        gv.selected_curve = 1;
        gv.cursor_point = 10;
        // With the tone on, kTestTone would record tone, level and start calls if the best-fit
        // window took it; the loop below lets only the two result drawings pass.
        gv.tone_on = 1;
        gv.show_overlays = 0;
        run(c.view_kind, c.code);
        // Read at the cursor's point, 10, where the limit must still hold the fixture's value
        // after every code.
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[10], kUpper);
        EXPECT_EQ(gv.show_overlays, 0);
        for (const std::string& call : calls)
            EXPECT_TRUE(call.rfind("band average", 0) == 0 || call.rfind("ave results", 0) == 0)
                << call;
    }
}

TEST_F(Dispatcher, ZoomInAndOut) {
    auto& gv = g_graph.view;
    // The zoomed panel is kept as group plus one, so group 2 gives 3 and 0 is left to mean that
    // all panels are shown.
    gv.selected_group = 2;
    run(kEditView, kZoomIn);
    EXPECT_EQ(gv.single_panel, 3);
    EXPECT_EQ(gv.submode_opened, 1);  // the window repaints whole
    // Both rows of marks for the zoomed group get a value other than -1, so the reset by the
    // new-limits window shows.
    g_graph.include_marks[0][2] = g_graph.include_marks[1][2] = 7;
    run(kNewLimitsView, kZoomIn);
    EXPECT_EQ(gv.view_kind, 1);
    EXPECT_EQ(g_graph.include_marks[0][2], -1);
    EXPECT_EQ(g_graph.include_marks[1][2], -1);

    // Out: the Run - Cursor window forgets the line marks only after a
    // failed polarity test.
    std::int16_t polarity_failed = 0;
    // The dispatcher reads the result through this pointer, so setting the local to 1 further down
    // is enough to change the second zoom out.
    g_graph_sources.polarity_failed = &polarity_failed;
    g_graph.line_marks[0] = 12;
    run(kRunCursorView, kZoomOut);
    EXPECT_EQ(gv.single_panel, 0);
    EXPECT_EQ(g_graph.line_marks[0], 12);
    polarity_failed = 1;
    calls.clear();
    run(kRunCursorView, kZoomOut);
    EXPECT_EQ(g_graph.line_marks[0], -1);
    // Zoom is already 0 when the results are drawn, while the group stays 2; the new-limits window
    // below draws neither result.
    EXPECT_EQ(calls, (std::vector<std::string>{"band average 0 2", "ave results 0 2"}));
    calls.clear();
    run(kNewLimitsView, kZoomOut);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatcher, StatisticsCurvesNeedAReferenceCurve) {
    auto& gv = g_graph.view;
    // Without the master curve flag the command is refused and the selection must stay on 13. Once
    // it is set, the same code works as a switch, and switching off selects curve 1, not 13 again.
    gv.selected_curve = 13;
    run(kEditView, kStatisticsCurves);
    EXPECT_EQ(gv.show_overlays, 0);
    EXPECT_EQ(gv.selected_curve, 13);

    g_typedb.loaded.has_master_curve[0][0] = 1;
    run(kEditView, kStatisticsCurves);
    EXPECT_EQ(gv.show_overlays, 1);
    EXPECT_EQ(gv.view_kind, 3);
    run(kEditView, kStatisticsCurves);
    EXPECT_EQ(gv.show_overlays, 0);
    EXPECT_EQ(gv.selected_curve, 1);
    EXPECT_EQ(gv.redraw_kind, 0);
}

TEST_F(Dispatcher, TestToneStartsAndStops) {
    auto& gv = g_graph.view;
    gv.cursor_point = 33;
    g_typedb.loaded.setup.OUT_LEVEL2[0] = 600;
    // The command reads this flag and does not flip it, so the test sets it before each run. Point
    // and level are set before the start; on the way out the stop comes first, then level -1.
    gv.tone_on = 1;
    run(kEditView, kTestTone);
    EXPECT_EQ(calls, (std::vector<std::string>{"tone 33 0", "level 600 0", "start"}));
    calls.clear();
    gv.tone_on = 0;
    run(kRunCursorView, kTestTone);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "level -1 0"}));
}

TEST_F(Dispatcher, ClosingRedrawDrawsLegendResultsAndReadout) {
    auto& gv = g_graph.view;
    gv.selected_curve = 3;
    gv.selected_group = 0;
    gv.single_panel = 1;
    g_typedb.loaded.setup.FREQ_MOVE[0][0] = 1;
    // Point 600 is past the last one, 499, so the readout has to use input_data[499], which is
    // 100. Taking off the shift of 300 gives -200, clamped to 0, and the difference of 100 codes
    // reads 1.95 at about 51.2 codes per dB.
    g_curves.sen_point = 600;  // a stale point stays inside the curve
    g_typedb.loaded.curves.input_data[499] = 100;
    g_curves.fit_shift = 300;
    run(kRunCursorView, kRepaint, 0, 1);
    EXPECT_EQ(calls[0], "band average 1 0");
    EXPECT_EQ(calls[1], "ave results 1 0");
    // The level readout: the value at the sensitivity point against the
    // value without the fit's shift (clamped at 0): 100 codes.
    bool readout = false, legend = false;
    // The texts are searched as a whole, so the test does not depend on the order in which legend
    // and readout are drawn.
    for (const RecordedText& t : dc.texts) {
        readout = readout || t.text == " 1.95 dBV";
        legend = legend || (t.x == 1 && t.y == 1 && !t.text.empty());
    }
    EXPECT_TRUE(readout);
    EXPECT_TRUE(legend);
}

TEST_F(Dispatcher, RescaleLaysThePanelsOutWhenTheScaleChanged) {
    auto& gv = g_graph.view;
    gv.selected_group = 0;
    gv.selected_curve = 3;
    // The first layout goes to its own canvas and only serves to fill the panel table; its
    // division value is the reference for the three runs below.
    RecordingCanvas first;
    layout_graph_panels(g_typedb.loaded, first, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(gv.panel_count, 4);
    const double laid_out = gv.panel_divisions[0];

    // Same scale: the panels stay as laid out.
    run_graph_command(g_typedb.loaded, dc, nullptr, kRunCursorView, kCursorRight, 0, 0, 0, 1, 0);
    EXPECT_EQ(gv.panel_divisions[0], laid_out);

    // A stale scale (a dialog changed the range): laid out anew.
    gv.panel_divisions[0] = laid_out + 3;
    run_graph_command(g_typedb.loaded, dc, nullptr, kRunCursorView, kCursorRight, 0, 0, 0, 1, 0);
    EXPECT_EQ(gv.panel_divisions[0], laid_out);
    // Without the rescale flag the stale value is left to the next paint.
    gv.panel_divisions[0] = laid_out + 3;
    // The helper passes 0 for the rescale flag, which is why the two runs above call the
    // dispatcher directly with a 1 before the last argument.
    run(kRunCursorView, kCursorRight);
    EXPECT_EQ(gv.panel_divisions[0], laid_out + 3);
}

TEST_F(Dispatcher, ReplacePromptTexts) {
    struct Case {
        int code;
        const char* sigma;
        const char* text;
    };
    // Option 29 gives the multiple of STD, and a text that is no number, such as "x", falls back
    // to 3. Codes 9, 47 and 64 are replaced with a curve, so the option does not show in their
    // text; codes 3 and 12 have no prompt.
    const Case cases[] = {
        {9, "3", "Replace lower limit with curve"},
        {14, "3", "Replace upper limit with +3STD"},
        {28, "4", "Replace 2-lower with -4STD"},
        {28, "x", "Replace 2-lower with -3STD"},
        {28, "2", "Replace 2-lower with -2STD"},
        {47, "5", "Replace Phase upper & lower with curve"},
        {58, "3", "Replace Thd lower limit with -3STD"},
        {64, "3", "Replace Bl lower limit with curve"},
        {79, "3", "Replace R-23 upper limit with +3STD"},
        {3, "3", ""},
        {12, "3", ""},
    };
    for (const Case& c : cases) {
        set_option(29, c.sigma);
        char line[64];
        EXPECT_STREQ(replace_prompt_text(c.code, line, sizeof line), c.text) << c.code;
    }
    // In the new-limits window the line is cleared, then written.
    auto& gv = g_graph.view;
    gv.replace_mode = 1;
    gv.area_bottom2 = 400;
    // Curve 3 has an empty prompt, so only the 39 clearing blanks may appear, 20 below the area's
    // bottom: 400 + 20 = 420.
    gv.selected_curve = 3;
    run(kNewLimitsView, kMarkChanged);
    int at_line = 0;
    for (const RecordedText& t : dc.texts)
        if (t.x == 32 && t.y == 420) {
            ++at_line;
            EXPECT_EQ(t.text, std::string(39, ' '));
        }
    EXPECT_EQ(at_line, 1);
}

}  // namespace
