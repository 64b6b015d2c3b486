/*
 * Drives a scroll view through a page of known size and checks its pixel sizes, bar visibility,
 * scroll positions and drawn output. The fixture shows the view, gives it a size and only then
 * sets the scroll sizes, so each test starts at 400 x 300 with the page's range in place. Scroll
 * requests go in through OnScroll or the Qt bars, and their effect is read back from the scroll
 * position or from where a red mark lands in a rendered image. The expected numbers rest on 1440
 * logical units and 96 pixels to the inch.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>

#include "app/gui/log_scroll_view.h"

namespace {

// A page view as the statistics views build it: 8 x 10.5 inches, a mark one
// inch right of and one inch below the page's top left corner.
class PageView : public CLogScrollView {
  public:
    ui::Rect page_rect{0, 0, 11520, -15120};
    // The page runs downward into negative y, so its height is negated to give a positive scroll
    // size.
    void on_initial_update() { SetScrollSizes({page_rect.width(), -page_rect.height()}); }

  protected:
    void on_draw(ui::DrawContext& dc) override {
        // Without an outline the mark's first red pixel is exactly the rectangle's corner.
        dc.select_pen({ui::PenStyle::Null});
        dc.select_brush({ui::BrushStyle::Solid, ui::rgb(255, 0, 0)});
        dc.fill_rect({1440, -1440, 1440 + 30, -1440 - 30},
                     {ui::BrushStyle::Solid, ui::rgb(255, 0, 0)});
    }
};

// A request packs the horizontal code in the low byte and the vertical code in the next one; 0xFF
// in a byte means no request for that direction.
constexpr unsigned vert(int code) {
    return 0x00FFu | unsigned(code) << 8;
}
constexpr unsigned horz(int code) {
    return 0xFF00u | unsigned(code);
}

// Top left of the red mark in an image, or (-1, -1).
ui::Point mark(const QImage& img) {
    // Rows are scanned from the top and each from the left, so the first red pixel found is the
    // top left one. The mask drops the alpha byte.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000) return {x, y};
    return {-1, -1};
}

class LogScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (view.screen_dpi() != 96)
            GTEST_SKIP() << "the cases are worked out for 96 pixels per inch";
        view.widget()->show();
        resize(400, 300);
        view.on_initial_update();
    }
    void resize(int w, int h) {
        view.widget()->resize(w, h);
        // Lets pending resize and layout events run, so that bars and limits match the new size
        // before a test reads them.
        QApplication::processEvents();
    }
    PageView view;
};

TEST_F(LogScrollViewTest, SizesInDevicePixels) {
    EXPECT_EQ(view.total_log(), (ui::Size{11520, 15120}));
    // 11520 * 96 / 1440 = 768 and 15120 * 96 / 1440 = 1008; a page step is half of that.
    EXPECT_EQ(view.total_dev(), (ui::Size{768, 1008}));
    EXPECT_EQ(view.page_dev(), (ui::Size{384, 504}));
    EXPECT_EQ(view.line_dev(), (ui::Size{8, 10}));
    // Steps too small to show in pixels fall back to a tenth.
    view.SetScrollSizes({720, 10});
    EXPECT_EQ(view.total_dev(), (ui::Size{48, 1}));
    EXPECT_EQ(view.page_dev(), (ui::Size{24, 0}));
    // The tenth is taken of the page step, not of the total: 24 / 10 gives 2, and a page step of 0
    // gives 0.
    EXPECT_EQ(view.line_dev(), (ui::Size{2, 0}));
}

TEST_F(LogScrollViewTest, BarsOnlyWhereTheClientAreaIsTooSmall) {
    int bar = view.bar_thickness(ui::ScrollView::kVert);
    struct Case {
        int w, h;
        bool h_bar, v_bar;
    };
    Case cases[] = {
        {900, 1100, false, false},
        {400, 1100, true, false},
        {900, 300, false, true},
        {400, 300, true, true},
        // The vertical bar takes the room that made the width fit.
        {768 + bar / 2, 300, true, true},
        {768 + bar, 300, false, true},
    };
    // At 768 + bar / 2 the width fits until the vertical bar takes its share and leaves 768 - bar
    // / 2, so both bars show; at 768 + bar exactly 768 remains and one is enough.
    for (const Case& c : cases) {
        resize(c.w, c.h);
        EXPECT_EQ(view.bar_visible(ui::ScrollView::kHorz), c.h_bar) << c.w << " x " << c.h;
        EXPECT_EQ(view.bar_visible(ui::ScrollView::kVert), c.v_bar) << c.w << " x " << c.h;
        if (c.v_bar) {
            EXPECT_EQ(view.bar_limit(ui::ScrollView::kVert), 1008 - view.client_size().cy);
        }
    }
    resize(900, 1100);
    EXPECT_EQ(view.scroll_position(), (ui::Point{0, 0}));
    // With the whole page in view there is no range to move in, so the request is refused.
    EXPECT_FALSE(view.OnScroll(vert(ui::ScrollView::kLineDown), 0, true));
}

TEST_F(LogScrollViewTest, ScrollRequestsMoveWithinTheRange) {
    int limit = view.bar_limit(ui::ScrollView::kVert);
    ASSERT_GT(limit, 504);
    struct Step {
        unsigned code;
        int thumb;
        int y;
    };
    // The steps build on each other: 0 + 10 = 10, + 504 = 514, - 10 = 504. Tracking moves to the
    // thumb's place, while the final thumb position request leaves 123 as it is. Requests past
    // either end stop at the limit or at 0.
    Step steps[] = {
        {vert(ui::ScrollView::kLineDown), 0, 10},
        {vert(ui::ScrollView::kPageDown), 0, 514},
        {vert(ui::ScrollView::kLineUp), 0, 504},
        {vert(ui::ScrollView::kThumbTrack), 123, 123},
        {vert(ui::ScrollView::kThumbPosition), 400, 123},
        {vert(ui::ScrollView::kBottom), 0, limit},
        {vert(ui::ScrollView::kPageDown), 0, limit},
        {vert(ui::ScrollView::kTop), 0, 0},
        {vert(ui::ScrollView::kPageUp), 0, 0},
    };
    for (const Step& s : steps) {
        view.OnScroll(s.code, s.thumb, true);
        EXPECT_EQ(view.scroll_position().y, s.y) << (s.code >> 8);
        EXPECT_EQ(view.scroll_position().x, 0);
    }
    view.OnScroll(horz(ui::ScrollView::kBottom), 0, true);
    EXPECT_EQ(view.scroll_position().x, view.bar_limit(ui::ScrollView::kHorz));
    // Without do-scroll nothing moves, but the answer says it could.
    EXPECT_TRUE(view.OnScroll(vert(ui::ScrollView::kLineDown), 0, false));
    EXPECT_EQ(view.scroll_position().y, 0);
}

TEST_F(LogScrollViewTest, BarClicksComeThroughAsRequests) {
    auto* area = qobject_cast<QAbstractScrollArea*>(view.widget());
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.scroll_position().y, 10);
    EXPECT_EQ(area->verticalScrollBar()->value(), 10);
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view.scroll_position().y, view.bar_limit(ui::ScrollView::kVert));
    // A larger client area keeps the position within the new range.
    resize(400, 900);
    // The position stood at the old maximum, which lies beyond the smaller range, so it has to be
    // pulled back to the new one.
    EXPECT_EQ(view.scroll_position().y, view.bar_limit(ui::ScrollView::kVert));
    EXPECT_EQ(view.scroll_position().y, 1008 - view.client_size().cy);
}

TEST_F(LogScrollViewTest, LogicalUnitsOnTheScreenAndOnThePrinter) {
    EXPECT_EQ(mark(view.render()), (ui::Point{96, 96}));
    view.OnScroll(vert(ui::ScrollView::kLineDown), 0, true);
    view.OnScroll(horz(ui::ScrollView::kLineDown), 0, true);
    // One line step each way shifts the drawing by 8 and 10 pixels: 96 - 8 = 88 and 96 - 10 = 86.
    EXPECT_EQ(mark(view.render()), (ui::Point{88, 86}));

    QImage page(300, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(150 / 0.0254));
    page.setDotsPerMeterY(qRound(150 / 0.0254));
    {
        ui::DrawContext dc(&page, true);
        ui::PrintInfo info;
        view.on_prepare_dc(dc, &info);
        view.on_print(dc, info);
    }
    // One inch is 150 pixels on this page. The view is still scrolled by 8 and 10 pixels, which
    // must not shift the printed mark.
    EXPECT_EQ(mark(page), (ui::Point{150, 150}));
}

}  // namespace
