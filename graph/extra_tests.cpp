/*
 * Describes each extra test by one table row and answers from it whether the test is on, is drawn
 * over a given channel, or owns a curve code. The rows hold member pointers into the type setup
 * and addresses of switches in g_graph, so each query reads the current settings.
 */
#include "graph/extra_tests.h"

#include "graph/graph_state.h"
#include "typedb/typedb_state.h"

const ExtraTest* extra_tests() {
    static const ExtraTest tests[EXTRA_TEST_COUNT] = {
        {GROUP_PHASE, &TypeSetup::P_ON, &TypeSetup::P_CH, &g_graph.phase_own_panel, 43, 45, 50},
        {GROUP_THD, &TypeSetup::T_ON, &TypeSetup::T_CH, &g_graph.thd_own_panel, 51, 53, 58},
        {GROUP_NOISE, &TypeSetup::N_ON, &TypeSetup::N_CH, &g_graph.noise_panel_hidden, 59, 60, 0},
        {GROUP_BL, &TypeSetup::B_ON, &TypeSetup::B_CH, &g_graph.bl_own_panel, 61, 63, 68},
        {GROUP_HI2, &TypeSetup::H_ON, &TypeSetup::H_CH, &g_graph.hi2_own_panel, 69, 72, 0},
        {GROUP_R23, &TypeSetup::R23_ON, &TypeSetup::R23_CH, &g_graph.r23_own_panel, 73, 75, 80},
    };
    return tests;
}

// Rows must stay in group order, since the group indexes them; a group outside the range gets the
// nearest row.
const ExtraTest& extra_test_of_group(int group) {
    int i = group - GROUP_PHASE;
    return extra_tests()[i < 0 ? 0 : i >= EXTRA_TEST_COUNT ? EXTRA_TEST_COUNT - 1 : i];
}

bool extra_test_on(const LoadedType& loaded, const ExtraTest& t, int system, int step) {
    return (loaded.setup.*t.enable)[step][system] == 1;
}

bool extra_test_over(const LoadedType& loaded, const ExtraTest& t, int system, int step,
                     int channel) {
    return extra_test_on(loaded, t, system, step) && *t.own_panel == 0 &&
           (loaded.setup.*t.channel)[step][system] == channel;
}

bool extra_test_holds(const ExtraTest& t, int code, int window_kind) {
    // A last code of 0 marks a test without codes in that window kind.
    int last = window_kind == 2 ? t.last_statistics : t.last;
    return last != 0 && code >= t.first && code <= last;
}
