#pragma once
// The cursor cross over its saved background, the readouts on the top line
// of a graph view and the legend of the selected curve.

#include <string>

#include "graph/canvas.h"

struct LoadedType;

void set_cursor_box(int y, int x, int left, int right, int top, int bottom);
// Puts the background saved under the cross back.
void erase_cursor(graph::Canvas& dc, int no_cursor_readout);
// Saves the background under the cursor box and draws the cross with `pen`
// (nullptr: the pen selected), once while no background is held.
void save_cursor_and_draw_cross(graph::Canvas& dc, const graph::GraphPen* pen);

// Frequency, value and change of the cursor point in the unit of `kind`.
void draw_cursor_readout(const LoadedType& loaded, graph::Canvas& dc, int point, int kind,
                         int value, int chain_step);
// Difference of two channel A display values.
void draw_level_readout(const LoadedType& loaded, graph::Canvas& dc, int value_a, int value_b,
                        int chain_step);
void draw_curve_legend(const LoadedType& loaded, graph::Canvas& dc, int code, int group, int system,
                       int chain_step);

// The texts of the readout fields, as they are written.
struct ReadoutTexts {
    std::string frequency, value, delta;
};
ReadoutTexts cursor_readout_texts(const LoadedType& loaded, int point, int kind, int value,
                                  int chain_step);
