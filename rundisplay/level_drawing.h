#pragma once
// The level-test results on the graph panels: Ave-1 and Ave-2 left of the
// channel-A panel's middle, the band average and its group right of it, and
// the single level readouts of the F-Average edit mode.

#include <string>

#include "graph/canvas.h"
#include "rundisplay/run_screen.h"

struct LoadedType;

namespace rundisplay {

// Where the panels stand and which one is shown.
struct PanelView {
    PanelGeometry geo;
    int panel_count = 0;
    int zoom = 0;            // 0 all panels, else group + 1 of the zoomed one
    int selected_group = 0;  // TestGroup of the cursor panel
};
PanelView panel_view_from_graph();

void draw_ave_results(const LoadedType& loaded, RunPicture& pic, const PanelView& view, int system,
                      int step);
void draw_band_average_result(const LoadedType& loaded, RunPicture& pic, const PanelView& view,
                              int system, int step);
void draw_value_with_limits(const LoadedType& loaded, RunPicture& pic, const PanelView& view,
                            int system, const std::string& level_text,
                            const std::string& group_text, double level, bool no_group, int step);

// The graph commands' form: straight onto the panels of the graph view, with
// the zoom and the cursor's group they give.
void paint_ave_results(const LoadedType& loaded, graph::Canvas& dc, int system, int zoomed_panel,
                       int group, int step);
void paint_band_average_result(const LoadedType& loaded, graph::Canvas& dc, int system,
                               int zoomed_panel, int group, int step);

}  // namespace rundisplay
