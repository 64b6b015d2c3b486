#pragma once
// Drawing and commands shared by the Edit sub-mode views: the "Fast cursor"
// label, the hit test of the plot area, the digit keys, Invert and Print.

#include "graph/canvas.h"

namespace ui {
class View;
class Printable;
}  // namespace ui

namespace submode {

// The label shown while `on`, blanked (white on white) while off.
void draw_fast_label(graph::Canvas& dc, bool on);
// The client point lies in the plot area of g_graph_view_state (margins
// of the white scheme when it is on).
bool in_plot_area(int x, int y);
// The first point of `group` whose plotted column holds x; -1 for none.
int point_in_column(int group, int x, int points);
// The digit of a main-row or keypad digit key; -1 for any other key.
int digit_key(int vk);
// Invert Gfx: the other colour scheme, drawn anew.
void invert_scheme(ui::View& view);
// Print: the view's image kept for its printout (`printout`, the view
// itself), then the print dialog.
void print(ui::View& view, ui::Printable& printout);

}  // namespace submode
