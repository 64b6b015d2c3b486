#pragma once
// Paints the Run windows' text cells on a drawing context.

#include <vector>

#include "platform/ui/draw.h"
#include "rundisplay/run_screen.h"
#include "rundisplay/stat_table.h"

namespace rundisplay {

ui::Font run_font(RunFont font);

// Where a cell's text is drawn and in which font: its own, or the largest
// smaller one with which its letters stay clear of its neighbours (a large
// font on a small window). In the context's units.
struct PlacedCell {
    ui::Font font;
    ui::Rect drawn;       // the cell with its background
    ui::Rect ink;         // its letters, blanks at either end left out; empty for none
    bool hidden = false;  // a later cell covers it whole
};
std::vector<PlacedCell> place_run_picture(ui::DrawContext& dc, const RunPicture& picture);
// Every cell opaque in its colours, placed so; the context's font, colours
// and background mode come back as they were.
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
