#pragma once
// A graph window's view with the graph cursor: keys and mouse go through one
// GraphCursorInput, which asks the view (a CursorTarget) for the commands;
// Invert and Print as every graph window has them.

#include "graph/cursor_input.h"
#include "graphcmd/gui/graph_command_view.h"

namespace graphcmd {

class GraphCursorView : public GraphCommandView, public graph::CursorTarget {
  public:
    GraphCursorView(const graph::GraphCursorInput::Rules& rules, int view_kind, int chain_step = 0,
                    int spectrum = 0);

    short wheel_sum() const { return cursor_.wheel_sum(); }

    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    // What the screen showed when Print was given, not a new drawing.
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  protected:
    // The view's own keys, read before the cursor's; true when taken.
    virtual bool own_key(graph::GraphKey) { return false; }
    // The view's image kept for its printout, then the print dialog.
    void print_view();

  private:
    bool take_key(graph::GraphKey k);

    graph::GraphCursorInput cursor_;
};

}  // namespace graphcmd
