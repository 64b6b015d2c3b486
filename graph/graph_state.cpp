#include "graph/graph_state.h"

#include <algorithm>

GraphViewState g_graph_view_state;
std::int16_t g_cursor_saved;
std::int16_t g_cursor_marks[4];
std::int16_t g_line_marks[2];
std::int16_t g_marker_lines[2];
std::int16_t g_include_marks[2][4];

void reset_cursor_marks() { std::fill_n(g_cursor_marks, 4, std::int16_t{-1}); }

void reset_line_marks() { std::fill_n(g_line_marks, 2, std::int16_t{-1}); }

void reset_marker_lines() { std::fill_n(g_marker_lines, 2, std::int16_t{-1}); }

void reset_include_marks() { std::fill_n(&g_include_marks[0][0], 8, std::int16_t{-1}); }

void discard_cursor_background() {
    if (g_cursor_saved > 0) g_cursor_saved = 0;
}
