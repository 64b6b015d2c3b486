// The one routine behind every graph window's commands, and the closing
// redraw each command ends with.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "curves/curves_state.h"
#include "curves/limits.h"
#include "curves/units.h"
#include "graph/cursor.h"
#include "graph/grid.h"
#include "graph/layout.h"
#include "graph/links.h"
#include "graphcmd/commands.h"
#include "graphcmd/common.h"
#include "graphcmd/links.h"
#include "settings/sw_config.h"

using namespace graphcmd;

namespace {

auto& gv = g_graph.view;

// Which kinds take a code; the closing redraw follows in every kind.
bool code_in_kind(int code, int kind) {
    // Goes by the order of the codes: whatever is numbered up to kZoomOut passes in every kind, so
    // a new code placed below it would too.
    if (code <= kZoomOut || code == kRepaint || code == kMarkChanged || code == kMarkSet)
        return true;
    if (code == kStatisticsCurves || code == kTestTone)
        return kind == kEditView || kind == kRunCursorView;
    if (code == kCalibrate) return kind == kRunCursorView;
    return kind == kEditView;  // limit edits and sub-mode openers
}

void draw_level_results(const LoadedType& loaded, graph::Canvas& dc, int zoomed, int group,
                        int step) {
    const int s = system_index(gv.system);
    g_graphcmd_links.draw_band_average_result(loaded, dc, s, zoomed, group, step);
    g_graphcmd_links.draw_ave_results(loaded, dc, s, zoomed, group, step);
}

// single_panel holds the group plus one because 0 stands for all panels shown; group 2 gives 3.
// The panel is not drawn here: submode_opened holds the curves back in the closing redraw, and
// GraphCommandView invalidates the whole view after this code.
void zoom_in(int view_kind) {
    gv.redraw_flag = 1;
    gv.single_panel = static_cast<std::int16_t>(gv.selected_group + 1);
    gv.view_kind = 0;
    if (view_kind == kNewLimitsView) {
        gv.view_kind = 1;
        if (gv.selected_group >= 0 && gv.selected_group < 4)
            g_graph.include_marks[0][gv.selected_group] =
                g_graph.include_marks[1][gv.selected_group] = -1;
    }
    gv.submode_opened = 1;
}

void zoom_out(const GraphCall& call) {
    gv.redraw_flag = 1;
    gv.single_panel = 0;
    reset_cursor_marks();
    if (call.view_kind == kEditView || (call.view_kind == kRunCursorView && unit_polarity_failed()))
        reset_line_marks();
    discard_cursor_background();
    // The results are drawn as unzoomed and for step 0, whatever step the call carries.
    if (call.view_kind == kEditView || call.view_kind == kRunCursorView)
        draw_level_results(call.loaded, call.dc, 0, gv.selected_group, 0);
    gv.submode_opened = 1;
}

void statistics_curves(const GraphCall& call) {
    const int s = system_index(gv.system), k = step_index(call.chain_step);
    // With none of these curves present the command ends before it touches any state, so the
    // overlay switch stays as it was. The master curve is looked up under step 0 whatever the
    // chain step.
    if (call.loaded.has_comp_curve[k][s] != 1 && call.loaded.has_master_comp[k][s] != 1 &&
        call.loaded.has_master_curve[0][s] != 1 && call.loaded.has_best_fit != 1)
        return;
    g_curves.point_edit.move_step = 0;
    gv.redraw_flag = 1;
    gv.show_overlays =
        static_cast<std::int16_t>(gv.show_overlays + 1 > 1 ? 0 : gv.show_overlays + 1);
    gv.view_kind = 0;
    // redraw_kind 8 has to be in place before the request is built from the view state; it goes
    // back to 0 after the drawing. With the overlays off, a selection of curve 12, 13 or 19 falls
    // back to curve 1.
    if (gv.show_overlays == 0) {
        gv.redraw_kind = 8;
        if (gv.selected_curve == 12 || gv.selected_curve == 13 || gv.selected_curve == 19)
            gv.selected_curve = 1;
    }
    const std::int16_t group = gv.selected_group;
    // The drawing runs with group 0 selected. The real selection is put back right after, or the
    // next command would work on group 0.
    gv.selected_group = 0;
    PlotRequest r = plot_request(call.display_variant, 0, call.spectrum, call.view_kind, 0);
    draw_graph_curves(call.loaded, call.dc, r);
    gv.selected_group = group;
    gv.redraw_kind = 0;
    gv.view_kind = 3;
    gv.submode_opened = 1;
}

// Follows tone_on without changing it, so it has to be set before the command is sent. Switching
// on sets tone and level before the run starts; switching off stops the run before the level goes
// to -1.
void test_tone(const LoadedType& loaded, int chain_step) {
    const int s = system_index(gv.system), k = step_index(chain_step);
    GraphCmdLinks& l = g_graphcmd_links;
    g_curves.point_edit.move_step = 0;
    gv.redraw_flag = 1;
    if (gv.tone_on == 1) {
        l.set_tone_to_point(loaded, gv.cursor_point, s);
        if (loaded.has_out_comp_curve[k][s] == 1)
            l.convert_level_offset(loaded, gv.cursor_point, s);
        else
            l.set_output_level_all(played_output_level(loaded.setup.OUT_LEVEL2[s]), 0, s);
        l.start_continuous_run();
    } else {
        l.stop_run();
        l.set_output_level_all(-1, 0, s);
    }
    gv.submode_opened = 1;
}

// Ends a command that raised redraw_flag. One that also set submode_opened has drawn for itself or
// leaves the drawing to the view, so for it the curves are passed over and just the legend, prompt
// and readout follow.
void closing_redraw(const GraphCall& call) {
    const int s = system_index(gv.system);
    if (gv.submode_opened != 1) {
        if (call.view_kind == kEditView ||
            (call.view_kind == kRunCursorView && unit_polarity_failed()))
            reset_line_marks();
        reset_cursor_marks();
        PlotRequest r = plot_request(call.display_variant, call.legend, call.spectrum,
                                     call.view_kind, call.chain_step);
        // Compares the scale the panel was laid out with and the scale worked out now. If they
        // differ, say 5 against 10, or the panel is not found, the panels are laid out anew. If
        // they match with all panels shown, the layout is called with -1 instead; if they match
        // while zoomed, the layout is left alone.
        if (call.rescale == 1) {
            double stored = 0, now = 0;
            const bool known = stored_grid_scale(call.loaded, gv.selected_group, call.view_kind,
                                                 call.chain_step, stored, now);
            r.grid_mode = 0;
            r.redraw_kind = 0;
            r.line_start_mark = -1;
            r.part_mark_mode = 0;
            r.spectrum_view = 0;
            if (!known || stored != now) {
                layout_graph_panels(call.loaded, call.dc, gv.single_panel, 0, 0, 0,
                                    gv.selected_group, gv.selected_curve, call.view_kind,
                                    call.chain_step);
                r.view_kind = 0;
            } else if (gv.single_panel == 0) {
                layout_graph_panels(call.loaded, call.dc, -1, 0, 0, 0, gv.selected_group,
                                    gv.selected_curve, call.view_kind, call.chain_step);
            }
        }
        draw_graph_curves(call.loaded, call.dc, r);
        gv.redraw_kind = 0;
        if (call.view_kind == kEditView || call.view_kind == kRunCursorView)
            draw_level_results(call.loaded, call.dc, gv.single_panel, gv.selected_group,
                               call.chain_step);
    }
    draw_curve_legend(call.loaded, call.dc, gv.selected_curve, gv.selected_group, s,
                      call.chain_step);
    if (gv.replace_mode == 1) draw_replace_prompt(call.dc, call.view_kind);
    if (call.view_kind == kRunCursorView && call.loaded.setup.FREQ_MOVE[0][s] == 1 &&
        call.loaded.curves.input_data != nullptr) {
        const int v = call.loaded.curves.input_data[std::clamp<int>(g_curves.sen_point, 0, 499)];
        // The shifted reading is held to 0..4095: a value of 4000 with a shift of -200 gives 4200
        // and is passed on as 4095.
        const int c = std::clamp(v - g_curves.fit_shift, 0, 4095);
        draw_level_readout(call.loaded, call.dc, v, c, call.chain_step);
    }
}

}  // namespace

void run_graph_command(LoadedType& loaded, graph::Canvas& dc, ui::Window* parent, int view_kind,
                       int code, int display_variant, int legend, int spectrum, int rescale,
                       int chain_step) {
    run_graph_command(GraphCall{loaded, dc, parent, view_kind, display_variant, legend, spectrum,
                                rescale, step_index(chain_step)},
                      code);
}

// Runs one command: the per-command state is reset, the handler for the code runs, then the
// closing redraw if redraw_flag is 1. Handlers report through the view state, redraw_flag asking
// for that redraw and submode_opened keeping the curves out of it. The latter is cleared on entry,
// or an earlier zoom would still hold the curves back.
void run_graph_command(const GraphCall& call, int code) {
    gv.system = get_active_system_slot();
    gv.grid_mode = 0;
    gv.submode_opened = 0;
    graph::Canvas& dc = call.dc;
    // The old colours are kept and put back at the end, so a return added in between would leave
    // the canvas changed.
    const graph::Rgb bk = dc.set_bk_colour({127, 127, 127});
    const graph::Rgb text = dc.set_text_colour({255, 255, 255});
    dc.select_graph_font();

    // A change of curve or a points up/down command in the edit view starts without point marks,
    // so they are cleared before the handler runs.
    if (call.view_kind == kEditView &&
        (code == kNextCurve || code == kPreviousCurve || code == kPointsUp || code == kPointsDown))
        std::fill_n(g_curves.point_edit.point_marks, point_count(call.loaded), std::int16_t{0});

    // A code the kind does not take skips its handler, but a redraw_flag that is already 1 still
    // brings the closing redraw.
    if (code_in_kind(code, call.view_kind)) {
        switch (code) {
            case kFastMode:
                toggle_fast_cursor(dc);
                break;
            case kCursorLeft:
                move_cursor_left(call.loaded, call.chain_step);
                break;
            case kCursorRight:
                move_cursor_right(call.loaded, call.chain_step);
                break;
            case kNextCurve:
                display_next_curve(call);
                break;
            case kPreviousCurve:
                display_previous_curve(call);
                break;
            case kNextPanel:
                // While one panel is zoomed there is no other to step to, so the command has no
                // effect.
                if (gv.single_panel == 0) display_next_graph(call);
                break;
            case kZoomIn:
                zoom_in(call.view_kind);
                break;
            case kZoomOut:
                zoom_out(call);
                break;
            case kStatisticsCurves:
                statistics_curves(call);
                break;
            case kTestTone:
                test_tone(call.loaded, call.chain_step);
                break;
            case kCalibrate:
                calibrate_compensation(call);
                break;
            case kRepaint:
                repaint_graph(call);
                break;
            case kMarkChanged:
            case kMarkSet:
                gv.redraw_flag = 1;
                break;
            default:
                run_limit_edit(call, code);
                break;
        }
    }
    if (gv.redraw_flag == 1) closing_redraw(call);

    dc.restore_font();
    dc.set_text_colour(text);
    dc.set_bk_colour(bk);
}

// The same array is indexed in two ways: by group while one panel is zoomed, by panel position
// otherwise. Group 2 shown in panel 0 is read at [2] when zoomed and at [0] when not. False means
// the group is out of range or in no panel; stored and now are then left untouched.
bool stored_grid_scale(const LoadedType& loaded, int group, int view_kind, int step, double& stored,
                       double& now) {
    const int s = system_index(gv.system);
    if (gv.single_panel > 0) {
        if (group < 0 || group >= 4) return false;
        stored = gv.panel_divisions[group];
        now = get_group_grid_scale(loaded, group, s, gv.selected_curve, view_kind, step);
        return true;
    }
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    for (int i = 0; i < count; ++i) {
        if (gv.panels[i].group != group) continue;
        stored = gv.panel_divisions[i];
        now = get_panel_grid_scale(loaded, i, s, gv.selected_curve, view_kind, step);
        return true;
    }
    return false;
}

// --- The new-limits window's status line

const char* replace_prompt_text(int code, char* buffer, int size) {
    struct Row {
        int first;
        const char* texts[5];  // minimum, average, maximum, +n, -n
    };
    static const Row kRows[] = {
        {9,
         {"Replace lower limit with curve", "Replace upper & lower limit with curve",
          "Replace upper limit with curve", nullptr, nullptr}},
        {14,
         {"Replace upper limit with +5STD", "Replace lower limit with -5STD", nullptr, nullptr,
          nullptr}},
        {24,
         {"Replace 2-lower with curve", "Replace 2-upper & 2-lower with curve",
          "Replace 2-upper with curve", "Replace 2-upper with +5STD",
          "Replace 2-lower with -5STD"}},
        {29,
         {"Replace 3-lower with curve", "Replace 3-upper & 3-lower with curve",
          "Replace 3-upper with curve", "Replace 3-upper with +5STD",
          "Replace 3-lower with -5STD"}},
        {38,
         {"Replace 2-lower limit with curve", "Replace 2-upper & 2-lower with curve",
          "Replace 2-upper limit with curve", "Replace 2-upper limit with +5STD",
          "Replace 2-lower limit with -5STD"}},
    };
    std::string text;
    // A row covers five codes from its first: code 25 falls in the row of 24 at index 1, "Replace
    // 2-upper & 2-lower with curve". Codes 12 and 13 meet a null text and leave the prompt empty.
    for (const Row& row : kRows)
        if (code >= row.first && code < row.first + 5 && row.texts[code - row.first])
            text = row.texts[code - row.first];
    struct Test {
        int first;
        const char* name;
    };
    static const Test kTests[] = {{46, "Phase"}, {54, "Thd"}, {64, "Bl"}, {76, "R-23"}};
    // Code 66 is 64 + 2, so it gives "Replace Bl upper limit with curve".
    for (const Test& t : kTests) {
        if (code < t.first || code >= t.first + 5) continue;
        static const char* const kForms[5] = {
            "Replace %s lower limit with curve", "Replace %s upper & lower with curve",
            "Replace %s upper limit with curve", "Replace %s upper limit with +5STD",
            "Replace %s lower limit with -5STD"};
        char line[64];
        std::snprintf(line, sizeof line, kForms[code - t.first], t.name);
        text = line;
    }
    // Every '5' in the text becomes the sigma multiple, so with a multiple of 3 code 14 ends in
    // "+3STD". This holds for one digit, 0 to 9, and a new text or test name must not contain
    // another 5.
    const char digit = static_cast<char>('0' + stat_sigma_multiple());
    for (char& ch : text)
        if (ch == '5') ch = digit;
    // Cut to the caller's buffer if too long, and empty for a code with no text.
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
    return buffer;
}

void draw_replace_prompt(graph::Canvas& dc, int view_kind) {
    const int y = gv.area_bottom2 + 20;
    const graph::Rgb white{255, 255, 255};
    const graph::Rgb bk = dc.set_bk_colour(white);
    const graph::Rgb text = dc.set_text_colour(white);
    // White blanks wipe the old prompt before the new one goes on. There are 39 of them, one more
    // than the longest text, so a longer text needs more.
    dc.text_out(32, y, std::string(39, ' '));
    dc.set_bk_colour({63, 63, 63});
    dc.select_graph_font();
    char line[64];
    replace_prompt_text(gv.selected_curve, line, sizeof line);
    if (line[0] != '\0') dc.text_out(32, y, line);
    dc.restore_font();
    dc.set_text_colour(text);
    dc.set_bk_colour(bk);
    (void)view_kind;
}
