#pragma once
// Paints the Run windows' text cells on a drawing context.

#include "platform/ui/draw.h"
#include "rundisplay/run_screen.h"

namespace rundisplay {

ui::Font run_font(RunFont font);
// Every cell opaque in its colours; the context's font, colours and
// background mode come back as they were.
void paint_run_picture(ui::DrawContext& dc, const RunPicture& picture);

}  // namespace rundisplay
