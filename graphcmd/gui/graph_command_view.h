#pragma once
// A graph window's view that turns keys, mouse and menu commands into graph
// commands: it runs each on its backing image and shows the result, or has
// itself repainted whole where the command asks for that.

#include "graph/gui/graph_view.h"

struct LoadedType;

namespace graphcmd {

class GraphCommandView : public graph::GraphView {
  public:
    // view_kind: kEditView .. kBestFitView (graphcmd/commands.h).
    explicit GraphCommandView(int view_kind, int chain_step = 0, int spectrum = 0);

    // One graph command, as every input sends it.
    void send(int code);
    // The same on a copy of the loaded type that the window draws in its
    // place.
    void send(LoadedType& loaded, int code);
    // The Run - Cursor window's Calibrate: every curve shown while it runs.
    void calibrate();

    void set_display_variant(int variant) { display_variant_ = variant; }
    // The next command checks the panel scale (after a dialog closed).
    void request_rescale() { rescale_ = 1; }

    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;

  private:
    // Panel index and point under a client position; false outside the panels.
    bool hit(int x, int y, int& panel, int& point) const;

    int view_kind_;
    int chain_step_;
    int spectrum_;
    int display_variant_ = 0;
    int rescale_ = 0;
};

}  // namespace graphcmd
