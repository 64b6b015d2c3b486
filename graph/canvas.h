#pragma once
// What the graph drawing needs of a device context, so that the layout,
// scales, texts and curve plotters stay free of the window layer. The views
// and the printer hand in the drawing context of the ui layer (graph/gui);
// tests hand in a canvas that records every call.
//
// Lines follow the classic rules: integer coordinates, the end point of a
// line not painted, the gaps of styled lines in the background colour.

#include <cstdint>
#include <memory>
#include <string_view>

namespace graph {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

enum class LineStyle { Solid, Dash, Dot, DashDot };

struct GraphPen {
    LineStyle style = LineStyle::Solid;
    int width = 1;  // 0 draws one pixel wide
    Rgb colour{};
    friend bool operator==(const GraphPen&, const GraphPen&) = default;
};

// Pixels kept from the device, to be put back.
class PixelBlock {
  public:
    virtual ~PixelBlock() = default;
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    // Each setter returns what was selected before.
    virtual GraphPen select_pen(const GraphPen& pen) = 0;
    virtual Rgb set_bk_colour(Rgb colour) = 0;
    virtual Rgb set_text_colour(Rgb colour) = 0;
    // Selects the graph font; restore_font puts back the font selected before.
    virtual void select_graph_font() = 0;
    virtual void restore_font() = 0;

    virtual void move_to(int x, int y) = 0;
    virtual void line_to(int x, int y) = 0;
    virtual void fill_rect(int x, int y, int width, int height, Rgb colour) = 0;
    // Top-left aligned, on the background colour.
    virtual void text_out(int x, int y, std::string_view text) = 0;
    // Widest character of the selected font.
    virtual int max_char_width() = 0;

    // A copy of the block at (x, y); restore_block copies its top-left
    // width x height part to (x, y).
    virtual std::unique_ptr<PixelBlock> save_block(int x, int y, int width, int height) = 0;
    virtual void restore_block(const PixelBlock& block, int x, int y, int width, int height) = 0;
};

}  // namespace graph
