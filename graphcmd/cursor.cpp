/*
 * Moves the graph cursor along the curve, keeps the test tone on the point it stands on, and draws
 * the fast-cursor label. A move raises redraw_flag, works out the new point, wraps it within the
 * range for the selected curve, stores it in the shared view state and then retunes the tone from
 * there. A move draws no curves: run_graph_command sees the flag and does that afterwards.
 * Dropping a line mark is different and draws at once.
 */
#include <algorithm>

#include "curves/curves_state.h"
#include "curves/units.h"
#include "graph/colours.h"
#include "graphcmd/commands.h"
#include "graphcmd/common.h"
#include "graphcmd/links.h"

using namespace graphcmd;

namespace {

struct PointRange {
    bool on;
    int first, last;
};

// The point window of the phase, Bl or R-23 test whose curve is selected in
// its channel's panel; else the whole curve.
PointRange cursor_range(const LoadedType& loaded, int step) {
    const auto& gv = g_graph.view;
    const int s = system_index(gv.system), k = step_index(step);
    const int g = gv.selected_group, code = gv.selected_curve;
    const auto& su = loaded.setup;
    const int last_point = point_count(loaded) - 1;
    // The setup's limits are forced onto the curve and into order. With 200 points a window of
    // 150..400 becomes 150..199, and one of 80..60 becomes the single point 80.
    auto range = [&](int first, int last) {
        first = std::clamp(first, 0, last_point);
        last = std::clamp(last, first, last_point);
        return PointRange{true, first, last};
    };
    if (su.P_ON[k][s] == 1 && su.P_CH[k][s] == g && code >= 43 && code <= 50)
        return range(su.P_STARTPT[k][s], su.P_ENDPT[k][s]);
    if (su.B_ON[k][s] == 1 && su.B_CH[k][s] == g && code >= 61 && code <= 68)
        return range(su.B_STARTPT[k][s], su.B_ENDPT[k][s]);
    if (su.R23_ON[k][s] == 1 && su.R23_CH[k][s] == g && code >= 73 && code <= 80)
        return range(su.R23_START[k][s], su.R23_END[k][s]);
    return {false, 0, last_point};
}

void start_move() {
    g_curves.point_edit.move_step = 0;
    g_graph.view.redraw_flag = 1;
}

}  // namespace

// Reads the cursor point from the view state, so a move has to store it before calling. Does
// nothing unless the tone is on.
void retune_test_tone(LoadedType& loaded, int chain_step) {
    const auto& gv = g_graph.view;
    if (gv.tone_on != 1) return;
    const int s = system_index(gv.system), k = step_index(chain_step);
    g_graphcmd_links.set_tone_to_point(loaded, gv.cursor_point, s);
    if (loaded.has_out_comp_curve[k][s] == 1)
        g_graphcmd_links.convert_level_offset(loaded, gv.cursor_point, s);
    else
        g_graphcmd_links.set_output_level_all(played_output_level(loaded.setup.OUT_LEVEL2[s]), 0,
                                              s);
}

void move_cursor_right(LoadedType& loaded, int chain_step) {
    auto& gv = g_graph.view;
    start_move();
    int p = gv.cursor_point + (gv.fast_cursor == 1 ? 10 : 1);
    const PointRange r = cursor_range(loaded, chain_step);
    // A step past the end goes to the start and drops the remainder: in a window of 40..60 a fast
    // step from 55 gives 65, hence 40. A cursor left of the window steps on from where it is.
    if (r.on) {
        if (p > r.last) p = r.first;
    } else if (p >= point_count(loaded)) {
        p = 0;
    }
    gv.cursor_point = static_cast<std::int16_t>(p);
    retune_test_tone(loaded, chain_step);
}

void move_cursor_left(LoadedType& loaded, int chain_step) {
    auto& gv = g_graph.view;
    start_move();
    int p = gv.cursor_point - (gv.fast_cursor == 1 ? 10 : 1);
    const PointRange r = cursor_range(loaded, chain_step);
    if (r.on) {
        if (p < r.first) p = r.last;
        // Catches a cursor that stood right of the window, for instance after another curve was
        // selected.
        if (p > r.last) p = r.last;
    } else if (p < 0) {
        p = point_count(loaded) - 1;
    }
    gv.cursor_point = static_cast<std::int16_t>(p);
    retune_test_tone(loaded, chain_step);
}

void toggle_fast_cursor(graph::Canvas& dc) {
    auto& gv = g_graph.view;
    gv.fast_cursor = static_cast<std::int16_t>(1 - gv.fast_cursor);
    draw_fast_cursor_label(dc);
}

void draw_fast_cursor_label(graph::Canvas& dc) {
    const bool on = g_graph.view.fast_cursor == 1;
    const graph::Rgb white{255, 255, 255};
    // The text colour is saved before either branch changes it, and each branch saves the
    // background. Off is drawn white on white, which wipes the label out.
    const graph::Rgb text = dc.set_text_colour(white);
    graph::Rgb bk;
    if (g_settings.print_scheme == 1) {
        bk = dc.set_bk_colour(white);
        dc.set_text_colour(on ? graph::g_background_colour : white);
    } else {
        bk = dc.set_bk_colour(on ? graph::Rgb{63, 63, 63} : white);
    }
    const int w = g_graph.char_width;
    dc.text_out(11 * w + static_cast<int>(0.75 * w), 1, "Fast cursor");
    dc.set_bk_colour(bk);
    dc.set_text_colour(text);
}

void repaint_graph(const GraphCall& call) {
    auto& gv = g_graph.view;
    g_curves.point_edit.move_step = 0;
    if (gv.line_start_mark >= 0)
        drop_line_mark(call.loaded, call.dc, call.display_variant, 0, call.view_kind);
    gv.redraw_flag = 1;
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    if (count > 0) {
        // The panel under the mouse becomes active and hands its group to the selection, but a
        // selected group of 4 or more is kept.
        gv.active_panel = static_cast<std::int16_t>(std::clamp<int>(gv.mouse_panel, 0, count - 1));
        if (gv.selected_group < 4) gv.selected_group = gv.panels[gv.active_panel].group;
    }
    g_graph.delta_mode = 0;
    retune_test_tone(call.loaded, gv.result_step);
}

namespace graphcmd {

void drop_line_mark(LoadedType& loaded, graph::Canvas& dc, int display_variant, int legend,
                    int view_kind) {
    auto& gv = g_graph.view;
    // The marks are cleared before the request is built, since the request is taken from the view
    // state.
    gv.line_start_mark = -1;
    reset_cursor_marks();
    reset_line_marks();
    PlotRequest r = plot_request(display_variant, legend, 0, view_kind, 0);
    r.spectrum_view = 0;
    draw_graph_curves(loaded, dc, r);
}

}  // namespace graphcmd
