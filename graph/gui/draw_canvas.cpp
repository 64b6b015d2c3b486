/*
 * Carries out the graph layer's Canvas calls on a ui::DrawContext, converting pens, colours and
 * rectangles on the way. It keeps the selected pen and a stack of replaced fonts, so that callers
 * can put back what they found. The graph font takes its height from g_graph, where
 * init_graph_font stores it together with the character width measured from it.
 */
#include "graph/gui/draw_canvas.h"

#include <QImage>
#include <algorithm>
#include <utility>

#include "graph/graph_state.h"

namespace graph {

namespace {

ui::Color ui_colour(Rgb c) {
    return ui::rgb(c.r, c.g, c.b);
}
Rgb graph_colour(ui::Color c) {
    return {c.r, c.g, c.b};
}

ui::PenStyle ui_style(LineStyle s) {
    switch (s) {
        case LineStyle::Dash:
            return ui::PenStyle::Dash;
        case LineStyle::Dot:
            return ui::PenStyle::Dot;
        case LineStyle::DashDot:
            return ui::PenStyle::DashDot;
        default:
            return ui::PenStyle::Solid;
    }
}

struct SavedPixels : PixelBlock {
    ui::SavedRect saved;
};

}  // namespace

GraphPen DrawCanvas::select_pen(const GraphPen& pen) {
    // Skipping a pen that is already in place holds as long as the context's pen is changed
    // through this object. Before the first call pen_ is just a default value, so selected_ lets
    // that call through even when the pens are equal.
    if (pen == pen_ && selected_) return pen_;
    selected_ = true;
    dc_.select_pen(
        ui::Pen{ui_style(pen.style), pen.width <= 1 ? 0 : pen.width, ui_colour(pen.colour)});
    return std::exchange(pen_, pen);
}

Rgb DrawCanvas::set_bk_colour(Rgb colour) {
    return graph_colour(dc_.set_bk_color(ui_colour(colour)));
}

Rgb DrawCanvas::set_text_colour(Rgb colour) {
    return graph_colour(dc_.set_text_color(ui_colour(colour)));
}

void DrawCanvas::select_graph_font() {
    fonts_.push_back(dc_.select_font(graph_font()));
}

void DrawCanvas::restore_font() {
    if (fonts_.empty()) return;
    dc_.select_font(fonts_.back());
    fonts_.pop_back();
}

void DrawCanvas::move_to(int x, int y) {
    dc_.move_to({x, y});
}

void DrawCanvas::line_to(int x, int y) {
    dc_.line_to({x, y});
}

void DrawCanvas::fill_rect(int x, int y, int width, int height, Rgb colour) {
    dc_.fill_rect({x, y, x + width, y + height},
                  ui::Brush{ui::BrushStyle::Solid, ui_colour(colour)});
}

void DrawCanvas::text_out(int x, int y, std::string_view text) {
    dc_.text_out({x, y}, text);
}

int DrawCanvas::max_char_width() {
    return dc_.text_metrics().max_char_width;
}

std::unique_ptr<PixelBlock> DrawCanvas::save_block(int x, int y, int width, int height) {
    // An empty size still yields a block, one without pixels, which restore_block then ignores.
    auto block = std::make_unique<SavedPixels>();
    if (width > 0 && height > 0) block->saved = dc_.save_rect({x, y, x + width, y + height});
    return block;
}

void DrawCanvas::restore_block(const PixelBlock& block, int x, int y, int width, int height) {
    const auto* saved = dynamic_cast<const SavedPixels*>(&block);
    if (!saved || saved->saved.empty() || width <= 0 || height <= 0) return;
    ui::SavedRect part;
    // Cut to the saved size, since QImage::copy fills the area beyond the image with empty pixels:
    // a block 20 wide restored at 30 gives back 20.
    part.pixels = saved->saved.pixels.copy(0, 0, std::min(width, saved->saved.pixels.width()),
                                           std::min(height, saved->saved.pixels.height()));
    const ui::Point d = dc_.lp_to_dp(ui::Point{x, y});
    part.x = d.x;
    part.y = d.y;
    dc_.restore_rect(part);
}

ui::Font graph_font() {
    return ui::Font{"Courier New", g_graph.char_height, 400};
}

void init_graph_font(int font_size_setting) {
    static constexpr int heights[5] = {14, 16, 17, 19, 21};
    // Must be set before graph_font() is called below, which reads it. The small probe image just
    // provides a context to measure the width with.
    g_graph.char_height = heights[std::clamp(font_size_setting, 0, 4)];
    QImage probe(8, 8, QImage::Format_RGB32);
    ui::DrawContext dc(&probe);
    dc.select_font(graph_font());
    g_graph.char_width = std::max(1, dc.text_metrics().ave_char_width);
}

}  // namespace graph
