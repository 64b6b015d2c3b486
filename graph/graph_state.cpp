#include "graph/graph_state.h"

#include <algorithm>
#include <cstring>

GraphViewState g_graph_view_state;
std::int16_t g_cursor_saved;
std::int16_t g_cursor_marks[4] = {-1, -1, -1, -1};
std::int16_t g_line_marks[2] = {-1, -1};
std::int16_t g_marker_lines[2] = {-1, -1};
std::int16_t g_include_marks[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};

DisplaySelect g_display_select;
int g_phase_own_panel, g_thd_own_panel, g_bl_own_panel, g_r23_own_panel, g_hi2_own_panel;
int g_noise_panel_hidden;

GraphClientRect g_graph_client_rect;
std::int16_t g_graph_partial_redraw;
std::int16_t g_graph_view_width, g_graph_view_height;
std::int32_t g_axis_start_freq, g_axis_end_freq;
int g_graph_char_width = 8, g_graph_char_height = 14;
std::int16_t g_point_x_span[11][2][500];

CursorBox g_cursor_box, g_cursor_restore_box;
std::unique_ptr<graph::PixelBlock> g_cursor_background;
std::int16_t g_quick_redraw;
std::int16_t g_readout_right;
std::int16_t g_delta_mode;
std::int16_t g_delta_reference;
std::int16_t g_last_single_panel;
RecordedCurve g_recorded_curve;

std::int16_t g_window_mark_points[4] = {-1, -1, -1, -1};
std::int16_t g_window_mark_x[4];
std::int16_t g_line_mark_x[2];
std::int16_t g_marker_line_x[2];
std::int16_t g_include_mark_x[2][4];

GraphSources g_graph_sources;

void reset_graph_state() {
    g_graph_view_state = GraphViewState{};
    g_cursor_saved = 0;
    std::fill_n(g_cursor_marks, 4, std::int16_t{-1});
    std::fill_n(g_line_marks, 2, std::int16_t{-1});
    std::fill_n(g_marker_lines, 2, std::int16_t{-1});
    std::fill_n(&g_include_marks[0][0], 8, std::int16_t{-1});
    std::fill_n(g_window_mark_points, 4, std::int16_t{-1});
    g_display_select = DisplaySelect{};
    g_phase_own_panel = g_thd_own_panel = g_bl_own_panel = g_r23_own_panel = g_hi2_own_panel = 0;
    g_noise_panel_hidden = 0;
    g_graph_client_rect = GraphClientRect{};
    g_graph_partial_redraw = 0;
    g_graph_view_width = g_graph_view_height = 0;
    g_axis_start_freq = g_axis_end_freq = 0;
    g_graph_char_width = 8;
    g_graph_char_height = 14;
    std::memset(g_point_x_span, 0, sizeof g_point_x_span);
    g_cursor_box = g_cursor_restore_box = CursorBox{};
    g_cursor_background.reset();
    g_quick_redraw = 0;
    g_readout_right = 0;
    g_delta_mode = 0;
    g_delta_reference = 0;
    g_last_single_panel = 0;
    std::memset(&g_recorded_curve, 0, sizeof g_recorded_curve);
    std::memset(g_window_mark_x, 0, sizeof g_window_mark_x);
    std::memset(g_line_mark_x, 0, sizeof g_line_mark_x);
    std::memset(g_marker_line_x, 0, sizeof g_marker_line_x);
    std::memset(g_include_mark_x, 0, sizeof g_include_mark_x);
    g_graph_sources = GraphSources{};
}

void reset_cursor_marks() {
    std::fill_n(g_cursor_marks, 4, std::int16_t{-1});
}

void reset_line_marks() {
    std::fill_n(g_line_marks, 2, std::int16_t{-1});
}

void reset_marker_lines() {
    std::fill_n(g_marker_lines, 2, std::int16_t{-1});
}

void reset_include_marks() {
    std::fill_n(&g_include_marks[0][0], 8, std::int16_t{-1});
}

void discard_cursor_background() {
    if (g_cursor_saved > 0) g_cursor_saved = 0;
}
