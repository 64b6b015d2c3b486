#pragma once
// The grid of a graph panel: major and minor lines of the value axis and the
// log frequency lines.

#include "graph/canvas.h"

struct LoadedType;

// Major division count of a TestGroup of the active system for curve `code`.
double get_range_grid_factor(const LoadedType& loaded, int group, int code, int chain_step);
// The same for the panel of TestGroup `group`, where an extra test drawn over
// that channel and showing `code` brings its own count.
double get_group_grid_scale(const LoadedType& loaded, int group, int system, int code,
                            int window_kind, int chain_step);
// By panel: index 0..3 of the panel table; 4 and above a TestGroup.
double get_panel_grid_scale(const LoadedType& loaded, int index, int system, int code,
                            int window_kind, int chain_step);
// Minor divisions for a major count; 1 draws none.
double minor_division_count(double divisions);

// The grid of panel `panel`, or with single_panel above 0 of the whole plot
// area, for a panel of `group` showing `code`.
void draw_grid_lines(const LoadedType& loaded, graph::Canvas& dc, double divisions, int panel,
                     int single_panel, int group, int code);
