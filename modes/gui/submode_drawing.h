#pragma once
// Drawing shared by the Edit sub-mode views: the "Fast cursor" label and
// the hit test of the plot area.

#include "graph/canvas.h"

namespace submode {

// The label shown while `on`, blanked (white on white) while off.
void draw_fast_label(graph::Canvas& dc, bool on);
// The client point lies in the plot area of g_graph_view_state (margins
// of the white scheme when it is on).
bool in_plot_area(int x, int y);
// The first point of `group` whose plotted column holds x; -1 for none.
int point_in_column(int group, int x, int points);

}  // namespace submode
