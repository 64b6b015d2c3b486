#include "graph/graph_state.h"

GraphViewState g_graph_view_state;
std::int16_t g_cursor_saved;
std::int16_t g_cursor_marks[4];
std::int16_t g_line_marks[2];
std::int16_t g_marker_lines[2];
std::int16_t g_include_marks[2][4];
