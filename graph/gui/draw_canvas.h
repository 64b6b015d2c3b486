#pragma once
// The graph drawing on the drawing context of the ui layer: a view's backing
// image, a printer page or a test image.

#include <vector>

#include "graph/canvas.h"
#include "platform/ui/draw.h"

namespace graph {

class DrawCanvas : public Canvas {
  public:
    explicit DrawCanvas(ui::DrawContext& dc) : dc_(dc) {}

    GraphPen select_pen(const GraphPen& pen) override;
    Rgb set_bk_colour(Rgb colour) override;
    Rgb set_text_colour(Rgb colour) override;
    void select_graph_font() override;
    void restore_font() override;
    void move_to(int x, int y) override;
    void line_to(int x, int y) override;
    void fill_rect(int x, int y, int width, int height, Rgb colour) override;
    void text_out(int x, int y, std::string_view text) override;
    int max_char_width() override;
    std::unique_ptr<PixelBlock> save_block(int x, int y, int width, int height) override;
    void restore_block(const PixelBlock& block, int x, int y, int width, int height) override;

  private:
    ui::DrawContext& dc_;
    GraphPen pen_;
    bool selected_ = false;  // pen_ is the pen of the drawing context
    std::vector<ui::Font> fonts_;
};

// The graph font: Courier New with the character cell of the font size.
ui::Font graph_font();
// Sets the graph font's cell for the display font-size setting 0..4
// (g_graph.char_height 14, 16, 17, 19, 21 and the width it gives).
void init_graph_font(int font_size_setting);

}  // namespace graph
