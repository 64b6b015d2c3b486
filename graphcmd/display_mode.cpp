/*
 * Turns the display flags into one mode: Current gives 1 whatever the others say, Ch C with Bl
 * gives 2, otherwise 0.
 */
#include "graphcmd/display_mode.h"

#include "graph/graph_state.h"

int display_mode_from_flags(int previous) {
    const DisplaySelect& d = g_graph.display_select;
    const int c = d.ch_c, current = d.c2, b = d.bl;
    if (c == 0 && current == 0) return 0;
    if (c == 0 && current == 1) return 1;
    if (c == 1 && current == 0 && b == 1) return 2;
    if (c == 1 && current == 0 && b == 0) return 0;
    if (c == 1 && current == 1) return 1;
    // Reached when a flag that counts is neither 0 nor 1.
    return previous;
}
