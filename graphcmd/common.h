#pragma once
// Helpers the graph command workers share. Every index that comes from the
// view state or the setup is brought inside its table here.

#include <algorithm>

#include "graph/graph_state.h"
#include "graph/plotter.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace graphcmd {

inline int system_index(int s) {
    return std::clamp(s, 0, SYSTEM_COUNT - 1);
}
inline int step_index(int k) {
    return std::clamp(k, 0, CHAIN_STEPS - 1);
}
inline int group_index(int g) {
    return std::clamp(g, 0, GROUP_COUNT - 1);
}

// POINT of the system shown, 1..500.
inline int point_count(const LoadedType& loaded) {
    return std::clamp<int>(loaded.setup.POINT[system_index(g_graph.view.system)], 1, 500);
}

// A software option is on by its second character ('N'), off by 'F'.
inline bool option_on(int key) {
    const char c = g_settings.global_settings[key][1];
    return c == 'N' || c == 'n';
}
inline bool option_off(int key) {
    const char c = g_settings.global_settings[key][1];
    return c == 'F' || c == 'f';
}

// The plotter's request from the view state, with what the caller hands in.
// The best-fit view draws as the other statistics views do.
inline PlotRequest plot_request(int display_variant, int legend, int spectrum, int view_kind,
                                int chain_step) {
    PlotRequest r =
        plot_request_from_view_state(1, legend, spectrum, std::min(view_kind, 2), chain_step);
    r.channel_c_view = display_variant;
    return r;
}

// Drops a pending line mark and redraws, so the mark goes before the
// selection or the panel changes.
void drop_line_mark(LoadedType& loaded, graph::Canvas& dc, int display_variant, int legend,
                    int view_kind);

}  // namespace graphcmd
