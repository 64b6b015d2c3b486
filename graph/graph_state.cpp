/*
 * Owns the one graph state and moves its display part out and back, so that a mode can change the
 * view and later restore it. The mark resets write -1, which makes the plotter draw those marks
 * anew.
 */
#include "graph/graph_state.h"

#include <algorithm>

#include "app/state_resets.h"
#include "graph/links.h"

GraphState g_graph;
// The bool exists only so that its initialiser registers the reset at program start.
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(4, "graph", [] { reset_graph_state(); });

void reset_graph_state() {
    // Assigns in place, so the switch addresses held by the extra-test table stay valid.
    g_graph.reset();
    g_graph_sources = GraphSources{};
}

namespace {

// One list serves both ways: the display has the graph state's names.
template <class From, class To>
void copy_display(const From& from, To& to) {
    // A field added to GraphDisplay must be added here too, or it is neither taken nor put back.
    to.view = from.view;
    to.display_select = from.display_select;
    to.phase_own_panel = from.phase_own_panel;
    to.thd_own_panel = from.thd_own_panel;
    to.bl_own_panel = from.bl_own_panel;
    to.r23_own_panel = from.r23_own_panel;
    to.hi2_own_panel = from.hi2_own_panel;
    to.quick_redraw = from.quick_redraw;
    to.delta_mode = from.delta_mode;
    to.delta_reference = from.delta_reference;
    to.last_single_panel = from.last_single_panel;
    std::copy_n(from.cursor_marks, 4, to.cursor_marks);
    std::copy_n(from.line_marks, 2, to.line_marks);
    std::copy_n(from.marker_lines, 2, to.marker_lines);
    std::copy_n(&from.include_marks[0][0], 8, &to.include_marks[0][0]);
    std::copy_n(from.window_mark_points, 4, to.window_mark_points);
}

}  // namespace

GraphDisplay take_graph_display() {
    GraphDisplay d;
    copy_display(g_graph, d);
    return d;
}

void put_back_graph_display(const GraphDisplay& d) {
    copy_display(d, g_graph);
    // Pixels saved from the previous view must not be restored onto this one.
    g_graph.cursor_saved = 0;
    g_graph.cursor_background.reset();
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
    // Clears only the flag; the pixel block stays allocated.
    if (g_graph.cursor_saved > 0) g_graph.cursor_saved = 0;
}
