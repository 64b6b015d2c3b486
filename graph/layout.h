#pragma once
// The panel layout of a graph window: one panel per enabled channel (or the
// one panel of an extra test shown alone), with frames, axis texts and grids.

#include "graph/canvas.h"

struct LoadedType;

// Lays the panels out in g_graph.view and draws their frames, texts
// and grids. single_panel k > 0 enlarges group k-1 over the plot area; a
// negative value lays out and writes texts only. curve_code 0 draws the whole
// window, else only the panel that holds that curve is cleared. Returns the
// panel count, the enlarged group, or 0 when no panel is shown.
int layout_graph_panels(LoadedType& loaded, graph::Canvas& dc, int single_panel,
                        int division_override, int pass_through, int spectrum_view,
                        int selected_group, int curve_code, int window_kind, int chain_step);

// 1-based position of the panel that holds the curve, 0 when none does.
int find_curve_panel(const LoadedType& loaded, int selected_group, int curve_code, int window_kind,
                     int chain_step);

// Frames and texts. redraw_panel: 0 all panels, 1..4 that panel, 43 the
// time-axis layout of the pulse view.
void draw_panel_axes(LoadedType& loaded, graph::Canvas& dc, int panel_count, int single_panel,
                     int redraw_panel, int width, int height, int pass_through, int spectrum_view,
                     int curve_code, int chain_step);
