// The level-test results on the graph panels.

#include "rundisplay/level_drawing.h"
#include "curves/links.h"

#include <gtest/gtest.h>

#include <cstring>

#include "curves/frequencies.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/tests/recording_canvas.h"
#include "rundisplay/links.h"
#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"

namespace {

using namespace rundisplay;

class PanelLevels : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        graph::init_graph_font(0);
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        std::strcpy(g_settings.global_settings[8], "OFF");
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        view_.geo = {14, 28, 300, 314, 416, 600, 32, 400, 800};
        view_.panel_count = 4;
        band_judged_ = true;
        g_level_test_links.band_average_defined = [](const LoadedType&, int, int) {
            return band_judged_;
        };
    }
    void TearDown() override {
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        TypeDbState::TearDown();
    }
    RunPicture draw(double level, bool no_group = false) {
        RunPicture pic(run_grid_for_client(636, 298));
        draw_value_with_limits(g_typedb.loaded, pic, view_, 0, "+12.35 db", "Grp: P1", level,
                               no_group, 0);
        return pic;
    }
    PanelView view_;
    // The run's answer whether the band is judged.
    static inline bool band_judged_ = true;
};

TEST_F(PanelLevels, FourPanelsWriteUnderTheUpperLeftPanelWithoutUnits) {
    const int mid = 32 + 368 / 2;
    const RunPicture plain = draw(12.355);
    ASSERT_EQ(plain.cells().size(), 2u);
    const RunCell* level = plain.at(mid + g_graph.char_width, 300);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text, " +12.35 ");
    EXPECT_EQ(level->back_colour, kWhite);  // no band limits
    const RunCell* group = plain.at(mid + 10 * g_graph.char_width, 300);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text, "Grp:P1");

    g_typedb.loaded.setup.AVE_HIGH[0][0] = 12.0;
    g_typedb.loaded.setup.AVE_LOW[0][0] = -12.0;
    EXPECT_EQ(draw(12.355).at(mid + g_graph.char_width, 300)->back_colour, kMaroon);
    EXPECT_EQ(draw(12.0).at(mid + g_graph.char_width, 300)->back_colour,
              kDarkGreen);  // on the limit: inside
    EXPECT_EQ(draw(1.0, true).cells().size(), 1u);
}

TEST_F(PanelLevels, PlaceFollowsZoomAndScaleSetting) {
    // One panel zoomed onto channel B: nothing.
    view_.zoom = 2;
    view_.selected_group = 1;
    EXPECT_TRUE(draw(1.0).cells().empty());
    // Zoomed onto channel A: the bottom of the whole area, texts whole.
    view_.zoom = 1;
    view_.selected_group = 0;
    const RunPicture zoomed = draw(1.0);
    const int mid = 32 + (800 - 32) / 2;
    ASSERT_NE(zoomed.at(mid + g_graph.char_width, 600), nullptr);
    EXPECT_EQ(zoomed.at(mid + g_graph.char_width, 600)->text, " +12.35 db");
    EXPECT_EQ(zoomed.at(mid + 13 * g_graph.char_width, 600)->text, "Grp: P1");
    // One unzoomed panel with the fixed scale: no place at all.
    view_.zoom = 0;
    view_.panel_count = 1;
    EXPECT_TRUE(draw(1.0).cells().empty());
    std::strcpy(g_settings.global_settings[8], "ON ");
    EXPECT_FALSE(draw(1.0).cells().empty());
    // A narrow area leaves out what would run into the axis labels.
    view_.geo.ar = 32 + 200;
    EXPECT_TRUE(draw(1.0).cells().empty());
}

float g_freqs[SYSTEM_COUNT][MAX_POINTS];
const float kNoFreqs[SYSTEM_COUNT][MAX_POINTS] = {};

// Channel A: ten points at -21.41 dBV, Ave-1 over the first within -30..-20.
void ave1_inside_its_limits() {
    alloc_curve_buffers();
    g_curve_links.point_frequency_table = g_freqs;
    auto& u = g_typedb.loaded.setup;
    u.POINT[0] = 10;
    u.channel_gain[0][0] = 8;
    for (int i = 0; i < 10; ++i) {
        g_freqs[0][i] = 100.0f * (i + 1);
        g_typedb.loaded.curves.input_data[i] = 3000;
    }
    u.sen_ok[0][0][5] = 1;
    u.ave_include[0][0][0] = 1;
    u.sen_upper[0][0][5] = -20.0;
    u.sen_lower[0][0][5] = -30.0;
}

TEST_F(PanelLevels, AveragesStandLeftOfTheMiddleWhileTheyFit) {
    ave1_inside_its_limits();
    auto& u = g_typedb.loaded.setup;
    u.sen_ok[0][0][6] = 1;
    u.ave_include[0][0][5] = 1;
    u.sen_upper[0][0][6] = -22.0;  // Ave-2 above its upper limit
    u.sen_lower[0][0][6] = -30.0;
    const int cw = g_graph.char_width;
    RunPicture pic(run_grid_for_client(636, 298));
    draw_ave_results(g_typedb.loaded, pic, view_, 0, 0);
    const int mid = 32 + 368 / 2;
    ASSERT_EQ(pic.cells().size(), 2u);
    ASSERT_NE(pic.at(mid - 17 * cw, 300), nullptr);
    EXPECT_EQ(pic.at(mid - 17 * cw, 300)->text, " -21.41 ");
    EXPECT_EQ(pic.at(mid - 17 * cw, 300)->back_colour, kDarkGreen);
    EXPECT_EQ(pic.at(mid - 8 * cw, 300)->back_colour, kMaroon);

    // Narrower: Ave-1 would run into the start-frequency label.
    view_.geo.qr = 32 + 44 * cw;  // W / 2 - 17 cw is just the label's 5 cw
    RunPicture narrow(run_grid_for_client(636, 298));
    draw_ave_results(g_typedb.loaded, narrow, view_, 0, 0);
    ASSERT_EQ(narrow.cells().size(), 1u);
    EXPECT_EQ(narrow.cells()[0].x, 32 + 22 * cw - 8 * cw);
    g_curve_links.point_frequency_table = kNoFreqs;
}

// The band average stands where the run judges it, and only on a dB scale.
TEST_F(PanelLevels, NoBandAverageOnTheLinearScaleNorWhereTheRunJudgesNone) {
    g_typedb.loaded.setup.FAVE_START[0][0] = 2;
    g_typedb.loaded.setup.FAVE_END[0][0] = 5;
    RunPicture judged(run_grid_for_client(636, 298));
    draw_band_average_result(g_typedb.loaded, judged, view_, 0, 0);
    EXPECT_FALSE(judged.cells().empty());

    band_judged_ = false;
    RunPicture none(run_grid_for_client(636, 298));
    draw_band_average_result(g_typedb.loaded, none, view_, 0, 0);
    EXPECT_TRUE(none.cells().empty());

    band_judged_ = true;
    g_typedb.loaded.setup.lin_log[0][0] = 1;
    RunPicture pic(run_grid_for_client(636, 298));
    draw_band_average_result(g_typedb.loaded, pic, view_, 0, 0);
    EXPECT_TRUE(pic.cells().empty());
}

// The graph commands draw the averages straight onto the panels the graph
// layout left in its state; the canvas keeps its own colours.
TEST_F(PanelLevels, GraphCommandsPaintTheAveragesOnTheLaidOutPanels) {
    ave1_inside_its_limits();
    auto& gv = g_graph.view;
    gv.panel_count = 4;
    gv.area_left1 = 32;
    gv.area_top1 = 28;
    gv.area_right1 = 400;
    gv.area_bottom1 = 300;
    gv.area_left2 = 416;
    gv.area_top2 = 314;
    gv.area_right2 = 800;
    gv.area_bottom2 = 600;

    RecordingCanvas dc;
    paint_ave_results(g_typedb.loaded, dc, 0, 0, 0, 0);
    ASSERT_EQ(dc.texts.size(), 1u);
    const int mid = 32 + 368 / 2;
    EXPECT_EQ(dc.texts[0].x, mid - 17 * g_graph.char_width);
    EXPECT_EQ(dc.texts[0].y, 300);
    EXPECT_EQ(dc.texts[0].text, " -21.41 ");
    EXPECT_EQ(dc.texts[0].bk, kDarkGreen);
    EXPECT_TRUE(dc.texts[0].graph_font);
    EXPECT_EQ(dc.bk, (graph::Rgb{9, 9, 9}));
    EXPECT_EQ(dc.text, (graph::Rgb{8, 8, 8}));
    EXPECT_EQ(dc.fonts, 0);

    // Zoomed onto channel B: no place for channel A's results.
    RecordingCanvas zoomed;
    paint_ave_results(g_typedb.loaded, zoomed, 0, 2, 1, 0);
    EXPECT_TRUE(zoomed.texts.empty());
    g_curve_links.point_frequency_table = kNoFreqs;
    gv = GraphViewState{};
}

}  // namespace
