/*
 * Draws into small in-memory images through a DrawContext and reads the pixels back, so that line
 * ends, fills, clipping, unit mapping, text cells and block copies are held to exact counts and
 * edges. The context paints into the QImage whose address it is given, and the helpers then scan
 * that same image. Pens, brushes, fonts, modes and origins stay in force on a context until they
 * are set again, so the order of calls within a test matters. Expected values come from arithmetic
 * on the coordinates or from a copy of the image taken earlier, not from stored pictures.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <array>

#include "platform/ui/draw.h"

namespace {

using ui::BkMode;
using ui::Brush;
using ui::BrushStyle;
using ui::Color;
using ui::DrawContext;
using ui::MapMode;
using ui::Pen;
using ui::PenStyle;
using ui::Point;
using ui::Rect;
using ui::rgb;
using ui::Rop2;
using ui::Size;

constexpr Color kBlack = rgb(0, 0, 0), kWhite = rgb(255, 255, 255), kRed = rgb(255, 0, 0),
                kGreen = rgb(0, 255, 0), kGrey = rgb(128, 128, 128);

// The fill is needed because a QImage made from a size and a format starts with undefined pixels.
QImage blank(int w = 64, int h = 48, Color c = kBlack) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(c.r, c.g, c.b));
    return img;
}

// Only red, green and blue are kept, so the unused fourth byte of a pixel cannot make two equal
// colours differ.
Color at(const QImage& img, int x, int y) {
    QRgb v = img.pixel(x, y);
    return rgb(qRed(v), qGreen(v), qBlue(v));
}

// Counts exact matches only: a blended or smoothed pixel counts for neither of the two colours it
// lies between.
int count_of(const QImage& img, Color c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += at(img, x, y) == c;
    return n;
}

// Bounding box of the pixels that differ from `bg`.
Rect painted_box(const QImage& img, Color bg) {
    // Starts inside out, so the first differing pixel sets all four edges. If nothing was painted
    // it stays {width, height, -1, -1}, which equals no real box and makes a comparison fail.
    Rect r{img.width(), img.height(), -1, -1};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (at(img, x, y) != bg) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                // Right and bottom lie one past the last painted pixel, as in the rectangles given
                // to the context: pixels 2 to 11 give left 2 and right 12.
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// Rect as comparable and printable edges.
std::array<int, 4> edges(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Moves first, so each segment starts afresh at its own point whatever was drawn before. Redrawing
// one segment alone therefore repeats what it painted as part of a curve.
void draw_line(DrawContext& dc, Point a, Point b) {
    dc.move_to(a);
    dc.line_to(b);
}

TEST(DrawLines, StartPaintedEndNot) {
    struct Case {
        Point a, b;
        int pixels;
    };
    // The count is the larger of the two distances, since the end is left out: {20, 3} to {3, 9}
    // spans 17 across and 6 down, so 17 pixels. A line from a point to itself paints none.
    Case cases[] = {
        {{2, 5}, {12, 5}, 10},  {{12, 5}, {2, 5}, 10}, {{5, 2}, {5, 20}, 18},
        {{3, 3}, {13, 13}, 10}, {{20, 3}, {3, 9}, 17}, {{4, 4}, {4, 4}, 0},
    };
    for (const Case& c : cases) {
        QImage img = blank();
        {
            DrawContext dc(&img);
            dc.select_pen({PenStyle::Solid, 0, kWhite});
            draw_line(dc, c.a, c.b);
            // The position moves to the end point although that pixel is not painted, so a
            // following line_to would start there and paint it.
            EXPECT_EQ(dc.current_position(), c.b);
        }
        EXPECT_EQ(count_of(img, kWhite), c.pixels) << c.a.x << "," << c.a.y;
        if (c.pixels) {
            EXPECT_EQ(at(img, c.a.x, c.a.y), kWhite);
        }
        EXPECT_EQ(at(img, c.b.x, c.b.y), kBlack);
    }
}

TEST(DrawLines, OverdrawingInTheBackgroundErasesExactly) {
    // Grid rows lie at y = 5, 15 and so on to 55. They run to x = 80, one past the last column,
    // because the end pixel is not painted.
    const QImage background = [] {
        QImage img = blank(80, 60, kGrey);
        DrawContext dc(&img);
        dc.select_pen({PenStyle::Solid, 0, kBlack});
        for (int y = 5; y < 60; y += 10) draw_line(dc, {0, y}, {80, y});  // a grid the curves cross
        return img;
    }();
    std::vector<Point> curve{{2, 50}, {15, 10}, {27, 33}, {40, 34}, {63, 3}, {77, 58}};
    for (Pen pen : {Pen{PenStyle::Solid, 0, kRed}, Pen{PenStyle::Solid, 2, kRed},
                    Pen{PenStyle::Dot, 0, kRed}, Pen{PenStyle::DashDot, 1, kRed}}) {
        QImage img = background;
        DrawContext dc(&img);
        dc.set_bk_color(kGrey);
        // In Opaque mode the gaps of the Dot and DashDot pens would be filled with grey and cut
        // into the grid lines.
        dc.set_bk_mode(BkMode::Transparent);
        auto draw_curve = [&](Color c) {
            dc.select_pen({pen.style, pen.width, c});
            for (std::size_t i = 1; i < curve.size(); ++i) draw_line(dc, curve[i - 1], curve[i]);
        };
        draw_curve(kRed);
        // Guards the comparisons below, which would also hold if the pen had painted nothing.
        ASSERT_NE(img, background);
        // Erasing one segment in the background colour, then drawing it again,
        // gives the same picture: its end point belongs to the next segment.
        QImage drawn = img.copy();
        dc.select_pen({pen.style, pen.width, kGrey});
        draw_line(dc, curve[2], curve[3]);
        // With these pens the vertex {40, 34} is the first pixel of the segment after the erased
        // one, so the grey line must stop just short of it.
        if (pen.width == 0) {
            EXPECT_EQ(at(img, curve[3].x, curve[3].y), kRed);
        }
        dc.select_pen(pen);
        draw_line(dc, curve[2], curve[3]);
        EXPECT_EQ(img, drawn) << int(pen.style) << " " << pen.width;
        // The whole curve erased on a plain background leaves no trace.
        QImage plain = blank(80, 60, kGrey);
        QImage plain_before = plain.copy();
        {
            DrawContext pc(&plain);
            pc.set_bk_mode(BkMode::Transparent);
            // Red first, then grey: the second pass has to hit each pixel of the first, or some
            // red is left.
            for (Color c : {kRed, kGrey}) {
                pc.select_pen({pen.style, pen.width, c});
                for (std::size_t i = 1; i < curve.size(); ++i)
                    draw_line(pc, curve[i - 1], curve[i]);
            }
        }
        EXPECT_EQ(plain, plain_before) << int(pen.style) << " " << pen.width;
    }
}

TEST(DrawLines, XorTwiceRestoresAndPolylineVerticesArePaintedOnce) {
    QImage img = blank(60, 40, kGrey);
    {
        DrawContext dc(&img);
        dc.select_pen({PenStyle::Solid, 0, kRed});
        draw_line(dc, {0, 20}, {60, 20});
        dc.select_brush({BrushStyle::Solid, kGreen});
        dc.rectangle({30, 5, 50, 30});
    }
    // A deep copy, so painting into img afterwards cannot change the reference.
    const QImage before = img.copy();
    DrawContext dc(&img);
    dc.set_rop2(Rop2::XorPen);
    // Each round ends with the picture restored, so the second width starts from the same image as
    // the first.
    for (int width : {0, 2}) {
        // XOR with white flips every bit of a channel: grey 128 becomes 127, and a second pass
        // brings back 128.
        dc.select_pen({PenStyle::Solid, width, kWhite});
        dc.polyline({{5, 5}, {25, 15}, {25, 35}, {55, 2}});
        dc.select_brush({BrushStyle::Null});
        dc.rectangle({10, 10, 40, 25});
        ASSERT_NE(img, before);
        // The pixels looked at lie on plain grey, clear of the red line at y = 20 and the green
        // rectangle from x = 30. They are a bend of the polyline, the last pixel before its next
        // bend, and the corner where two rectangle edges meet.
        if (width == 0) {
            // A vertex XORed twice would show the background again.
            EXPECT_NE(at(img, 25, 15), kGrey);
            EXPECT_NE(at(img, 25, 35 - 1), kGrey);
            EXPECT_NE(at(img, 10, 10), kGrey);
        }
        dc.polyline({{5, 5}, {25, 15}, {25, 35}, {55, 2}});
        dc.rectangle({10, 10, 40, 25});
        EXPECT_EQ(img, before) << width;
    }
}

TEST(DrawLines, DashGapsTakeTheBackgroundOnlyWhenOpaque) {
    for (BkMode mode : {BkMode::Opaque, BkMode::Transparent}) {
        QImage img = blank(40, 4, kGrey);
        {
            DrawContext dc(&img);
            dc.set_bk_mode(mode);
            dc.set_bk_color(kBlack);
            dc.select_pen({PenStyle::Dot, 0, kWhite});
            draw_line(dc, {0, 1}, {30, 1});
        }
        // Three pixels on and three off fit these numbers: over x = 0 to 29 that is five dashes,
        // 15 white pixels, with x = 3 the first pixel of a gap.
        EXPECT_EQ(count_of(img, kWhite), 15);
        EXPECT_EQ(at(img, 0, 1), kWhite);
        EXPECT_EQ(at(img, 3, 1), mode == BkMode::Opaque ? kBlack : kGrey);
        EXPECT_EQ(count_of(img, kBlack), mode == BkMode::Opaque ? 15 : 0);
    }
}

TEST(DrawShapes, RectangleExcludesRightAndBottomEdges) {
    QImage img = blank(20, 20);
    {
        DrawContext dc(&img);
        dc.select_pen({PenStyle::Solid, 0, kWhite});
        dc.select_brush({BrushStyle::Solid, kRed});
        dc.rectangle({2, 3, 12, 9});
    }
    EXPECT_EQ(edges(painted_box(img, kBlack)), edges(Rect{2, 3, 12, 9}));
    // The shape is 10 by 6 pixels: two full rows of 10, plus two sides of 4 between them, make 28
    // outline pixels. The 8 by 4 inside makes up the remaining 32 of 60.
    EXPECT_EQ(count_of(img, kWhite), 2 * 10 + 2 * 4);
    EXPECT_EQ(count_of(img, kRed), 8 * 4);

    QImage fill = blank(20, 20);
    {
        DrawContext dc(&fill);
        dc.select_pen({PenStyle::Null});
        dc.select_brush({BrushStyle::Solid, kRed});
        dc.rectangle({2, 3, 12, 9});
        dc.fill_rect({14, 14, 18, 20}, {BrushStyle::Solid, kGreen});
    }
    // Without a pen the fill is one pixel short each way, 9 by 5 instead of 10 by 6. fill_rect has
    // no such loss: {14, 14, 18, 20} gives the full 4 by 6.
    EXPECT_EQ(count_of(fill, kRed), 9 * 5);
    EXPECT_EQ(count_of(fill, kGreen), 4 * 6);
}

TEST(DrawShapes, ClippingAndSavedStates) {
    QImage img = blank(30, 30);
    DrawContext dc(&img);
    // Saved before the clip and the pen are set, so that restoring this level undoes both.
    int level = dc.save_dc();
    dc.intersect_clip_rect({10, 10, 20, 20});
    dc.select_pen({PenStyle::Solid, 0, kWhite});
    draw_line(dc, {0, 15}, {30, 15});
    EXPECT_EQ(edges(painted_box(img, kBlack)), edges(Rect{10, 15, 20, 16}));
    EXPECT_TRUE(dc.restore_dc(level));
    EXPECT_EQ(dc.pen(), Pen{});
    // A level can be restored once; the restore above used it up.
    EXPECT_FALSE(dc.restore_dc(level));
    dc.select_pen({PenStyle::Solid, 0, kRed});
    draw_line(dc, {0, 25}, {30, 25});
    // All 30 columns are red, which shows that the clip to x = 10 to 19 went with the restored
    // state.
    EXPECT_EQ(count_of(img, kRed), 30);
}

TEST(DrawMapping, FixedModesScaleByTheDevicesResolution) {
    QImage img = blank(700, 700);
    // QImage holds its resolution in whole dots per metre: 600 dpi becomes 23622, which converts
    // back to just under 600. The 600 expected below therefore depends on rounding, not
    // truncating.
    img.setDotsPerMeterX(qRound(600 / 0.0254));
    img.setDotsPerMeterY(qRound(600 / 0.0254));
    DrawContext dc(&img);
    EXPECT_EQ(dc.device_caps().logpixels_x, 600);
    struct Case {
        MapMode mode;
        Point logical;
    };
    // Each logical point is one inch right and one inch down in its unit, so all of them land on
    // pixel 600, 600. The y values are negative because y points up in these modes.
    Case cases[] = {{MapMode::Twips, {1440, -1440}},
                    {MapMode::HiMetric, {2540, -2540}},
                    {MapMode::LoMetric, {254, -254}},
                    {MapMode::LoEnglish, {100, -100}},
                    {MapMode::HiEnglish, {1000, -1000}}};
    for (const Case& c : cases) {
        dc.set_map_mode(c.mode);
        EXPECT_EQ(dc.lp_to_dp(c.logical), (Point{600, 600})) << int(c.mode);
        EXPECT_EQ(dc.dp_to_lp(Point{600, 600}), c.logical) << int(c.mode);
    }
    dc.set_map_mode(MapMode::Text);
    EXPECT_EQ(dc.lp_to_dp(Point{7, 9}), (Point{7, 9}));
    // The window origin is subtracted and the viewport origin added: 10 - 10 + 100 = 100 across
    // and 10 - 10 + 50 = 50 down.
    dc.set_viewport_org({100, 50});
    dc.set_window_org({10, 10});
    EXPECT_EQ(dc.lp_to_dp(Point{10, 10}), (Point{100, 50}));
}

TEST(DrawMapping, IsotropicAndAnisotropicExtents) {
    QImage img = blank(200, 200);
    DrawContext dc(&img);
    // Anisotropic keeps what it is given: y up at half scale.
    dc.set_map_mode(MapMode::Anisotropic);
    dc.set_window_ext({1440, 1440});
    dc.set_viewport_ext({96, -96});
    EXPECT_EQ(dc.lp_to_dp(Point{1440, -2880}), (Point{96, 192}));
    // Sizes round to the nearest pixel: 115 * 96 / 1440 is 7.67 and gives 8, -151 * -96 / 1440 is
    // 10.07 and gives 10.
    EXPECT_EQ(dc.lp_to_dp(Size{115, -151}), (Size{8, 10}));
    // Isotropic from a fixed mode keeps its extents and scales them.
    dc.set_map_mode(MapMode::Twips);
    dc.set_map_mode(MapMode::Isotropic);
    EXPECT_EQ(dc.window_ext(), (Size{1440, 1440}));
    // Multiplies by 34 / 5, so 1440 becomes 9792. The viewport extent stays, so 9792 units now
    // cover the 96 pixels that 1440 did.
    dc.scale_window_ext(34, 5, 34, 5);
    EXPECT_EQ(dc.window_ext(), (Size{9792, 9792}));
    EXPECT_EQ(dc.lp_to_dp(Point{9792, -9792}), (Point{96, 96}));
    // Unequal extents: the larger scale shrinks to the smaller, signs kept.
    dc.set_window_ext({100, 100});
    // The scales asked for are 2 across and 0.5 down, so the width shrinks from 200 to 50 while
    // the height keeps its minus sign.
    dc.set_viewport_ext({200, -50});
    EXPECT_EQ(dc.viewport_ext(), (Size{50, -50}));
    // A very flat window shrinks the other axis to one pixel, not to none.
    dc.set_window_ext({1000, 1});
    // At the x scale of 10 / 1000 the height would be 0.01 pixel and round to zero, leaving
    // dp_to_lp nothing to divide by.
    dc.set_viewport_ext({10, 10});
    EXPECT_EQ(dc.viewport_ext(), (Size{10, 1}));
    EXPECT_EQ(dc.dp_to_lp(Point{0, 3}), (Point{0, 3}));
    // Fixed modes ignore extents.
    dc.set_map_mode(MapMode::Text);
    dc.set_window_ext({5, 5});
    EXPECT_EQ(dc.window_ext(), (Size{1, 1}));
}

TEST(DrawText, FontsByNameHeightAndAlignment) {
    QImage img = blank(300, 100, kWhite);
    DrawContext dc(&img);
    // A positive height is that of the whole cell; the negative one further down is the height
    // without the internal leading.
    dc.select_font({"Courier New", 16, 400});
    ui::TextMetrics tm = dc.text_metrics();
    EXPECT_EQ(tm.height, 16);
    EXPECT_EQ(tm.ascent + tm.descent, 16);
    EXPECT_EQ(tm.ave_char_width, tm.max_char_width);  // fixed pitch
    EXPECT_EQ(dc.text_extent("iiii"), dc.text_extent("WWWW"));
    EXPECT_EQ(dc.text_extent("WWWW").cx, 4 * tm.ave_char_width);
    dc.select_font({"Courier New", -20});
    EXPECT_EQ(dc.text_metrics().height - dc.text_metrics().internal_leading, 20);
    for (const char* face : {"Times New Roman", "MS Sans Serif", "Courier New Bold"}) {
        dc.select_font({face, 14});
        EXPECT_EQ(dc.text_metrics().height, 14) << face;
    }
    // Goes back to the face and height tm was read from, because the baseline case below takes its
    // ascent and descent from tm.
    dc.select_font({"Courier New", 16});
    Size ext = dc.text_extent("Hz");
    // Opaque text fills its whole cell with the background colour.
    dc.set_bk_color(kGreen);
    dc.set_text_color(kBlack);
    struct Case {
        int align;
        Rect cell;
    };
    Case cases[] = {
        {ui::align::kLeft | ui::align::kTop, {100, 40, 100 + ext.cx, 40 + ext.cy}},
        {ui::align::kRight | ui::align::kBottom, {100 - ext.cx, 40 - ext.cy, 100, 40}},
        {ui::align::kLeft | ui::align::kBaseline,
         {100, 40 - tm.ascent, 100 + ext.cx, 40 + tm.descent}},
    };
    for (const Case& c : cases) {
        img.fill(Qt::white);
        dc.set_text_align(c.align);
        dc.text_out({100, 40}, "Hz");
        EXPECT_EQ(edges(painted_box(img, kWhite)), edges(c.cell)) << c.align;
        EXPECT_GT(count_of(img, kBlack), 0);
    }
    // Transparent text touches only its glyphs; drawing it again in the
    // background colour erases it.
    img.fill(Qt::white);
    dc.set_bk_mode(BkMode::Transparent);
    dc.set_text_align(0);
    dc.text_out({10, 10}, "Level 94 dB");
    EXPECT_EQ(count_of(img, kGreen), 0);
    dc.set_text_color(kWhite);
    dc.text_out({10, 10}, "Level 94 dB");
    // This needs glyphs without smoothed edges: a half-blended pixel painted over in white would
    // stay slightly grey.
    EXPECT_EQ(count_of(img, kWhite), 300 * 100);
}

TEST(DrawText, HeightsAreLogicalUnits) {
    QImage img = blank(700, 700, kWhite);
    img.setDotsPerMeterX(qRound(600 / 0.0254));
    img.setDotsPerMeterY(qRound(600 / 0.0254));
    DrawContext dc(&img);
    dc.set_map_mode(MapMode::Twips);
    dc.select_font({"Courier New", 240});  // a 1/6 inch cell: 100 pixels at 600 dpi
    // One pixel is 2.4 twips here, so the tolerance of 15 allows about 6 pixels of difference in
    // the font's real height.
    EXPECT_NEAR(dc.text_metrics().height, 240, 15);
    dc.set_bk_color(kGreen);
    dc.text_out({0, 0}, "X");
    Rect box = painted_box(img, kWhite);
    EXPECT_EQ(box.top, 0);
    // The height is negated because y points up: -240 twips would come out as +100 pixels.
    EXPECT_EQ(box.height(), dc.lp_to_dp(Size{0, -dc.text_metrics().height}).cy);
}

TEST(DrawBlocks, SavedBackgroundUnderACursorComesBack) {
    QImage img = blank(50, 50);
    DrawContext dc(&img);
    dc.select_pen({PenStyle::Solid, 0, kGreen});
    for (int x = 0; x < 50; x += 7) draw_line(dc, {x, 0}, {x, 50});
    const QImage before = img.copy();
    // Through a memory context and a block copy, as the cursor does it.
    QImage mem_bitmap = dc.create_compatible_bitmap(27, 21);
    {
        DrawContext mem(&mem_bitmap);
        // Saves columns 10 to 36 and rows 12 to 32. The two white strokes below end at 37 and 33,
        // which are not painted, so they stay just inside the saved block.
        ASSERT_TRUE(mem.bit_blt({0, 0}, {27, 21}, dc, {10, 12}));
        dc.select_pen({PenStyle::Solid, 0, kWhite});
        draw_line(dc, {10, 22}, {37, 22});
        draw_line(dc, {23, 12}, {23, 33});
        ASSERT_NE(img, before);
        ASSERT_TRUE(dc.bit_blt({10, 12}, {27, 21}, mem, {0, 0}));
    }
    EXPECT_EQ(img, before);
    // And through a saved rectangle.
    ui::SavedRect saved = dc.save_rect({5, 5, 30, 30});
    dc.fill_rect({0, 0, 50, 50}, {BrushStyle::Solid, kRed});
    dc.fill_rect({0, 0, 50, 50}, {BrushStyle::Solid, kBlack});
    dc.restore_rect(saved);
    // The green lines at x = 7, 14, 21 and 28 come back within the saved rectangle only, hence
    // left 7, right 29 and rows 5 to 29.
    EXPECT_EQ(edges(painted_box(img, kBlack)), edges(Rect{7, 5, 29, 30}));
}

TEST(DrawBlocks, StretchedImageFollowsTheMapping) {
    QImage src(4, 2, QImage::Format_RGB32);
    src.fill(Qt::red);
    src.setPixel(0, 0, qRgb(0, 255, 0));  // top left
    QImage img = blank(100, 100);
    img.setDotsPerMeterX(qRound(100 / 0.0254));
    img.setDotsPerMeterY(qRound(100 / 0.0254));
    DrawContext dc(&img);
    dc.set_map_mode(MapMode::HiMetric);  // y up: a negative height draws downwards
    // 2032 hundredths of a millimetre are 0.8 inch, 80 pixels at 100 dpi, and 1016 are 40. Each
    // source pixel becomes a 20 by 20 block with a hard edge, so 19, 19 is still green and 20, 20
    // is red.
    ASSERT_TRUE(dc.stretch_image({0, 0, 2032, -1016}, src, {0, 0, 4, 2}));
    EXPECT_EQ(edges(painted_box(img, kBlack)), edges(Rect{0, 0, 80, 40}));
    EXPECT_EQ(at(img, 0, 0), kGreen);
    EXPECT_EQ(at(img, 19, 19), kGreen);
    EXPECT_EQ(at(img, 20, 20), kRed);
}

}  // namespace
