// The result area: marks handed to the graph, the panels, the texts around
// them, and the view in result-area mode.

#include "rundisplay/result_area.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "curves/curves_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/tests/fixture.h"
#include "graph/tests/recording_canvas.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/driver.h"
#include "rundisplay/gui/run_tables_view.h"
#include "rundisplay/links.h"

namespace {

using namespace rundisplay;

// Fixture for the result area. The texts and marks are checked through a RecordingCanvas, a
// RunPicture and the mark arrays in g_graph, the view itself through a real frame. The pulse and
// band windows are set for step 1, and unit_ shows step 1, so drawing from step 0's setup would
// miss them.
class ResultArea : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        graph::init_graph_font(0);
        g_rundisplay.flags = RunDisplayFlags{};
        std::strcpy(g_typedb.loaded.type_name[0], "WOOFER-8");
        auto& u = g_typedb.loaded.setup;
        u.PULS_START[1][0] = 12;
        u.PULS_END[1][0] = 40;
        u.FAVE_START[1][0] = 100;
        u.FAVE_END[1][0] = 200;
        unit_.displayed_step = 1;
        g_graph.client_rect = {0, 0, 800, 600};
        // Every band counts as defined here, so the band's marker lines do not depend on what the
        // run would answer for this setup.
        g_level_test_links.band_average_defined = [](const LoadedType&, int, int) { return true; };
    }
    void TearDown() override {
        g_rundisplay.flags = RunDisplayFlags{};
        // Reset here too, because a failed ASSERT in the title test leaves that test before its
        // own reset.
        g_settings.chain_on = 0;
        GraphTest::TearDown();
    }
    // The view of unit_ in `frame`, shown at 800 x 600.
    RunTablesView* show_view(ui::Frame& frame) {
        // The view gets a function, not a snapshot: it returns a copy of unit_ as it is at the
        // moment of the call, so the fixture must outlive the view.
        auto owned = std::make_unique<RunTablesView>([this] { return unit_; });
        // The plain pointer is taken before the move; afterwards the frame owns the view and
        // `owned` is empty.
        RunTablesView* view = owned.get();
        frame.set_view(std::move(owned));
        frame.widget()->resize(800, 600);
        frame.show(ui::kShowNormal);
        // Delivers the pending show and resize events, so the view has its final size when the
        // test goes on.
        ui::testing::process_events();
        return view;
    }
    RunScreenState unit_;
};

TEST_F(ResultArea, MarksThePulseAndBandWindowsOfTheShownStep) {
    RecordingCanvas dc;
    RunPicture pic(run_grid_for_client(800, 600));
    draw_verdict_banner_area(g_typedb.loaded, dc, pic, unit_);
    // The pulse marks are stored end first (40, then 12), while the band markers below run from
    // start to end.
    EXPECT_EQ(g_graph.line_marks[0], 40);
    EXPECT_EQ(g_graph.line_marks[1], 12);
    EXPECT_EQ(g_graph.marker_lines[0], 100);
    EXPECT_EQ(g_graph.marker_lines[1], 200);
    for (auto m : g_graph.cursor_marks) EXPECT_EQ(m, -1);
    EXPECT_FALSE(dc.lines.empty());  // the panels were drawn

    // With a failed polarity the pulse window is withdrawn: both marks go back to -1, the value
    // for no mark.
    unit_.polarity_failed = 1;
    draw_verdict_banner_area(g_typedb.loaded, dc, pic, unit_);
    EXPECT_EQ(g_graph.line_marks[0], -1);
    EXPECT_EQ(g_graph.line_marks[1], -1);
}

// The readout of the level at the sensitivity point, after and before the
// fit's shift, belongs to the steps that move their frequency only.
TEST_F(ResultArea, LevelReadoutShowsTheFitsShiftOnlyWhenTheStepAsks) {
    // Draws the whole area with the given setting and shift and returns the dBV text on the top
    // line (y = 1), or an empty string when there is none. Texts elsewhere on the panels are
    // passed over.
    auto readout = [&](int freq_move, int shift) -> std::string {
        g_typedb.loaded.setup.FREQ_MOVE[1][0] = static_cast<std::int16_t>(freq_move);
        g_curves.sen_point = 5;
        // The shifts used below, -30000 included, fit 16 bits, so the cast does not alter them and
        // the limiting seen is the drawing's own.
        g_curves.fit_shift = static_cast<std::int16_t>(shift);
        RecordingCanvas dc;
        RunPicture pic(run_grid_for_client(800, 600));
        draw_verdict_banner_area(g_typedb.loaded, dc, pic, unit_);
        for (const auto& t : dc.texts)
            if (t.y == 1 && t.text.find("dBV") != std::string::npos) return t.text;
        return {};
    };
    EXPECT_EQ(readout(0, 0), "");
    EXPECT_EQ(readout(1, 0), " 0.00 dBV");
    const std::string shifted = readout(1, 164);
    EXPECT_NE(shifted, "");
    EXPECT_NE(shifted, " 0.00 dBV");
    // A shift beyond the code range is clamped, not wrapped.
    EXPECT_EQ(readout(1, -30000), readout(1, 2000 - 4095));
    g_typedb.loaded.setup.FREQ_MOVE[1][0] = 0;
    g_curves.fit_shift = g_curves.sen_point = 0;
}

TEST_F(ResultArea, TitleNamesTheStepsTypeAndTheBlocksFollowThePanels) {
    g_settings.chain_on = 1;
    // With the chain on the title takes the name of the displayed step 1; with it off, further
    // down, it takes the loaded type's name.
    std::strcpy(unit_.chain_type_names[1], "STEP-TWO");
    RecordingCanvas dc;
    RunPicture pic(run_grid_for_client(800, 600));
    draw_result_area(g_typedb.loaded, dc, pic, unit_);
    ASSERT_NE(pic.at(1, 0), nullptr);
    EXPECT_EQ(pic.at(1, 0)->text, "Type: STEP-TWO");
    const PanelGeometry geo = panel_geometry_from_graph();
    ASSERT_NE(pic.find("ChA"), nullptr);
    // The block's first label stands two character heights below the top of the plot.
    EXPECT_EQ(pic.find("ChA")->y, geo.qt + 2 * geo.ch);
    g_settings.chain_on = 0;
    // A fresh picture, because a RunPicture collects cells and the first title would still be
    // found at the same place.
    RunPicture single(run_grid_for_client(800, 600));
    draw_result_area(g_typedb.loaded, dc, single, unit_);
    EXPECT_EQ(single.at(1, 0)->text, "Type: WOOFER-8");
}

TEST_F(ResultArea, ViewShowsTheResultAreaInsteadOfTheTables) {
    std::strcpy(g_settings.global_settings[16], "ON ");
    g_rundisplay.flags.view_mode = 1;
    // Asks for the slope row as well, which the table layout would draw; view_mode has to win over
    // it.
    g_rundisplay.flags.slope_values = 1;
    ui::Frame frame;
    RunTablesView* view = show_view(frame);
    view->invalidate();
    const QImage img = ui::testing::render(*view);
    // The panels' frames fill much of the image; the "Slope" row of the
    // tables is not there.
    int dark = 0;
    // Every second pixel in both directions is sampled, about 120000 of an 800 x 600 image, so
    // 1000 dark ones are far more than a few lines of text would give.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000);
    if (const char* out = std::getenv("Z950_AREA_PNG")) img.save(out);
    frame.destroy_window();
}

TEST_F(ResultArea, ViewTakesItsLayoutSizeFromResizesAndPaintingLeavesIt) {
    g_rundisplay.flags.result_area = 1;
    ui::Frame frame;
    RunTablesView* view = show_view(frame);
    auto follows_view = [&] {
        const QWidget* w = view->widget();
        return g_graph.client_rect.left == 0 && g_graph.client_rect.top == 0 &&
               g_graph.client_rect.right == w->width() && g_graph.client_rect.bottom == w->height();
    };
    EXPECT_TRUE(follows_view());

    // A size that differs from the view's: if painting wrote the layout size, 500 x 400 would be
    // gone after the render.
    g_graph.client_rect = {0, 0, 500, 400};
    view->invalidate();
    (void)ui::testing::render(*view);
    EXPECT_EQ(g_graph.client_rect.right, 500);
    EXPECT_EQ(g_graph.client_rect.bottom, 400);

    // A real resize must take the size over again and so replace the 500 x 400 set by hand.
    frame.widget()->resize(700, 500);
    ui::testing::process_events();
    EXPECT_TRUE(follows_view());
    frame.destroy_window();
}

}  // namespace
