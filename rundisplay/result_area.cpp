/*
 * Puts together the result area of one unit and step. The pulse and band windows go into the
 * shared graph state first, then the panels are painted from it on the canvas. The texts are only
 * collected in `pic`, for the caller to paint over the graphs.
 */
#include "rundisplay/result_area.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "curves/curves_state.h"
#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/paint.h"
#include "rundisplay/level_drawing.h"
#include "settings/settings_state.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace rundisplay {

namespace {

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

void draw_level_readout_if_enabled(const LoadedType& loaded, graph::Canvas& dc, int s, int k) {
    s = clamp(s, 0, SYSTEM_COUNT - 1);
    k = clamp(k, 0, CHAIN_STEPS - 1);
    // Drawing can happen with no curve loaded, so the pointer is tested before the point is read.
    if (loaded.setup.FREQ_MOVE[k][s] != 1 || loaded.curves.input_data == nullptr) return;
    // The second value passed on has the fit's shift taken off and is held to 0..4095: a code of
    // 100 with a shift of 150 gives 0.
    const int v = loaded.curves.input_data[clamp(g_curves.sen_point, 0, MAX_POINTS - 1)];
    ::draw_level_readout(loaded, dc, v, clamp(v - g_curves.fit_shift, 0, 4095), k);
}

void draw_verdict_banner_area(LoadedType& loaded, graph::Canvas& dc, RunPicture& pic,
                              const RunScreenState& unit) {
    const TypeSetup& u = loaded.setup;
    const int t = clamp(unit.displayed_step, 0, CHAIN_STEPS - 1),
              s = clamp(unit.system, 0, SYSTEM_COUNT - 1);
    // The marks must be set before paint_graph_view. After a polarity failure both pulse marks get
    // -1, as the cursor marks do.
    if (unit.polarity_failed != 0) {
        g_graph.line_marks[0] = g_graph.line_marks[1] = -1;
    } else {
        g_graph.line_marks[0] = u.PULS_END[t][s];
        g_graph.line_marks[1] = u.PULS_START[t][s];
    }
    g_graph.marker_lines[0] = u.FAVE_START[t][s];
    g_graph.marker_lines[1] = u.FAVE_END[t][s];
    for (auto& m : g_graph.cursor_marks) m = -1;
    paint_graph_view(loaded, dc, 1, t);
    draw_level_readout_if_enabled(loaded, dc, s, t);

    PanelView view = panel_view_from_graph();
    // The result texts are placed as for the unzoomed view, whatever zoom and group the graph view
    // holds.
    view.zoom = 0;
    view.selected_group = 0;
    draw_band_average_result(loaded, pic, view, s, t);
    draw_ave_results(loaded, pic, view, s, t);

    const int k = g_settings.chain_on == 1 ? t : 0;
    // Both limits must be positive and the upper one truly above the lower; an equal pair draws no
    // slope.
    const bool limits =
        u.SLP_LOWER[k][s] > 0 && u.SLP_UPPER[k][s] > 0 && u.SLP_UPPER[k][s] > u.SLP_LOWER[k][s];
    // In a chain the displayed step may not have been measured yet, so its own flag is asked as
    // well.
    if (limits && (g_settings.chain_on != 1 || unit.slope_measured[k] == 1))
        draw_slope_line(pic, view.geo, unit, k);
}

void draw_result_area(LoadedType& loaded, graph::Canvas& dc, RunPicture& pic,
                      const RunScreenState& unit) {
    draw_verdict_banner_area(loaded, dc, pic, unit);
    const int s = clamp(unit.system, 0, SYSTEM_COUNT - 1);
    const int t = clamp(unit.displayed_step, 0, CHAIN_STEPS - 1);
    const char* name = g_settings.chain_on == 1 ? unit.chain_type_names[t] : loaded.type_name[s];
    // strnlen stops at NAME_SIZE, so a name that fills its field without a terminator is not read
    // past its end.
    pic.text(1, 0, "Type: " + shown_type_name({name, strnlen(name, NAME_SIZE)}), kBlack, kWhite,
             RunFont::Graph);
    if (g_settings.multi_system != 0 && unit.system_number >= 1 && unit.system_number <= 3)
        pic.text(37 * pic.grid().cu(), 0, "System " + std::to_string(unit.system_number), kBlack,
                 kWhite, RunFont::Graph);
    const PanelGeometry geo = panel_geometry_from_graph();
    draw_serial_numbers_in_area(pic, geo, unit);
    draw_compact_result_row(loaded, pic, geo, unit, 0, g_settings.chain_on == 1 ? t : -1);
}

}  // namespace rundisplay
