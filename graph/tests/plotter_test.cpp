/*
 * Runs draw_graph_curves against a RecordingCanvas and checks the recorded lines, texts and saved
 * blocks rather than pixels. Colour tells which curve family a line belongs to, in_panel picks the
 * panel by coordinates, and x_of gives the x at which the segment of a point must start. The
 * fixture lays out the panels before each test, because these coordinates come from
 * g_graph.view.panels. State in g_graph, such as the saved cursor box, carries over from one draw
 * to the next within a test, so the order of draws matters and some tests reset cursor_saved in
 * between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "curves/curves_state.h"
#include "graph/colours.h"
#include "graph/cursor.h"
#include "graph/layout.h"
#include "graph/links.h"
#include "graph/tests/fixture.h"

namespace {

using namespace graph;

class Plotter : public GraphTest {
  protected:
    // The layout gets a canvas of its own, so nothing it draws ends up in the record a test
    // counts. It has to run before x_of or in_panel is used, since both read the panel edges.
    void SetUp() override {
        GraphTest::SetUp();
        RecordingCanvas layout_dc;
        layout_graph_panels(g_typedb.loaded, layout_dc, 0, 0, 0, 0, 0, 0, 0, 0);
        g_graph.readout_right = 1900;
    }
    // x of point i in panel p.
    static int x_of(int panel, int i) {
        // 500 points span 499 equal steps, so point 0 falls on the left edge. The cast cuts the
        // fraction off instead of rounding; tests compare pixels exactly, so it must agree with
        // the plotter.
        const auto& e = g_graph.view.panels[panel];
        return static_cast<int>(e.left + i * (static_cast<double>(e.right - e.left) / 499));
    }
    // Only a line's start decides, and the edges count as inside: a line that starts here and ends
    // outside is kept, one that merely enters the panel is dropped.
    static std::vector<RecordedLine> in_panel(const std::vector<RecordedLine>& lines, int panel) {
        const auto& e = g_graph.view.panels[panel];
        std::vector<RecordedLine> out;
        for (const auto& l : lines)
            if (l.x1 >= e.left && l.x1 <= e.right && l.y1 >= e.top && l.y1 <= e.bottom)
                out.push_back(l);
        return out;
    }
    static int segments_from(const std::vector<RecordedLine>& lines, int x) {
        int n = 0;
        for (const auto& l : lines) n += l.x1 == x && l.x2 != x;
        return n;
    }
};

TEST_F(Plotter, MeasuredCurveColouredByItsLimits) {
    g_typedb.loaded.curves.input_data[10] =
        kUpper + 1;                                  // channel A, point 10 above the upper limit
    g_typedb.loaded.curves.input_data[11] = kUpper;  // on the limit: inside
    g_typedb.loaded.curves.input_data[20] = kLower - 1;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
    // A segment takes the colour of the point it starts from: 10 to 11 is red, while 9 to 10 stays
    // green.
    auto red = in_panel(dc.lines_of(colour_red), 0);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].x1, x_of(0, 10));
    EXPECT_EQ(red[1].x1, x_of(0, 20));
    // 500 points make 499 segments, and the two red ones leave 497.
    EXPECT_EQ(in_panel(dc.lines_of(colour_light_green), 0).size(), 497u);
    // Upper and lower limit of every channel, 499 segments each.
    EXPECT_EQ(dc.lines_of(colour_yellow).size(), 4u * 2 * 499);
    // A value v lies at bottom - v * height / 4096.
    const auto& e = g_graph.view.panels[0];
    // The curve keeps one pixel clear of the panel's top and bottom: value 0 lands on bottom - 1,
    // and 4096 would land on top + 1.
    const double scale = (e.bottom - 1 - (e.top + 1)) / 4096.0;
    EXPECT_EQ(red[0].y1, static_cast<int>(e.bottom - 1 - scale * (kUpper + 1)));
    // These are the canvas's initial pen and background, so the plotter has to put back whatever
    // it selected.
    EXPECT_EQ(dc.pen, (GraphPen{LineStyle::Solid, 1, {1, 2, 3}}));
    EXPECT_EQ(dc.bk, (Rgb{9, 9, 9}));
}

TEST_F(Plotter, CursorCrossOverSavedBackground) {
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc,
                      request(1, 1, 0));  // channel B upper limit, cursor on point 0
    EXPECT_EQ(g_graph.cursor_saved, 1);
    ASSERT_EQ(dc.saves.size(), 1u);
    const auto& e = g_graph.view.panels[1];
    // The first point: the box starts at the plot's left edge, 12 + line width wide.
    EXPECT_EQ(dc.saves[0].x, e.left);
    EXPECT_EQ(dc.saves[0].width, 13);
    EXPECT_EQ(dc.saves[0].height, 20);
    auto cross = dc.lines_of(colour_white);
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_EQ(cross[1].x1, e.left);
    EXPECT_NE(dc.text_with("   20.0 Hz"), nullptr);
    // Value 0 reads -40 dBV, so 3000 reads -40 + 80 * 3000 / 4096 = 18.59 dBV.
    EXPECT_NE(dc.text_with(" 18.59 dBV"), nullptr);  // 80 dB * 3000 / 4096 below the 40 dBV top

    // A full repaint does not put the background back and draws no second cross.
    dc.clear();
    draw_graph_curves(g_typedb.loaded, dc, request(1, 1, 5));
    EXPECT_TRUE(dc.restores.empty());
    EXPECT_TRUE(dc.saves.empty());

    // A command's redraw restores it, then saves and draws anew.
    dc.clear();
    auto r = request(1, 1, 100);
    // selected_only marks a command's redraw. The old box goes back before the new one is saved;
    // in the other order an overlapping old cross would be kept as background.
    r.selected_only = 1;
    draw_graph_curves(g_typedb.loaded, dc, r);
    ASSERT_EQ(dc.restores.size(), 1u);
    EXPECT_EQ(dc.restores[0].x, e.left);
    EXPECT_EQ(g_graph.quick_redraw, 1);
    ASSERT_EQ(dc.saves.size(), 1u);
    // Away from the edge the box is whole: 25 + 1 pixels wide, twice the 13 saved at point 0.
    EXPECT_EQ(dc.saves[0].x, x_of(1, 100) - 13);
    EXPECT_EQ(dc.saves[0].width, 26);

    // An enlarged panel: the saved box belongs to the old geometry.
    dc.clear();
    // Enlarging changes the panel's edges, so pixels saved under the old ones would be put back in
    // the wrong place.
    r.single_panel = 2;
    draw_graph_curves(g_typedb.loaded, dc, r);
    EXPECT_TRUE(dc.restores.empty());
}

TEST_F(Plotter, WideLinesSaveALargerBox) {
    // Style 2 gives lines two pixels wide, which add 2 instead of 1 to the box; one more pixel on
    // each side makes it 29 by 23.
    g_settings.curve_style = 2;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, request(1, 1, 100));
    ASSERT_EQ(dc.saves.size(), 1u);
    // 25 + 2 by 19 + 2, and the round ends of the wide cross around it.
    EXPECT_EQ(dc.saves[0].x, g_graph.cursor_box.left - 1);
    EXPECT_EQ(dc.saves[0].width, 27 + 2);
    EXPECT_EQ(dc.saves[0].height, 21 + 2);
}

TEST_F(Plotter, HiddenChannelGetsNoCursor) {
    // A set flag hides the channel. The request still selects channel B, so the plotter itself has
    // to leave the cursor out.
    g_graph.display_select.ch_b = 1;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, request(3, 1, 50));
    EXPECT_TRUE(in_panel(dc.lines_of(colour_light_green), 1).empty());
    EXPECT_EQ(dc.text_with("   20.0 Hz"), nullptr);
    // The exact match above covers one frequency only; searching for the unit catches a readout at
    // whatever frequency point 50 has.
    for (const auto& t : dc.texts) EXPECT_EQ(t.text.find(" Hz"), std::string::npos) << t.text;
}

TEST_F(Plotter, SpectrumViewLiftsTheCurveNotItsReadout) {
    auto r = request(3, 0, 0);
    r.spectrum_view = 1;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, r);
    // 2000 lifted by a third of its distance to the top: 2691.
    const auto& e = g_graph.view.panels[0];
    // 2691 fits a factor of 0.33, as 2000 + 0.33 * 2096 = 2691.68 is cut to a whole number; an
    // exact third would give 2698.
    const double scale = (e.bottom - 1 - (e.top + 1)) / 4096.0;
    EXPECT_EQ(g_graph.cursor_box.y, static_cast<int>(e.bottom - 1 - scale * 2691));
    EXPECT_NE(dc.text_with(" -0.94 dBV"), nullptr);  // -40 + 80 * 2000 / 4096
    // This is what the lifted value would read: -40 + 80 * 2691 / 4096 = 12.56.
    EXPECT_EQ(dc.text_with(" 12.56 dBV"), nullptr);
}

TEST_F(Plotter, ErasePassOfPartialRedraws) {
    // The previously drawn curve, flat at 100, so that wiping it gives horizontal lines at one
    // known height.
    for (int i = 0; i < 500; ++i) g_typedb.loaded.curves.gfx_old_x[i] = 100;
    // `erased` lists the start points of the segments to be wiped. Kind 3 wipes the first two with
    // the cursor at 0, kind 6 those from the moved point to the last segment, 498, and kind 5 the
    // two leading up to point 10.
    struct Case {
        int redraw_kind, cursor, moved;
        std::vector<int> erased;
    } cases[] = {
        {3, 0, 0, {0, 1}},
        {6, 0, 495, {495, 496, 497, 498}},
        {5, 0, 10, {8, 9}},
        {2, 0, 0, {}},  // every segment, counted below
    };
    for (const Case& c : cases) {
        g_curves.point_edit.moved_point = static_cast<short>(c.moved);
        auto r = request(1, 0, c.cursor);
        r.redraw_kind = c.redraw_kind;
        r.selected_only = 1;
        RecordingCanvas dc;
        draw_graph_curves(g_typedb.loaded, dc, r);
        std::vector<int> erased;
        const auto& e = g_graph.view.panels[0];
        // The height of value 100 in the panel. Comparing it leaves out other lines drawn in the
        // background colour.
        const int y = static_cast<int>(e.bottom - 1 - (e.bottom - e.top - 2) / 4096.0 * 100);
        for (const auto& l : dc.lines_of(g_background_colour))
            if (l.y1 == y && l.y2 == y)
                for (int i = 0; i < 499; ++i)
                    if (l.x1 == x_of(0, i)) erased.push_back(i);
        if (c.redraw_kind == 2)
            EXPECT_EQ(erased.size(), 499u);
        else
            EXPECT_EQ(erased, c.erased) << c.redraw_kind;
    }
}

TEST_F(Plotter, RecordedCurveErasedOnlyForItsGroup) {
    // 55 curves of 500 points, all flat at 700. The sources hold the address of `curves`, so it
    // and the buffer are declared first and destroyed last.
    std::vector<std::int16_t> stats(27500, 700);
    std::int16_t* curves = stats.data();
    const HeldStatisticsSources held({.curves = &curves});
    auto r = request(14, 0, 0);  // +n sigma of channel A
    r.stat_view = 6;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, r);
    // The draw notes which statistics curve it put up, so that a later redraw knows what to wipe.
    EXPECT_EQ(g_graph.recorded_curve.key, 0);
    EXPECT_EQ(g_graph.recorded_curve.code, 14);

    // A whole-curve redraw of R-23 leaves channel A's curve alone.
    r.redraw_kind = 1;
    r.selected_group = 10;
    r.selected_only = 1;
    dc.clear();
    draw_graph_curves(g_typedb.loaded, dc, r);
    EXPECT_TRUE(dc.lines_of(g_background_colour).empty());

    r.selected_group = 0;
    dc.clear();
    // The note from the first draw is still there and wipes the whole curve, so the R-23 redraw
    // did not use it up.
    erase_recorded_curve(g_typedb.loaded, dc);
    EXPECT_EQ(dc.lines_of(g_background_colour).size(), 499u);
}

TEST_F(Plotter, StatisticsFamiliesByViewAndOption) {
    std::vector<std::int16_t> stats(27500, 700);
    std::int16_t* curves = stats.data();
    // Held by pointer so that the sources can be withdrawn in mid-test. The type is spelled out
    // because make_unique cannot forward a bare braced list.
    auto held = std::make_unique<HeldStatisticsSources>(StatisticsSources{.curves = &curves});
    auto count = [&](int stat_view) {
        auto r = request(0, 0, 0);
        r.stat_view = stat_view;
        RecordingCanvas dc;
        draw_graph_curves(g_typedb.loaded, dc, r);
        return std::array<std::size_t, 3>{in_panel(dc.lines_of(colour_blue), 0).size(),
                                          in_panel(dc.lines_of(colour_purple), 0).size(),
                                          in_panel(dc.lines_of(colour_teal), 0).size()};
    };
    EXPECT_EQ(count(0), (std::array<std::size_t, 3>{0, 0, 0}));
    EXPECT_EQ(count(5), (std::array<std::size_t, 3>{0, 499, 0}));
    // View 6 adds two blue and two teal curves to the purple one of view 5; switching option 24
    // off takes away one of the blue ones.
    EXPECT_EQ(count(6), (std::array<std::size_t, 3>{2 * 499, 499, 2 * 499}));
    set_option(24, "OFF");
    EXPECT_EQ(count(6), (std::array<std::size_t, 3>{499, 499, 2 * 499}));
    // Without the utility's curves nothing of them is drawn.
    held.reset();
    EXPECT_EQ(count(6), (std::array<std::size_t, 3>{0, 0, 0}));
}

TEST_F(Plotter, PhaseWindowAndCursorClamp) {
    auto& su = g_typedb.loaded.setup;
    su.P_ON[0][0] = 1;
    su.P_CH[0][0] = 1;
    su.P_STARTPT[0][0] = 100;
    su.P_ENDPT[0][0] = 199;
    // 2047 is the middle of the range and reads 0.0 deg.
    for (int i = 0; i < 500; ++i)
        g_typedb.loaded.curves.input_data[GROUP_PHASE * INPUT_BLOCK + i] = 2047;
    for (int i = 0; i < 500; ++i) {
        g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_PHASE, 0) + i] = kUpper;
        g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_PHASE, 0) + i] = kLower;
    }
    g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_PHASE, 0) + 150] =
        0;  // point 150 fails
    RecordingCanvas dc;
    auto r = request(45, 1, 20);  // cursor before the window
    draw_graph_curves(g_typedb.loaded, dc, r);
    auto green = in_panel(dc.lines_of(colour_green), 1);
    auto dark_red = in_panel(dc.lines_of(colour_dark_red), 1);
    EXPECT_EQ(green.size() + dark_red.size(), 100u);  // segments 100..199
    ASSERT_EQ(dark_red.size(), 1u);
    EXPECT_EQ(dark_red[0].x1, x_of(1, 150));
    EXPECT_EQ(g_graph.cursor_box.x, x_of(1, 100));
    EXPECT_NE(dc.text_with("   0.0 deg"), nullptr);

    // Start after end: no segment, the cursor sits at the end.
    su.P_STARTPT[0][0] = 300;
    dc.clear();
    // With a cursor still saved, a full repaint leaves the cross out; clearing this makes it place
    // the cursor again.
    g_graph.cursor_saved = 0;
    draw_graph_curves(g_typedb.loaded, dc, r);
    EXPECT_TRUE(in_panel(dc.lines_of(colour_green), 1).empty());
    // When the bounds cross, the end wins: the cursor is not left at 300.
    EXPECT_EQ(g_graph.cursor_box.x, x_of(1, 199));

    // On its own panel only: nothing over channel B.
    g_graph.phase_own_panel = 1;
    dc.clear();
    draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
    EXPECT_TRUE(dc.lines_of(colour_dark_red).empty());
}

TEST_F(Plotter, SelectedTestGroupPlotsEveryPanelAsThatGroup) {
    auto& su = g_typedb.loaded.setup;
    su.group_enabled[0][2] = su.group_enabled[0][3] = 0;
    RecordingCanvas layout_dc;
    // The panels date from SetUp, so the groups switched off above count only after a second
    // layout.
    layout_graph_panels(g_typedb.loaded, layout_dc, 0, 0, 0, 0, 0, 0, 0, 0);
    su.P_ON[0][0] = 1;
    su.P_STARTPT[0][0] = 0;
    su.P_ENDPT[0][0] = 499;
    g_graph.phase_own_panel = 1;  // not over a channel: only a phase panel shows it
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, request(45, 5, 0));
    // A window of 0 to 499 still gives 499 segments, as the last point starts none.
    EXPECT_EQ(in_panel(dc.lines_of(colour_green), 0).size(), 499u);
    EXPECT_EQ(in_panel(dc.lines_of(colour_green), 1).size(), 499u);
}

TEST_F(Plotter, Hi2RecordsItsSpansInItsBand) {
    auto& su = g_typedb.loaded.setup;
    su.H_ON[0][0] = 1;
    su.H_CH[0][0] = 0;
    // Static, because g_graph_sources keeps a pointer to it that must stay valid after the test
    // returns.
    static float freqs[3][500];
    // A logarithmic sweep from 20 Hz to 20 kHz. It passes 1000 Hz between point 282 (about 992 Hz)
    // and point 283 (about 1006 Hz); point 400 is near 5 kHz.
    for (int i = 0; i < 500; ++i)
        freqs[0][i] = static_cast<float>(20 * std::pow(1000.0, i / 499.0));
    g_graph_sources.point_frequencies = freqs;
    g_graph.view.record_x_span = 1;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
    // Start and end x of a segment are filed under its start point, so segment 10 ends where point
    // 11 lies.
    EXPECT_EQ(g_graph.point_x_span[9][0][10], x_of(0, 10));
    EXPECT_EQ(g_graph.point_x_span[9][1][10], x_of(0, 11));
    EXPECT_EQ(g_graph.point_x_span[9][0][400], 0);  // above 1000 Hz: not processed
    // Hi-2 pass, fail and limit lines within the band only.
    auto cyan = in_panel(dc.lines_of(colour_cyan), 0);
    ASSERT_FALSE(cyan.empty());
    EXPECT_LE(cyan.back().x1, x_of(0, 284));
}

TEST_F(Plotter, LimitSegmentsShowTheEditMarks) {
    auto r = request(1, 0, 20);
    r.part_mark_mode = 1;
    r.part_mark_point = 10;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, r);
    int solid = 0, dotted = 0;
    for (const auto& l : in_panel(dc.lines_of(colour_yellow), 0)) {
        // Both limits are yellow and flat; the cursor's height picks out the upper one, on which
        // it sits.
        if (l.y1 != l.y2 || l.y1 != g_graph.cursor_box.y) continue;
        (l.pen.style == LineStyle::Solid ? solid : dotted)++;
    }
    // Mark and cursor point both count: 20 - 10 + 1 = 11.
    EXPECT_EQ(solid, 11);  // points 10..20
    EXPECT_EQ(dotted, 499 - 11);

    r.part_mark_mode = 0;
    r.line_start_mark = 10;
    dc.clear();
    g_graph.cursor_saved = 0;
    draw_graph_curves(g_typedb.loaded, dc, r);
    // Here the cursor point is left out: 20 - 10 = 10.
    EXPECT_EQ(in_panel(dc.lines_of(colour_magenta), 0).size(), 10u);  // points 10..19
}

TEST_F(Plotter, StatisticsWindowStoreDrawsEachSegmentOnce) {
    // Room for 11 curves with 20 traces of 500 points each. Static keeps these large arrays off
    // the stack.
    static ScreenPoint from_store[11][10000], to_store[11][10000];
    ScreenPoint* from[11];
    ScreenPoint* to[11];
    for (int s = 0; s < 11; ++s) from[s] = from_store[s], to[s] = to_store[s];
    int count[11] = {};
    // Passed by address, so clearing it later turns the store off under the same holder.
    int on = 1;
    const HeldStatisticsSources held(
        {.ux10_from = from, .ux10_to = to, .ux10_count = count, .ux10_on = &on});
    auto draw = [&] {
        RecordingCanvas dc;
        draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
        return in_panel(dc.lines_of(colour_light_green), 0).size();
    };
    EXPECT_EQ(draw(), 499u);
    EXPECT_EQ(count[0], 1);
    EXPECT_EQ(draw(), 0u);  // the same curve again: nothing new
    g_typedb.loaded.curves.input_data[300] = 2100;
    EXPECT_EQ(draw(), 2u);  // segments 299 and 300 differ
    // Three draws so far and 20 more make 23, but the count stops at 19, the index of the last
    // trace.
    for (int n = 0; n < 20; ++n) draw();
    EXPECT_EQ(count[0], 19);  // the 21st and later records over the 20th trace
    on = 0;
    EXPECT_EQ(draw(), 499u);
}

TEST_F(Plotter, ResonanceMarksMoveWithTheirWindow) {
    auto& su = g_typedb.loaded.setup;
    su.RES_START[0][0] = 100;
    su.RES_END[0][0] = 300;
    RecordingCanvas dc;
    draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
    auto marks = dc.lines_of(colour_brown);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].pen.style, LineStyle::Dash);
    EXPECT_EQ(marks[0].x1, x_of(2, 100));
    EXPECT_EQ(marks[1].pen.style, LineStyle::DashDot);

    su.RES_START[0][0] = 120;
    dc.clear();
    draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
    // Only the start mark moved, so only it is wiped, in its own dash style to hit the same
    // pixels. The end mark is neither wiped nor drawn again.
    auto erased = dc.lines_of(g_background_colour);
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(erased[0].x1, x_of(2, 100));
    EXPECT_EQ(erased[0].pen.style, LineStyle::Dash);
    marks = dc.lines_of(colour_brown);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].x1, x_of(2, 120));

    // -1 stands for no mark: the one at 120 is wiped and nothing takes its place.
    su.RES_START[0][0] = -1;
    dc.clear();
    draw_graph_curves(g_typedb.loaded, dc, request(0, 0, 0));
    EXPECT_EQ(dc.lines_of(g_background_colour).size(), 1u);
    EXPECT_TRUE(dc.lines_of(colour_brown).empty());
    EXPECT_EQ(g_graph.window_mark_points[0], -1);
}

TEST_F(Plotter, ReadoutTexts) {
    auto& su = g_typedb.loaded.setup;
    // 512 below the value read makes a delta of 512 * 80 / 4096 = 10.00.
    g_graph.delta_reference = 2048 - 512;
    ReadoutTexts r = cursor_readout_texts(g_typedb.loaded, 0, 0, 2048, 0);
    EXPECT_EQ(r.frequency, "   20.0 Hz");
    EXPECT_EQ(r.delta, "10.00 dBV");
    su.T_DISP[0][0] = 2;
    su.display_range[0][6] = 0;
    r = cursor_readout_texts(g_typedb.loaded, 0, 6, 100, 0);
    EXPECT_EQ(r.value.substr(r.value.size() - 2), " %");
    EXPECT_EQ(r.value.find('.'), r.value.size() - 6);  // three decimals below 1 %

    // The delta field is cleared only outside a move.
    RecordingCanvas dc;
    draw_cursor_readout(g_typedb.loaded, dc, 0, 0, 2048, 0);
    EXPECT_NE(dc.text_with("          "), nullptr);
    g_graph.delta_mode = 1;
    dc.clear();
    draw_cursor_readout(g_typedb.loaded, dc, 0, 0, 2048, 0);
    EXPECT_EQ(dc.text_with("          "), nullptr);
    EXPECT_NE(dc.text_with("10.00 dBV"), nullptr);
    // clear() leaves the font count alone, so 0 shows that both draws restored the font they
    // selected.
    EXPECT_EQ(dc.fonts, 0);
}

}  // namespace

namespace {

TEST_F(Plotter, CurvesOfEachFamilyInTheirPanels) {
    auto& su = g_typedb.loaded.setup;
    // Each count is a full repaint on a new canvas, so counts do not add up between calls.
    auto lines = [&](Rgb colour, int panel, PlotRequest r = PlotRequest{}) {
        RecordingCanvas dc;
        g_graph.cursor_saved = 0;
        draw_graph_curves(g_typedb.loaded, dc, r);
        return in_panel(dc.lines_of(colour), panel).size();
    };
    // Noise check over channel B: magenta above its limit, blue at or below,
    // its limit in cyan; only while the noise check found noise.
    su.N_ON[0][0] = 1;
    su.N_CH[0][0] = 1;
    // The first 10 points lie one above their limit, the rest exactly on it. Point 499 starts no
    // segment, hence 10 magenta and 489 blue.
    for (int i = 0; i < 500; ++i) {
        g_typedb.loaded.curves.input_data[GROUP_NOISE * INPUT_BLOCK + i] = 2000;
        g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_NOISE, 0) + i] =
            i < 10 ? 1999 : 2000;
    }
    EXPECT_EQ(lines(colour_magenta, 1), 10u);
    EXPECT_EQ(lines(colour_blue, 1), 489u);
    EXPECT_EQ(lines(colour_cyan, 1), 499u);
    EXPECT_EQ(lines(colour_blue, 0), 0u);
    g_graph.noise_panel_hidden = 1;
    EXPECT_EQ(lines(colour_blue, 1) + lines(colour_cyan, 1), 0u);

    // Overlays on channel A only, while asked for.
    g_typedb.loaded.has_master_curve[0][0] = 1;
    g_typedb.loaded.has_master_comp[0][0] = 1;
    g_typedb.loaded.has_out_comp_curve[0][0] = 1;
    PlotRequest overlays;
    overlays.show_overlays = 1;
    overlays.stat_view = 1;
    // The cursor cross is white too, so an exact 499 also means that no cross was drawn in this
    // panel.
    EXPECT_EQ(lines(colour_white, 0, overlays), 499u);
    EXPECT_EQ(lines(colour_teal, 0, overlays), 499u);
    EXPECT_EQ(lines(colour_brown, 0, overlays), 499u);
    EXPECT_EQ(lines(colour_white, 1, overlays), 0u);
    EXPECT_EQ(lines(colour_white, 0), 0u);

    // The tolerance mode draws both tolerance curves in every panel.
    PlotRequest tolerance;
    // The noise curve is still hidden from above; its 10 magenta segments would otherwise add to
    // channel B's 998.
    tolerance.view_kind = 6;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(lines(colour_magenta, p, tolerance), 2u * 499) << p;
}

}  // namespace
