/*
 * Checks the grid of a panel by recording the lines drawn and sorting them by colour and
 * direction. The division count from get_panel_grid_scale is handed to draw_grid_lines, which puts
 * major lines in grey and minor ones in dark grey. Panel edges and frequency axis are set by hand
 * in g_graph, since no layout runs first, so expected pixels follow directly from those numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graph/colours.h"
#include "graph/grid.h"
#include "graph/tests/fixture.h"

namespace {

using graph::colour_dark_grey;
using graph::colour_grey;

class Grid : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        g_graph.axis_start_freq = 20;
        g_graph.axis_end_freq = 20000;
        g_graph.view.panels[0] = {0, 100, 50, 1100, 450};  // plot 1000 x 398
    }
    // Tells level lines from frequency lines, which share the grey colour.
    static int horizontal(const std::vector<RecordedLine>& lines) {
        int n = 0;
        for (const auto& l : lines) n += l.y1 == l.y2;
        return n;
    }
    static std::vector<int> xs(const std::vector<RecordedLine>& lines) {
        std::vector<int> out;
        for (const auto& l : lines)
            if (l.x1 == l.x2) out.push_back(l.x1);
        return out;
    }
};

TEST_F(Grid, DivisionsFromTheScaleSettings) {
    struct Case {
        int range, lin_log, gain;
        double major, minor;
        int major_lines, minor_lines;
    } cases[] = {
        {7, 0, 0, 10, 1, 9, 0},        // 1 dB steps, no minor lines
        {4, 0, 0, 4, 8, 3, 7},         // two minor per major
        {0, 1, 2, 3.16, 15.8, 3, 15},  // volts: fractional steps
        {6, 0, 0, 2, 10, 1, 9},
    };
    // Only lines strictly inside the plot count: 4 divisions give 3 lines, and 15.8 minor
    // divisions give 15. Minor lines are counted at major positions too, so 8 divisions make 7
    // lines rather than 4.
    for (const Case& c : cases) {
        g_typedb.loaded.setup.display_range[0][0] = static_cast<short>(c.range);
        g_typedb.loaded.setup.lin_log[0][0] = static_cast<short>(c.lin_log);
        g_typedb.loaded.setup.channel_gain[0][0] = static_cast<short>(c.gain);
        const double d = get_panel_grid_scale(g_typedb.loaded, 0, 0, 3, 0, 0);
        EXPECT_EQ(d, c.major);
        EXPECT_EQ(minor_division_count(d), c.minor);
        RecordingCanvas dc;
        draw_grid_lines(g_typedb.loaded, dc, d, 0, 0, 0, 3);
        EXPECT_EQ(horizontal(dc.lines_of(colour_grey)), c.major_lines) << c.range;
        EXPECT_EQ(horizontal(dc.lines_of(colour_dark_grey)), c.minor_lines) << c.range;
    }
}

TEST_F(Grid, MajorLinesFallOnWholePixelsFromTheBottom) {
    RecordingCanvas dc;
    draw_grid_lines(g_typedb.loaded, dc, 3.16, 0, 0, 0, 3);
    auto major = dc.lines_of(colour_grey);
    // H = 398: a = 1 + 398 / 3.16 * k, truncated.
    ASSERT_GE(major.size(), 3u);
    // 398 / 3.16 is about 125.95, so the first line is 126 pixels up, at y = 323. The third is 378
    // up, at y = 71. Truncating the step itself before multiplying would let the error grow with
    // each line.
    EXPECT_EQ(major[0].y1, 449 - static_cast<int>(1 + 398 / 3.16));
    EXPECT_EQ(major[2].y1, 449 - static_cast<int>(1 + 3 * (398 / 3.16)));
    EXPECT_EQ(major[0].pen.style, graph::LineStyle::Solid);
    EXPECT_EQ(dc.lines_of(colour_dark_grey).front().pen.style, graph::LineStyle::Dot);
    // Pens and background put back.
    EXPECT_EQ(dc.pen.colour, (graph::Rgb{1, 2, 3}));
    EXPECT_EQ(dc.bk, (graph::Rgb{9, 9, 9}));
}

TEST_F(Grid, FrequencyLinesAtEachDecadeStep) {
    RecordingCanvas dc;
    draw_grid_lines(g_typedb.loaded, dc, 8, 0, 0, 0, 3);
    auto v = xs(dc.lines_of(colour_grey));
    ASSERT_EQ(v.size(), 26u);  // 30..100, 200..1000, 2000..10000
    const double span = 3.0;
    // 30 Hz lies 0.176 of a decade above 20 Hz, which is 58 of the 1000 pixels, so x is 158. The
    // last line, 10000 Hz, falls at x = 999.
    EXPECT_EQ(v.front(), 100 + static_cast<int>(1000 * (std::log10(3.0) - std::log10(2.0)) / span));
    EXPECT_EQ(v.back(), 100 + static_cast<int>(1000 * (3 - std::log10(2.0)) / span));

    // Equal ends leave an axis of zero decades, which must give no frequency lines at all.
    g_graph.axis_end_freq = 20;
    RecordingCanvas same;
    draw_grid_lines(g_typedb.loaded, same, 8, 0, 0, 0, 3);
    EXPECT_TRUE(xs(same.lines).empty());
}

TEST_F(Grid, PercentAxisHasLogMinorLines) {
    auto& su = g_typedb.loaded.setup;
    su.F2_DISP[0] = 2;
    su.display_range[0][1] = 4;  // two decades
    g_graph.view.panels[0].group = 1;
    const double d = get_panel_grid_scale(g_typedb.loaded, 0, 0, 3, 0, 0);
    ASSERT_EQ(d, 2);
    RecordingCanvas dc;
    draw_grid_lines(g_typedb.loaded, dc, d, 0, 0, 1, 3);
    std::vector<int> ys;
    // The plot starts one pixel inside the panel's top edge of 50, hence 51.
    for (const auto& l : dc.lines_of(colour_dark_grey)) ys.push_back(l.y1 - 51);
    // 2..5 times each decade from the top, H = 398.
    std::vector<int> expected;
    for (int j = 0; j < 2; ++j)
        for (int k = 2; k <= 5; ++k)
            expected.push_back(static_cast<int>(398 * (j + std::log10(k)) / 2));
    EXPECT_EQ(ys, expected);
}

TEST_F(Grid, ATestOverAPanelCountsByThePanelsChannel) {
    auto& su = g_typedb.loaded.setup;
    // Channels B and D only: panel 1 shows channel D.
    su.group_enabled[0][0] = su.group_enabled[0][2] = 0;
    g_graph.view.panels[0].group = 1;
    g_graph.view.panels[1].group = 3;
    su.T_ON[0][0] = 1;
    su.T_CH[0][0] = 3;
    su.T_DISP[0][0] = 2;
    su.display_range[0][6] = 6;  // percent ladder: 1
    // T_CH is 3, the channel shown in panel 1, not the panel's own index. Panel 0 shows channel B
    // and keeps its 8 divisions for the same code.
    EXPECT_EQ(get_panel_grid_scale(g_typedb.loaded, 1, 0, 53, 0, 0), 1);
    EXPECT_EQ(get_panel_grid_scale(g_typedb.loaded, 0, 0, 53, 0, 0), 8);
}

}  // namespace
