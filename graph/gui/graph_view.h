#pragma once
// A view that shows the measurement graphs of g_graph.view in its
// backing image: the full paint on each redraw, and the command redraw that
// the graph commands ask for after they changed the state.

#include "platform/ui/print.h"
#include "platform/ui/view.h"

namespace graph {

// Printing draws the same graph on the page, scaled from the view's size;
// the screen's cursor background and edit records stay as they were.
class GraphView : public ui::View, public ui::Printable {
  public:
    // window_kind: 0 test and spectrum views, 1 the Run result view, 2 the
    // statistics views of the Utility mode.
    explicit GraphView(int window_kind = 0, int chain_step = 0)
        : window_kind_(window_kind), chain_step_(chain_step) {}

    void on_draw(QImage* image) override;
    // Cursor moves and edits: drawn into the backing image, then shown.
    void command_redraw();

    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    int window_kind_;
    int chain_step_;
};

}  // namespace graph
