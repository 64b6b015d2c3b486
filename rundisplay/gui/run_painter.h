#pragma once
// Paints the Run windows' text cells on a drawing context.

#include "platform/ui/draw.h"
#include "rundisplay/run_screen.h"
#include "rundisplay/stat_table.h"

namespace rundisplay {

ui::Font run_font(RunFont font);
// Every cell opaque in its colours; the context's font, colours and
// background mode come back as they were.
void paint_run_picture(ui::DrawContext& dc, const RunPicture& picture);

// The statistics font: Courier New 200 .. 300 logical units high by the
// font-size setting.
ui::Font stat_font();
// The same heights in bold, for the statistics print headers.
ui::Font stat_bold_font();
// The Run Statistics table in the context's logical units, whose y axis grows
// upwards: a row is one character height plus leading further down.
void paint_stat_table(ui::DrawContext& dc, const std::vector<StatCell>& cells);

}  // namespace rundisplay
