#pragma once
// A view that shows the measurement graphs of g_graph.view in its
// backing image: the full paint on each redraw, and the command redraw that
// the graph commands ask for after they changed the state.

#include <cstdint>

#include "graph/graph_state.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

namespace graph {

// The size the graph layer lays out by and writes its readout at is the
// drawing view's. The view puts it in place when it is sized and when it
// asks for a full redraw, so that its paint only reads it.
class ScreenLayout {
  public:
    // Opener: the readout stays where the view that opened this one writes
    // it (the Edit sub-modes draw theirs at the Edit view's). None: the view
    // draws no readout and leaves it to the others.
    enum class Readout { Own, Opener, None };
    // system >= 0: the view shows that system whatever a command left.
    explicit ScreenLayout(Readout readout = Readout::Own, int system = -1);

    void resize(int cx, int cy);
    // Nothing before the view has a size: the one in place stays.
    void use() const;

  private:
    GraphClientRect client_{};
    std::int16_t readout_right_;
    Readout readout_;
    int system_;
    bool sized_ = false;
};

// A view that draws with the graph layer: its screen layout follows it.
class ScreenView : public ui::View {
  public:
    explicit ScreenView(const ScreenLayout& layout = ScreenLayout()) : screen_(layout) {}

    void on_size(int size_type, int cx, int cy) override;
    void invalidate() override;

  protected:
    void set_screen_layout(const ScreenLayout& layout) { screen_ = layout; }

  private:
    ScreenLayout screen_;
};

// Printing draws the same graph on the page, scaled from the view's size;
// the screen's cursor background and edit records stay as they were.
class GraphView : public ScreenView, public ui::Printable {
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
