#pragma once
// The drawing sequence of a graph view, from g_graph.view: the layout
// with frames, texts and grids, the curves of every panel and the legend.

#include "graph/canvas.h"

struct LoadedType;

// A full paint; it forgets the background saved under an earlier cursor.
void paint_graph_view(LoadedType& loaded, graph::Canvas& dc, int window_kind, int chain_step,
                      int spectrum_view = 0);
// The redraw at the end of a graph command: the cursor background put back,
// the selected group's curves drawn again, the legend rewritten.
void redraw_graph_view(LoadedType& loaded, graph::Canvas& dc, int window_kind, int chain_step);
