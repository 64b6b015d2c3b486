#pragma once
// Drawing and commands shared by the Edit sub-mode views: the "Fast cursor"
// label, Invert and Print.

#include "graph/canvas.h"

namespace ui {
class View;
class Printable;
}  // namespace ui

namespace submode {

// The label shown while `on`, blanked (white on white) while off.
void draw_fast_label(graph::Canvas& dc, bool on);
// Invert Gfx: the other colour scheme, drawn anew.
void invert_scheme(ui::View& view);
// Print: the view's image kept for its printout (`printout`, the view
// itself), then the print dialog.
void print(ui::View& view, ui::Printable& printout);

}  // namespace submode
