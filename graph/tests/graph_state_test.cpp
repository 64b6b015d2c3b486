/*
 * Checks that the resets of the shared g_graph fill the marks with -1 and bring a positive
 * cursor_saved back to 0.
 */
#include <gtest/gtest.h>

#include "graph/graph_state.h"

namespace {

TEST(GraphState, MarkResets) {
    // Needs to be positive, or the discard below would have nothing to clear.
    g_graph.cursor_saved = 2;
    reset_cursor_marks();
    reset_line_marks();
    reset_marker_lines();
    reset_include_marks();
    discard_cursor_background();
    for (std::int16_t m : g_graph.cursor_marks) EXPECT_EQ(m, -1);
    for (std::int16_t m : g_graph.line_marks) EXPECT_EQ(m, -1);
    for (std::int16_t m : g_graph.marker_lines) EXPECT_EQ(m, -1);
    for (auto& marks : g_graph.include_marks)
        for (std::int16_t m : marks) EXPECT_EQ(m, -1);
    EXPECT_EQ(g_graph.cursor_saved, 0);
    // A negative count is not a saved background.
    g_graph.cursor_saved = -1;
    discard_cursor_background();
    EXPECT_EQ(g_graph.cursor_saved, -1);
}

}  // namespace
