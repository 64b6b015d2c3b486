#pragma once
// The plot driver, the curve plotter of one panel and its segment drawers.

#include <cstdint>

#include "graph/canvas.h"
#include "graph/colours.h"

struct LoadedType;

// What a view or a graph command asks the plot driver to draw; the views
// and commands pass the like-named members of g_graph.view.
struct PlotRequest {
    int view_kind = 0;
    int grid_mode = 0;
    int cursor_point = 0;
    int selected_group = 0;
    int selected_curve = 0;
    int single_panel = 0;
    int selected_only = 0;  // 1 from the graph commands, 0 on a full repaint
    int redraw_kind = 0;
    int show_overlays = 0;
    int stat_view = 0;
    int line_start_mark = -1;
    int channel_c_view = 0;
    int no_cursor_readout = 0;
    int spectrum_view = 0;
    int part_mark_mode = 0;
    int part_mark_point = -1;
    int window_kind = 0;
    int chain_step = 0;
};

// The request of g_graph.view.
PlotRequest plot_request_from_view_state(int selected_only, int no_cursor_readout,
                                         int spectrum_view, int window_kind, int chain_step);

// Restores the cursor background and, for a whole-curve redraw, erases the
// recorded curve, then plots every panel (or the enlarged one).
void draw_graph_curves(LoadedType& loaded, graph::Canvas& dc, const PlotRequest& r);
// One panel: its grid when asked, then its curves; curve_code is the
// selected curve only in the panel of the selected group.
void draw_panel_curve(LoadedType& loaded, graph::Canvas& dc, int group, const PlotRequest& r,
                      double grid_scale, int panel_index);

// The plotter's arguments beside the request.
struct PanelPlot {
    int group;
    int curve_code;
    int panel_index;
};
void plot_panel_curve(LoadedType& loaded, graph::Canvas& dc, const PanelPlot& panel,
                      const PlotRequest& r);

// Segments of the recorded (selected) curve drawn again in the background.
void erase_recorded_curve(const LoadedType& loaded, graph::Canvas& dc);
