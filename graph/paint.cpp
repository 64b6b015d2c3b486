/*
 * Runs the full paint and the command redraw of a graph view; both read g_graph.view and end with
 * curves, then legend.
 */
#include "graph/paint.h"

#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/layout.h"
#include "graph/plotter.h"

void paint_graph_view(LoadedType& loaded, graph::Canvas& dc, int window_kind, int chain_step,
                      int spectrum_view) {
    const auto& gv = g_graph.view;
    g_graph.cursor_saved = 0;
    g_graph.quick_redraw = 0;
    // gv is a reference, so panel_count is read after the layout call has run. A single-panel view
    // is still drawn when the layout returns 0.
    if (layout_graph_panels(loaded, dc, gv.single_panel, 0, 0, spectrum_view, gv.selected_group, 0,
                            window_kind, chain_step) == 0 &&
        gv.single_panel == 0 && gv.panel_count == 0)
        return;
    draw_graph_curves(loaded, dc,
                      plot_request_from_view_state(0, 0, spectrum_view, window_kind, chain_step));
    draw_curve_legend(loaded, dc, gv.selected_curve, gv.selected_group, gv.system, chain_step);
}

void redraw_graph_view(LoadedType& loaded, graph::Canvas& dc, int window_kind, int chain_step) {
    const auto& gv = g_graph.view;
    draw_graph_curves(loaded, dc, plot_request_from_view_state(1, 0, 0, window_kind, chain_step));
    draw_curve_legend(loaded, dc, gv.selected_curve, gv.selected_group, gv.system, chain_step);
}
