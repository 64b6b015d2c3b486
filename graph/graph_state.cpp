#include "graph/graph_state.h"

#include <algorithm>

GraphState g_graph;
GraphSources g_graph_sources;

void reset_graph_state() {
    g_graph.reset();
    g_graph_sources = GraphSources{};
}

GraphDisplay take_graph_display() {
    auto& g = g_graph;
    GraphDisplay d;
    d.view = g.view;
    d.select = g.display_select;
    d.own_panels[0] = g.phase_own_panel;
    d.own_panels[1] = g.thd_own_panel;
    d.own_panels[2] = g.bl_own_panel;
    d.own_panels[3] = g.r23_own_panel;
    d.own_panels[4] = g.hi2_own_panel;
    d.quick_redraw = g.quick_redraw;
    d.delta_mode = g.delta_mode;
    d.delta_reference = g.delta_reference;
    d.last_single_panel = g.last_single_panel;
    std::copy_n(g.cursor_marks, 4, d.cursor_marks);
    std::copy_n(g.line_marks, 2, d.line_marks);
    std::copy_n(g.marker_lines, 2, d.marker_lines);
    std::copy_n(&g.include_marks[0][0], 8, &d.include_marks[0][0]);
    std::copy_n(g.window_mark_points, 4, d.window_mark_points);
    return d;
}

void put_back_graph_display(const GraphDisplay& d) {
    auto& g = g_graph;
    g.view = d.view;
    g.display_select = d.select;
    g.phase_own_panel = d.own_panels[0];
    g.thd_own_panel = d.own_panels[1];
    g.bl_own_panel = d.own_panels[2];
    g.r23_own_panel = d.own_panels[3];
    g.hi2_own_panel = d.own_panels[4];
    g.quick_redraw = d.quick_redraw;
    g.delta_mode = d.delta_mode;
    g.delta_reference = d.delta_reference;
    g.last_single_panel = d.last_single_panel;
    std::copy_n(d.cursor_marks, 4, g.cursor_marks);
    std::copy_n(d.line_marks, 2, g.line_marks);
    std::copy_n(d.marker_lines, 2, g.marker_lines);
    std::copy_n(&d.include_marks[0][0], 8, &g.include_marks[0][0]);
    std::copy_n(d.window_mark_points, 4, g.window_mark_points);
    g.cursor_saved = 0;
    g.cursor_background.reset();
}

void reset_cursor_marks() {
    std::fill_n(g_graph.cursor_marks, 4, std::int16_t{-1});
}

void reset_line_marks() {
    std::fill_n(g_graph.line_marks, 2, std::int16_t{-1});
}

void reset_marker_lines() {
    std::fill_n(g_graph.marker_lines, 2, std::int16_t{-1});
}

void reset_include_marks() {
    std::fill_n(&g_graph.include_marks[0][0], 8, std::int16_t{-1});
}

void discard_cursor_background() {
    if (g_graph.cursor_saved > 0) g_graph.cursor_saved = 0;
}
