// The graph drawn into an image through the ui layer's drawing context.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "graph/colours.h"
#include "graph/gui/draw_canvas.h"
#include "graph/gui/graph_view.h"
#include "graph/links.h"
#include "graph/paint.h"
#include "graph/tests/fixture.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/ui/draw.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/testing/driver.h"

namespace {

using graph::DrawCanvas;

class GraphImage : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        graph::init_graph_font(0);
        g_graph.client_rect = {0, 0, 800, 600};
        g_graph.readout_right = 790;
        auto& gv = g_graph.view;
        gv.selected_curve = 1;
        gv.selected_group = 0;
        gv.line_start_mark = -1;
        gv.part_mark_point = -1;
        // Measured curves with a resonance bump over channel A's limits.
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 500; ++i)
                g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + i] =
                    static_cast<short>(2000 + (g + 1) * 150 * std::sin(i / 40.0) +
                                       1200 * std::exp(-(i - 120) * (i - 120) / 300.0) * (g == 0));
    }
    static QImage blank() {
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
    static QImage paint() {
        QImage img = blank();
        ui::DrawContext dc(&img);
        DrawCanvas canvas(dc);
        paint_graph_view(g_typedb.loaded, canvas, 0, 0);
        return img;
    }
    static void redraw(QImage& img) {
        ui::DrawContext dc(&img);
        DrawCanvas canvas(dc);
        redraw_graph_view(g_typedb.loaded, canvas, 0, 0);
    }
    static int differing(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    static int count_in_row(const QImage& img, int y, int x0, int x1, QRgb c) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += img.pixel(x, y) == c;
        return n;
    }
    // Everything back to a fresh view, the loaded type kept.
    static void fresh_view() {
        GraphViewState gv = g_graph.view;
        reset_graph_state();
        g_graph.view = gv;
        graph::init_graph_font(0);
        g_graph.client_rect = {0, 0, 800, 600};
        g_graph.readout_right = 790;
    }
};

// The axis texts left of the panels (top value, unit, bottom value) keep
// clear of the plot, and in the white scheme of its frame a pixel further
// out, by a gap that grows with the font: at every font size, with a bottom
// value of four characters ("-114").
TEST_F(GraphImage, AxisTextsStayClearOfThePlotAtEveryFontSize) {
    g_typedb.loaded.setup.channel_gain[0][0] = 15;  // 74 dB lower
    const QRgb paper = qRgb(255, 255, 255);
    int smallest_gap = 0;
    for (int size = 0; size <= 4; ++size) {
        for (int scheme : {0, 1}) {
            SCOPED_TRACE("font size " + std::to_string(size) + ", scheme " +
                         std::to_string(scheme));
            g_settings.print_scheme = scheme;
            fresh_view();
            graph::init_graph_font(size);
            const QImage img = paint();
            const auto& gv = g_graph.view;
            const int frame = scheme == 1 ? gv.area_left1 - 1 : gv.area_left1;
            // The rightmost ink of the texts beside each panel of the left column.
            int ink = -1, texts = 0;
            for (int i = 0; i < gv.panel_count; ++i) {
                if (gv.panels[i].left != gv.area_left1) continue;
                for (int y = gv.panels[i].top; y < gv.panels[i].bottom; ++y) {
                    bool row = false;
                    for (int x = 0; x < frame; ++x)
                        if (img.pixel(x, y) != paper) {
                            ink = std::max(ink, x);
                            row = true;
                        }
                    texts += row;
                }
            }
            ASSERT_GT(texts, 2 * g_graph.char_height) << "the texts beside the panels";
            const int gap = frame - 1 - ink;
            EXPECT_GE(gap, 2);
            if (size == 0 && scheme == 0) smallest_gap = gap;
            if (size == 4) {
                EXPECT_GT(gap, smallest_gap) << "the gap grows with the font";
            }
        }
    }
    g_settings.print_scheme = 0;
}

TEST_F(GraphImage, CursorMovesLeaveNoTrace) {
    g_graph.view.cursor_point = 100;
    QImage moved = paint();
    for (int cursor : {101, 140, 200}) {
        g_graph.view.cursor_point = static_cast<short>(cursor);
        redraw(moved);
    }
    fresh_view();
    QImage direct = paint();
    EXPECT_EQ(differing(moved, direct), 0);

    // The same with bold lines, whose cross is wider.
    g_settings.curve_style = 2;
    fresh_view();
    g_graph.view.cursor_point = 50;
    QImage bold = paint();
    g_graph.view.cursor_point = 200;
    redraw(bold);
    fresh_view();
    EXPECT_EQ(differing(bold, paint()), 0);
}

TEST_F(GraphImage, EditedLimitIsErasedByOverdrawing) {
    auto& gv = g_graph.view;
    gv.cursor_point = 300;
    QImage img = paint();
    const auto& e = gv.panels[0];
    const int top = e.top + 1, bottom = e.bottom - 1;
    auto row = [&](int v) { return static_cast<int>(bottom - (bottom - top) / 4096.0 * v); };
    const QRgb yellow = qRgb(255, 255, 0);
    ASSERT_GT(count_in_row(img, row(kUpper), e.left, e.right, yellow), 300);

    // The upper limit moves up: the command keeps the old picture, edits,
    // erases the whole old curve (kind 2), then draws the new one.
    for (int i = 0; i < 500; ++i) {
        g_typedb.loaded.curves.gfx_old_x[i] = g_typedb.loaded.curves.upper_limit_x[i];
        g_typedb.loaded.curves.upper_limit_x[i] = 3500;
    }
    gv.redraw_kind = 2;
    redraw(img);
    EXPECT_EQ(count_in_row(img, row(kUpper), e.left, e.right, yellow), 0);
    gv.redraw_kind = 0;
    redraw(img);
    EXPECT_GT(count_in_row(img, row(3500), e.left, e.right, yellow), 300);

    // A whole-curve redraw of the recorded curve (redraw kind 1) likewise.
    for (int i = 0; i < 500; ++i) g_typedb.loaded.curves.upper_limit_x[i] = 3800;
    gv.redraw_kind = 1;
    redraw(img);
    EXPECT_EQ(count_in_row(img, row(3500), e.left, e.right, yellow), 0);
    EXPECT_GT(count_in_row(img, row(3800), e.left, e.right, yellow), 300);
}

// A typical four-panel graph: limits with a second band on channel A, the
// resonance window on channel C, phase over channel B, the cursor on
// channel A's data.
TEST_F(GraphImage, FourPanelGraphMatchesTheReviewedImage) {
    auto& su = g_typedb.loaded.setup;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    for (int i = 0; i < 500; ++i) {
        g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0) + i] = 3300;
        g_typedb.loaded.curves.lower_limit_x[limit_band2_offset(0) + i] = 700;
        g_typedb.loaded.curves.upper_limit_x[limit_band3_offset(0) + i] = 3500;
        g_typedb.loaded.curves.lower_limit_x[limit_band3_offset(0) + i] = 500;
        g_typedb.loaded.curves.input_data[GROUP_PHASE * INPUT_BLOCK + i] =
            static_cast<short>(2047 + 900 * std::cos(i / 70.0));
        g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_PHASE, 0) + i] = 3200;
        g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_PHASE, 0) + i] = 900;
    }
    su.P_ON[0][0] = 1;
    su.P_CH[0][0] = 1;
    su.P_STARTPT[0][0] = 0;
    su.P_ENDPT[0][0] = 499;
    su.RES_START[0][0] = 80;
    su.RES_END[0][0] = 200;
    static const std::int16_t res_point = 140;
    g_graph_sources.res_point = &res_point;
    auto& gv = g_graph.view;
    gv.selected_curve = 3;
    gv.cursor_point = 250;
    const QImage img = paint();

    const QString golden = QString::fromUtf8(Z950_TEST_DATA) + "/four_panel.png";
    if (std::getenv("Z950_UPDATE_GOLDEN")) {
        ASSERT_TRUE(img.save(golden));
    }
    QImage expected(golden);
    ASSERT_FALSE(expected.isNull());
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), img.size());
    // Font versions may move a few text pixels; curves, grid and frames may not.
    EXPECT_LT(differing(img, expected), 800 * 600 / 200);
}

}  // namespace

namespace {

TEST_F(GraphImage, ViewShowsTheGraphAndTheCommandRedraws) {
    ui::Frame frame;
    auto owned = std::make_unique<graph::GraphView>();
    graph::GraphView* view = owned.get();
    frame.set_view(std::move(owned));
    frame.widget()->resize(800, 600);
    frame.show(ui::kShowNormal);
    ui::testing::process_events();
    g_graph.view.cursor_point = 100;
    view->invalidate();
    QImage first = ui::testing::render(*view);
    const auto& e = g_graph.view.panels[0];
    EXPECT_EQ(first.pixel(e.left + 5, e.top + 5), qRgb(0, 0, 0));  // panel background
    g_graph.view.cursor_point = 300;
    view->command_redraw();
    QImage moved = ui::testing::render(*view);
    view->invalidate();  // a full paint with the cursor where it went
    EXPECT_EQ(differing(moved, ui::testing::render(*view)), 0);

    // Printing leaves the screen's cursor alone: the next move restores it.
    sys::TempDir dir;
    const std::string pdf = (dir / "graph.pdf").string();
    ASSERT_TRUE(ui::print_view_to_pdf(*view, pdf, 150));
    EXPECT_GT(QFile(QString::fromStdString(pdf)).size(), 2000);
    EXPECT_EQ(g_graph.cursor_saved, 1);
    g_graph.view.cursor_point = 320;
    view->command_redraw();
    QImage after_print = ui::testing::render(*view);
    view->invalidate();
    EXPECT_EQ(differing(after_print, ui::testing::render(*view)), 0);
}

// A view opened over another one, as the Edit sub-modes are.
class OpenedView : public graph::GraphView {
  public:
    explicit OpenedView(graph::ScreenLayout::Readout readout) {
        set_screen_layout(graph::ScreenLayout(readout, 0));
    }
};

// The layout and readouts follow the view that is sized or asks for a full
// redraw, not the one that painted last; the view underneath gets its own
// size back when it redraws.
TEST_F(GraphImage, EachViewPutsItsOwnScreenSizeInPlace) {
    auto open = [](ui::Frame& frame, std::unique_ptr<graph::GraphView> view, int w, int h) {
        graph::GraphView* v = view.get();
        frame.set_view(std::move(view));
        frame.widget()->resize(w, h);
        frame.show(ui::kShowNormal);
        ui::testing::process_events();
        return v;
    };
    auto expect_size = [](const graph::GraphView& v, int readout, const char* when) {
        EXPECT_EQ(g_graph.client_rect.right, v.widget()->width()) << when;
        EXPECT_EQ(g_graph.client_rect.bottom, v.widget()->height()) << when;
        EXPECT_EQ(g_graph.readout_right, readout) << when;
    };
    g_graph.view.system = 1;
    ui::Frame under_frame;
    graph::GraphView* under = open(under_frame, std::make_unique<graph::GraphView>(), 800, 600);
    const int under_readout = under->widget()->width() - 10;
    expect_size(*under, under_readout, "the first view shown");
    EXPECT_EQ(g_graph.view.system, 1) << "a view without a system of its own keeps the shown one";

    ui::Frame over_frame;
    graph::GraphView* over = open(
        over_frame, std::make_unique<OpenedView>(graph::ScreenLayout::Readout::Opener), 500, 400);
    ASSERT_NE(over->widget()->width(), under->widget()->width());
    expect_size(*over, under_readout, "the readout stays where the opener writes it");
    EXPECT_EQ(g_graph.view.system, 0);

    under->invalidate();
    expect_size(*under, under_readout, "the view underneath redraws");
    over_frame.widget()->resize(450, 380);
    ui::testing::process_events();
    expect_size(*over, under_readout, "resized");

    g_graph.readout_right = 123;
    ui::Frame quiet_frame;
    graph::GraphView* quiet = open(
        quiet_frame, std::make_unique<OpenedView>(graph::ScreenLayout::Readout::None), 600, 300);
    under->invalidate();
    quiet->invalidate();
    expect_size(*quiet, under_readout, "a view without readout leaves the last one");
}

}  // namespace
