/*
 * Widens the limit curves of the family selected in the graph. The selected group and curve code
 * pick the family, which must be shown and, for the derived curves, switched on in the setup; its
 * blocks are then changed in place. Running it again widens the limits by another point.
 */
#include "setupeditor/jitter.h"

#include <algorithm>
#include <vector>

#include "graph/graph_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// The display flags mean hidden when 1.
bool shown(int flag) {
    return flag != 1;
}

bool selected(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A negative lower offset stands for a family without a lower limit.
void jitter_pair(LoadedType& loaded, int upper, int lower, int n) {
    jitter_upper_block(loaded.curves.upper_limit_x + upper, n);
    if (lower >= 0) jitter_lower_block(loaded.curves.lower_limit_x + lower, n);
}

}  // namespace

// The first pass takes in the right neighbour, the second the left: 1, 5, 2, 0 becomes 5, 5, 2, 0
// and then 5, 5, 5, 2.
void jitter_upper_block(std::int16_t* u, int n) {
    if (n < 2) return;
    std::vector<std::int16_t> w(u, u + n);
    for (int i = 1; i < n; ++i)
        if (u[i] > u[i - 1]) w[i - 1] = u[i];
    std::copy(w.begin(), w.end(), u);
    w.assign(u, u + n);
    for (int i = n - 2; i >= 0; --i)
        if (u[i] > u[i + 1]) w[i + 1] = u[i];
    std::copy(w.begin(), w.end(), u);
}

void jitter_lower_block(std::int16_t* l, int n) {
    if (n < 2) return;
    // Results go to a copy because the forward pass, done in place, would carry a small value on
    // to the end of the block. 4, 1, 3, 6 becomes 4, 1, 1, 3 and then 1, 1, 1, 3.
    std::vector<std::int16_t> w(l, l + n);
    for (int i = 1; i < n; ++i)
        if (l[i - 1] < l[i]) w[i] = l[i - 1];
    std::copy(w.begin(), w.end(), l);
    w.assign(l, l + n);
    for (int i = n - 2; i >= 0; --i)
        if (l[i + 1] < l[i]) w[i] = l[i + 1];
    std::copy(w.begin(), w.end(), l);
}

void jitter_limit_curves(LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    const int g = g_graph.view.selected_group;
    const int c = g_graph.view.selected_curve;
    // Keeps a stored point count from running past the block.
    const int n = std::clamp<int>(t.POINT[0], 0, MAX_POINTS);
    const DisplaySelect& ds = g_graph.display_select;
    const int channel_hidden[4] = {ds.ch_a, ds.ch_b, ds.ch_c, ds.ch_d};

    if (g >= 0 && g <= 3 && shown(channel_hidden[g])) {
        // Channel blocks lie 500 values apart, so group 2 starts at 1000.
        if (selected(c, {1, 2, 3})) jitter_pair(loaded, g * 500, g * 500, n);
        if (selected(c, {20, 21})) jitter_pair(loaded, 6000, 6000, n);
        if (selected(c, {22, 23})) jitter_pair(loaded, 6500, 6500, n);
    }
    if (shown(ds.c2) && (g == 4 || (g == 2 && t.filter_type[0][2] > 0)) &&
        selected(c, {35, 36, 37}))
        jitter_pair(loaded, 9000, 9000, n);
    if (t.P_ON[0][0] == 1 && shown(ds.phase) &&
        (g == 5 || (g == t.P_CH[0][0] && g_graph.phase_own_panel == 0)) &&
        selected(c, {43, 44, 45}))
        jitter_pair(loaded, 10500, 10500, n);
    if (t.T_ON[0][0] == 1 && shown(ds.thd) &&
        (g == 6 || (g == t.T_CH[0][0] && g_graph.thd_own_panel == 0)) && selected(c, {51, 52, 53}))
        jitter_pair(loaded, 12000, 12000, n);
    if (t.N_ON[0][0] == 1 && shown(ds.noise) && g_graph.noise_panel_hidden == 0 &&
        (g == 7 || g == t.N_CH[0][0]) && selected(c, {59, 60}))
        jitter_pair(loaded, 13500, -1, n);
    if (t.B_ON[0][0] == 1 && shown(ds.bl) &&
        (g == 8 || (g == t.B_CH[0][0] && g_graph.bl_own_panel == 0)) && selected(c, {61, 62, 63}))
        jitter_pair(loaded, 15000, 15000, n);
    if (t.R23_ON[0][0] == 1 && shown(ds.r23) &&
        (g == 10 || (g == t.R23_CH[0][0] && g_graph.r23_own_panel == 0)) &&
        selected(c, {73, 74, 75}))
        jitter_pair(loaded, 18000, 18000, n);
}
