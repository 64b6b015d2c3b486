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

GraphDisplay take_graph_display() {
    GraphDisplay d;
    d.view = g_graph_view_state;
    d.select = g_display_select;
    d.own_panels[0] = g_phase_own_panel;
    d.own_panels[1] = g_thd_own_panel;
    d.own_panels[2] = g_bl_own_panel;
    d.own_panels[3] = g_r23_own_panel;
    d.own_panels[4] = g_hi2_own_panel;
    d.partial_redraw = g_graph_partial_redraw;
    d.quick_redraw = g_quick_redraw;
    d.delta_mode = g_delta_mode;
    d.delta_reference = g_delta_reference;
    d.last_single_panel = g_last_single_panel;
    std::copy_n(g_cursor_marks, 4, d.cursor_marks);
    std::copy_n(g_line_marks, 2, d.line_marks);
    std::copy_n(g_marker_lines, 2, d.marker_lines);
    std::copy_n(&g_include_marks[0][0], 8, &d.include_marks[0][0]);
    std::copy_n(g_window_mark_points, 4, d.window_mark_points);
    return d;
}

void put_back_graph_display(const GraphDisplay& d) {
    g_graph_view_state = d.view;
    g_display_select = d.select;
    g_phase_own_panel = d.own_panels[0];
    g_thd_own_panel = d.own_panels[1];
    g_bl_own_panel = d.own_panels[2];
    g_r23_own_panel = d.own_panels[3];
    g_hi2_own_panel = d.own_panels[4];
    g_graph_partial_redraw = d.partial_redraw;
    g_quick_redraw = d.quick_redraw;
    g_delta_mode = d.delta_mode;
    g_delta_reference = d.delta_reference;
    g_last_single_panel = d.last_single_panel;
    std::copy_n(d.cursor_marks, 4, g_cursor_marks);
    std::copy_n(d.line_marks, 2, g_line_marks);
    std::copy_n(d.marker_lines, 2, g_marker_lines);
    std::copy_n(&d.include_marks[0][0], 8, &g_include_marks[0][0]);
    std::copy_n(d.window_mark_points, 4, g_window_mark_points);
    g_cursor_saved = 0;
    g_cursor_background.reset();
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
