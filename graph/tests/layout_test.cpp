#include <gtest/gtest.h>

#include "graph/colours.h"
#include "graph/layout.h"
#include "graph/tests/fixture.h"

namespace {

using graph::colour_paper;

class Layout : public GraphTest {
  protected:
    struct Rect {
        int group, left, top, right, bottom;
        bool operator==(const Rect&) const = default;
    };
    static std::vector<Rect> panels() {
        std::vector<Rect> out;
        const auto& gv = g_graph.view;
        for (int i = 0; i < gv.panel_count; ++i) {
            const auto& p = gv.panels[i];
            out.push_back({p.group, p.left, p.top, p.right, p.bottom});
        }
        return out;
    }
    int layout(RecordingCanvas& dc, int single = 0, int code = 0, int group = 0) {
        return layout_graph_panels(g_typedb.loaded, dc, single, 0, 0, 0, group, code, 0, 0);
    }
};

// 1920 x 1080 with cells of 8 x 14: left 36 (room for four characters from
// x = 1 and a gap), top 28, right 1892, bottom 1040, mid_x 956, mid_y 527,
// left2 972, top2 541.
TEST_F(Layout, CellGridAndPanelsOfFourChannels) {
    RecordingCanvas dc;
    EXPECT_EQ(layout(dc), 4);
    const auto& gv = g_graph.view;
    EXPECT_EQ(gv.area_left1, 36);
    EXPECT_EQ(gv.area_top1, 28);
    EXPECT_EQ(gv.area_right1, 956);
    EXPECT_EQ(gv.area_bottom1, 527);
    EXPECT_EQ(gv.area_left2, 972);
    EXPECT_EQ(gv.area_top2, 541);
    EXPECT_EQ(gv.area_right2, 1892);
    EXPECT_EQ(gv.area_bottom2, 1040);
    EXPECT_EQ(panels(), (std::vector<Rect>{{0, 36, 28, 956, 527},
                                           {1, 972, 28, 1892, 527},
                                           {2, 36, 541, 956, 1040},
                                           {3, 972, 541, 1892, 1040}}));
    EXPECT_EQ(gv.panel_divisions[2], 5);  // channel C on its dBR scale
    EXPECT_EQ(g_graph.axis_start_freq, 20);
    EXPECT_EQ(g_graph.axis_end_freq, 20000);
    EXPECT_EQ(dc.fills.size(), 4u);

    // The white scheme stores smaller area edges, the panels stay.
    g_settings.print_scheme = 1;
    layout(dc);
    EXPECT_EQ(gv.area_right1, 951);
    EXPECT_EQ(gv.area_right2, 1887);
    EXPECT_EQ(gv.area_bottom1, 526);
    EXPECT_EQ(gv.area_bottom2, 1039);
    EXPECT_EQ(panels()[3], (Rect{3, 972, 541, 1892, 1040}));
}

TEST_F(Layout, ArrangementsByCountAndAutoOption) {
    auto& en = g_typedb.loaded.setup.group_enabled[0];
    struct Case {
        int a, b, c, d;
        const char* auto_option;
        std::vector<Rect> rects;
    } cases[] = {
        {0, 1, 0, 1, "OFF", {{1, 36, 28, 956, 527}, {3, 972, 28, 1892, 527}}},
        {0, 1, 0, 1, "ON ", {{1, 36, 28, 1892, 527}, {3, 36, 541, 1892, 1040}}},
        {1,
         1,
         1,
         0,
         "ON ",
         {{0, 36, 28, 1892, 527}, {1, 36, 541, 956, 1040}, {2, 972, 541, 1892, 1040}}},
        {1,
         1,
         1,
         0,
         "OFF",
         {{0, 36, 28, 956, 527}, {1, 972, 28, 1892, 527}, {2, 36, 541, 956, 1040}}},
        {0, 0, 1, 0, "OFF", {{2, 36, 28, 1892, 1040}}},
    };
    for (const Case& c : cases) {
        en[0] = c.a, en[1] = c.b, en[2] = c.c, en[3] = c.d;
        set_option(8, c.auto_option);
        RecordingCanvas dc;
        layout(dc);
        EXPECT_EQ(panels(), c.rects) << c.a << c.b << c.c << c.d << c.auto_option;
    }
}

TEST_F(Layout, NoPanelOrATestShownAlone) {
    auto& su = g_typedb.loaded.setup;
    for (int g = 0; g < 4; ++g) su.group_enabled[0][g] = 0;
    RecordingCanvas dc;
    EXPECT_EQ(layout(dc), 0);
    EXPECT_TRUE(dc.fills.empty());
    EXPECT_TRUE(dc.lines.empty());

    // The statistics utility shows Bl alone: the one panel carries group 8.
    g_graph.view.panels[0].group = 2;
    su.B_ON[0][0] = 1;
    g_graph.bl_own_panel = 2;
    EXPECT_EQ(layout(dc), 1);
    EXPECT_EQ(g_graph.view.panels[0].group, 8);
    EXPECT_EQ(g_graph.view.panel_divisions[0], 8);
    EXPECT_NE(dc.text_with(" 100"), nullptr);
}

TEST_F(Layout, NarrowWindowKeepsCellsInOrder) {
    g_graph.client_rect = {0, 0, 20, 30};
    RecordingCanvas dc;
    layout(dc);
    const auto& gv = g_graph.view;
    EXPECT_EQ(gv.area_right2, 0);
    EXPECT_EQ(gv.area_bottom2, 0);
    EXPECT_EQ(gv.area_right1, gv.area_left1);
    EXPECT_EQ(gv.area_bottom1, gv.area_top1);
    EXPECT_TRUE(dc.texts.empty());  // 262 pixels or less: no texts
}

TEST_F(Layout, PartialRedrawClearsThePanelOfTheCurve) {
    RecordingCanvas dc;
    layout(dc, 0, 1, 1);  // channel B upper limit
    ASSERT_EQ(dc.fills.size(), 1u);
    EXPECT_EQ(dc.fills[0].x, 972);
    EXPECT_EQ(dc.fills[0].y, 28);

    // Phase lower limit drawn over channel B, with channels A, B and D.
    auto& su = g_typedb.loaded.setup;
    su.group_enabled[0][2] = 0;
    su.P_ON[0][0] = 1;
    su.P_CH[0][0] = 1;
    EXPECT_EQ(find_curve_panel(g_typedb.loaded, 5, 44, 0, 0), 2);
    dc.clear();
    layout(dc, 0, 44, 5);
    ASSERT_EQ(dc.fills.size(), 1u);
    EXPECT_NE(dc.text_with("360"), nullptr);  // right column: leading blank left out

    // One panel and a curve code: no frame is cleared.
    su.group_enabled[0][0] = su.group_enabled[0][3] = 0;
    dc.clear();
    layout(dc, 0, 1, 1);
    EXPECT_TRUE(dc.fills.empty());
}

TEST_F(Layout, AxisAndFrequencyTextsAtTheirPlaces) {
    RecordingCanvas dc;
    layout(dc);
    const auto* start = dc.text_with("20 Hz");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->x, 36);
    EXPECT_EQ(start->y, 527);
    EXPECT_TRUE(start->graph_font);
    EXPECT_EQ(start->colour, graph::g_background_colour);
    EXPECT_EQ(start->bk, colour_paper);
    const auto* end = dc.text_with("20000");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->x, 956 - 5 * 8);
    // Channel A's texts in the left margin, channel B's right of the area.
    int left = 0, right = 0;
    for (const auto& t : dc.texts) {
        if (t.text == "  40" && t.x == 1) ++left;
        if (t.text == " 40" && t.x == 1893) ++right;
    }
    EXPECT_EQ(left, 1);   // channel A; C reads dBR
    EXPECT_EQ(right, 2);  // B and D
    g_settings.print_scheme = 1;
    dc.clear();
    layout(dc);
    EXPECT_EQ(dc.text_with(" 40")->x, 1887 + 6);
    // The font and colours are put back.
    EXPECT_EQ(dc.fonts, 0);
    EXPECT_EQ(dc.bk, (graph::Rgb{9, 9, 9}));
    EXPECT_EQ(dc.text, (graph::Rgb{8, 8, 8}));
}

TEST_F(Layout, EnlargedPanelGridsTheWholeArea) {
    RecordingCanvas dc;
    EXPECT_EQ(layout(dc, 3), 2);  // channel C enlarged
    const auto& gv = g_graph.view;
    int widest = 0;
    for (const auto& l : dc.lines)
        if (l.y1 == l.y2 && l.pen.colour == graph::colour_grey)
            widest = std::max(widest, l.x2 - l.x1);
    EXPECT_EQ(widest, gv.area_right2 - gv.area_left1);
    EXPECT_EQ(gv.panel_divisions[2], 5);
}

}  // namespace

namespace {

TEST_F(Layout, NegativeSinglePanelWritesAxisTextsOnly) {
    RecordingCanvas dc;
    EXPECT_EQ(layout(dc, -1), 4);
    EXPECT_TRUE(dc.fills.empty());
    EXPECT_EQ(dc.text_with("20 Hz"), nullptr);
    EXPECT_NE(dc.text_with("  40"), nullptr);
    // Only the separator line: no grid.
    ASSERT_EQ(dc.lines.size(), 1u);
    EXPECT_EQ(dc.lines[0].y1, 14 + 4);
}

}  // namespace
