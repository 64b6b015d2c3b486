// Point, part and whole-curve edits of the limit curves and the openers of
// the edit sub-modes (Edit Mode graph window).

#include <algorithm>

#include "app/state_resets.h"
#include "curves/curves_state.h"
#include "curves/edit.h"
#include "graphcmd/commands.h"
#include "graphcmd/common.h"
#include "graphcmd/links.h"

using namespace graphcmd;

GraphcmdState g_graphcmd;
// Registration happens while statics are initialised, so no function here has to ask for it; the
// constant itself is never read.
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(5, "graphcmd", [] { g_graphcmd.reset(); });

namespace {

// A reference, not a copy: writes through gv change the shared view state that the drawing code
// and the other graph commands work with.
auto& gv = g_graph.view;

int sys() {
    return system_index(gv.system);
}

// The edited limits keep the data smoothing they were edited with.
void note_edit(LoadedType& loaded, int k) {
    // The kept smoothing and the edited flag are held per group, while the setup is held per
    // system and group. The flag is only raised here, so a later edit on unsmoothed limits leaves
    // it set; reset_smoothing clears it.
    k = group_index(k);
    g_graphcmd.edit_smoothing[k] = loaded.setup.smooth_d[0][sys()][k];
    if (g_curves.limits_smoothed[sys()][k] == 1) g_graphcmd.limits_edited_smoothed[k] = 1;
}

// Limits set anew: no smoothing counts for them any more.
void reset_smoothing(LoadedType& loaded, int k) {
    // The setup's limit smoothing, the smoothed mark, the group's smoothing and the edited flag go
    // to zero together, so that none of them still claims smoothing for limits that were just
    // replaced. The data smoothing in use is noted as in note_edit.
    k = group_index(k);
    const int s = sys();
    g_graphcmd.edit_smoothing[k] = loaded.setup.smooth_d[0][s][k];
    g_graphcmd.limits_edited_smoothed[k] = 0;
    g_curves.limits_smoothed[s][k] = 0;
    loaded.setup.smooth_r[0][s][k] = 0;
    g_curves.group_smoothing[k] = 0;
}

// Draws one changed limit of the selected group over the panels.
void draw_changed(LoadedType& loaded, graph::Canvas& dc, int code) {
    PlotRequest r = plot_request(0, 0, 0, 0, 0);
    r.selected_curve = code;
    r.redraw_kind = 2;
    draw_graph_curves(loaded, dc, r);
}

// Leaves `code` as the selected curve. A caller that still needs the earlier selection must read
// it before the first call, as low_limit_off does with `original`.
void shift_and_draw(LoadedType& loaded, graph::Canvas& dc, int code, bool down) {
    gv.selected_curve = static_cast<std::int16_t>(code);
    if (down)
        shift_curve_down(loaded, code, gv.selected_group, 4096);
    else
        shift_curve_up(loaded, code, gv.selected_group, 4096);
    draw_changed(loaded, dc, code);
}

// Applies one edit to the selected limit at the cursor and then leaves a redraw request in the
// view state instead of drawing. `kind` tells the redraw what moved, and `shift` becomes the delta
// mode, which is 1 when a whole curve or a marked part moved up or down.
void point_edit(LoadedType& loaded, int code) {
    // The fast cursor multiplies both sizes by ten: 80 instead of 8 for vertical steps, 10 points
    // instead of 1 for horizontal ones.
    const int step = gv.fast_cursor == 1 ? 80 : 8;
    const int count = gv.fast_cursor == 1 ? 10 : 1;
    const int c = gv.selected_curve, g = gv.selected_group, p = gv.cursor_point;
    const int last = point_count(loaded) - 1;
    // Smoothing is filed under the group that owns the curve, not the panel it is shown in: code
    // 44 goes under group 5 wherever it is drawn.
    note_edit(loaded, edited_family(c, g));
    gv.redraw_flag = 1;
    gv.view_kind = 1;
    auto& offset = g_curves.point_edit.move_step;
    int kind = 1;
    int shift = 0;
    switch (code) {
        case kPointsUp:
            edit_points_up(loaded, c, g, p, step);
            // The offset adds up over successive vertical steps: three slow steps up and one down
            // give 8 + 8 + 8 - 8 = 16. Moving sideways sets it back to 0, as a new run of steps
            // begins there.
            offset = static_cast<std::int16_t>(offset + step);
            kind = 3;
            break;
        case kPointsDown:
            edit_points_down(loaded, c, g, p, step);
            offset = static_cast<std::int16_t>(offset - step);
            kind = 3;
            break;
        case kPointsLeft:
            // The edit returns the point it ended on, and the cursor follows, so the next key
            // press continues from there.
            gv.cursor_point = static_cast<std::int16_t>(edit_points_left(loaded, c, g, p, count));
            offset = 0;
            // Redraw kinds 4 to 7 carry direction and size: 5 and 7 are one and ten points left, 4
            // and 6 one and ten points right.
            kind = count == 10 ? 7 : 5;
            break;
        case kPointsRight:
            gv.cursor_point = static_cast<std::int16_t>(edit_points_right(loaded, c, g, p, count));
            offset = 0;
            kind = count == 10 ? 6 : 4;
            break;
        case kMoveUp:
        case kMoveDown:
            if (code == kMoveUp)
                shift_curve_up(loaded, c, g, step);
            else
                shift_curve_down(loaded, c, g, step);
            offset = 0;
            shift = 1;
            break;
        case kPartLeft:
            move_part_left(loaded, c, g, p, count);
            // The cursor travels with the moved part but stays on the curve: from point 4 a fast
            // move left gives max(0, 4 - 10) = 0. The move to the right is held at the last point
            // in the same way.
            gv.cursor_point = static_cast<std::int16_t>(std::max(0, p - count));
            // The line start is a point index, and the points under it have just moved, so the
            // pending line is given up.
            gv.line_start_mark = -1;
            kind = count == 10 ? 7 : 5;
            break;
        case kPartRight:
            move_part_right(loaded, c, g, p, count);
            gv.cursor_point = static_cast<std::int16_t>(std::min(last, p + count));
            gv.line_start_mark = -1;
            kind = count == 10 ? 6 : 4;
            break;
        case kMarkedPartUp:
        case kMarkedPartDown:
            // The part lies between the cursor point and the point marked earlier; both ends are
            // passed, and the cursor does not move.
            if (code == kMarkedPartUp)
                move_marked_part_up(loaded, c, g, step, p, gv.part_mark_point);
            else
                move_marked_part_down(loaded, c, g, step, p, gv.part_mark_point);
            offset = 0;
            shift = 1;
            break;
    }
    gv.redraw_kind = static_cast<std::int16_t>(kind);
    g_graph.delta_mode = static_cast<std::int16_t>(shift);
}

// One command serves both ends of a straight line. The first call stores the cursor point and its
// limit value; the second draws the limit as a line from there to the present cursor point and
// clears the mark. A negative mark means that no line has been started.
void set_line_mark(LoadedType& loaded) {
    g_curves.point_edit.move_step = 0;
    gv.redraw_flag = 1;
    gv.view_kind = 1;
    gv.redraw_kind = 3;
    g_graph.delta_mode = 0;
    if (gv.line_start_mark < 0) {
        gv.line_start_mark = gv.cursor_point;
        // The value is stored with the index, so the line still starts at the height read here
        // even if the point is edited before the second call.
        gv.line_start_value =
            get_limit_point(loaded, gv.selected_group, gv.selected_curve, gv.cursor_point);
        return;
    }
    gv.redraw_kind = 1;
    interpolate_limit_line(loaded, gv.selected_group, gv.selected_curve, gv.cursor_point,
                           gv.line_start_mark, gv.line_start_value);
    gv.line_start_mark = -1;
    gv.line_start_value = -1;
}

// Centres the two channel limits, codes 1 and 2, of the selected group and draws each at once. The
// smoothing that is reset belongs to the curve selected on entry, so that step comes before the
// loop changes the selection.
void center_limits(LoadedType& loaded, graph::Canvas& dc) {
    gv.redraw_flag = 1;
    gv.line_start_mark = -1;
    reset_smoothing(loaded, edited_family(gv.selected_curve, gv.selected_group));
    gv.view_kind = 0;
    // The loop selects each limit while it is drawn; the user's own selection is put back
    // afterwards.
    const std::int16_t kept = gv.selected_curve;
    for (int kind = 1; kind <= 2; ++kind) {
        gv.selected_curve = static_cast<std::int16_t>(kind);
        center_limit_curve(loaded, gv.selected_group, kind);
        draw_changed(loaded, dc, kind);
    }
    gv.selected_curve = kept;
    gv.redraw_kind = 1;
    g_graph.delta_mode = 0;
}

// The upper-limit code of the test family whose curves `code` is, when that
// test is shown in panel `g`; 1 (the channel) otherwise.
int reset_family(const LoadedType& loaded, int code, int g) {
    // Codes of a family count only in the panel that shows its test: 44 gives 43 when P_CH equals
    // g, and 1 in another panel. The pair 59 and 60 gives 60, because its upper limit is the
    // higher code.
    const int s = sys();
    const auto& su = loaded.setup;
    if (g == 2 && code >= 35 && code <= 37) return 35;
    if (g == su.P_CH[0][s] && code >= 43 && code <= 45) return 43;
    if (g == su.T_CH[0][s] && code >= 51 && code <= 53) return 51;
    if (g == su.N_CH[0][s] && code >= 59 && code <= 60) return 60;
    if (g == su.B_CH[0][s] && code >= 61 && code <= 63) return 61;
    if (g == su.R23_CH[0][s] && code >= 73 && code <= 75) return 73;
    return 1;
}

// Gives the smoothing group for an upper-limit code from reset_family. Code 1 falls to the default
// and keeps the panel's own group. The numbers must agree with edited_family, since both index the
// same smoothing records.
int group_of_family(int upper, int g) {
    switch (upper) {
        case 35:
            return 4;
        case 43:
            return 5;
        case 51:
            return 6;
        case 60:
            return 7;
        case 61:
            return 8;
        case 73:
            return 10;
        default:
            return g;
    }
}

// Shifts the limits of the selected family by 4096, the upper one with the down shift and the
// lower one with the up shift, drawing each as it goes. Family and smoothing group are worked out
// first because shift_and_draw overwrites the selected curve they depend on.
void reset_channel_limit(LoadedType& loaded, graph::Canvas& dc) {
    g_curves.point_edit.move_step = 0;
    gv.redraw_flag = 1;
    gv.line_start_mark = -1;
    const int g = gv.selected_group;
    const int family = reset_family(loaded, gv.selected_curve, g);
    reset_smoothing(loaded, group_of_family(family, g));
    gv.view_kind = 0;
    // The extra limits exist for group 0 alone: codes 20 and 22 are treated like the upper limit,
    // 21 and 23 like the lower.
    if (loaded.extra_limits_on[0][sys()] == 1 && g == 0) {
        shift_and_draw(loaded, dc, 20, true);
        shift_and_draw(loaded, dc, 21, false);
        shift_and_draw(loaded, dc, 22, true);
        shift_and_draw(loaded, dc, 23, false);
    }
    shift_and_draw(loaded, dc, family, true);
    // Family 60 has no lower limit, and 60 + 1 would hit 61, the upper limit of another family.
    if (family != 60) shift_and_draw(loaded, dc, family + 1, false);
    gv.redraw_kind = 1;
    g_graph.delta_mode = 0;
}

void low_limit_off(LoadedType& loaded, graph::Canvas& dc, int chain_step) {
    g_curves.point_edit.move_step = 0;
    gv.redraw_flag = 1;
    gv.line_start_mark = -1;
    // The selection is copied now because shift_and_draw replaces it, and the test for the extra
    // limits below needs the curve the user had chosen.
    const int s = sys(), g = gv.selected_group, original = gv.selected_curve;
    const auto& su = loaded.setup;
    // The channel's lower limit is the fallback. A selected 53 in the panel named by T_CH gives 52
    // instead, so the limit that is moved belongs to the family the user is on.
    int lower = 2;
    if (g == 2) {
        if (original >= 35 && original <= 37) lower = 36;
    } else if (g == su.P_CH[0][s] && original >= 43 && original <= 45) {
        lower = 44;
    } else if (g == su.T_CH[0][s] && original >= 51 && original <= 53) {
        lower = 52;
    }
    shift_and_draw(loaded, dc, lower, true);
    // With extra limits on, their two lower codes go down as well, provided the selected curve was
    // below 43 and so not one of the added tests' curves.
    if (loaded.extra_limits_on[0][s] == 1 && g == 0 && original < 43) {
        for (int code : {21, 23}) {
            shift_curve_down(loaded, code, g, 4096);
            gv.selected_curve = 2;
            draw_changed(loaded, dc, 2);
        }
        gv.selected_curve = 23;
        // Marks and the saved cursor background belong to the old picture. They are dropped before
        // the full drawing, or a later cursor move could put back stale pixels.
        reset_cursor_marks();
        reset_line_marks();
        discard_cursor_background();
        gv.view_kind = 0;
        gv.grid_mode = 2;
        PlotRequest r = plot_request(0, 0, 0, 0, 0);
        r.view_kind = 0;
        r.grid_mode = 2;
        r.selected_only = 0;
        r.redraw_kind = 0;
        draw_graph_curves(loaded, dc, r);
        // The full drawing has covered the result texts, so they are written again on top of it.
        g_graphcmd_links.draw_band_average_result(loaded, dc, s, gv.single_panel, g, 0);
        g_graphcmd_links.draw_ave_results(loaded, dc, s, gv.single_panel, g, 0);
        return;
    }
    gv.view_kind = 0;
    gv.redraw_kind = 1;
    g_graph.delta_mode = 0;
    (void)chain_step;
}

// The scale tables hold the groups up to THD; the groups above read as Log.
bool channel_log(const LoadedType& loaded, int s, int g) {
    // Keeps the index inside the scale tables, which are read for groups 0 to 6.
    if (g < 0 || g > 6) return true;
    return loaded.setup.lin_log[s][g] == 0 && loaded.setup.spl_scale[s][g] == 0;
}

// Whether the dispatcher may open sub-mode `code` now.
bool opener_allowed(const LoadedType& loaded, int code) {
    const auto& su = loaded.setup;
    const int s = sys(), g = gv.selected_group;
    GraphCmdLinks& l = g_graphcmd_links;
    // Each sub-mode has its own conditions; a code without a case is let through, so a new opener
    // that needs a precondition must get one here.
    switch (code) {
        case kResonanceTest:
            return su.group_enabled[0][2] == 1 && l.reference_measured() == 1;
        case kGainAdjust:
            // The scale is looked up for system 0, whichever system is selected. A compensated
            // reference curve also blocks this sub-mode.
            return channel_log(loaded, 0, g) && g != 2 && l.reference_measured() != 0 &&
                   l.measure_compensated() == 0;
        case kPolarityWindow:
            return su.group_enabled[s][0] == 1 && l.reference_measured() == 1 &&
                   pulse_on(loaded, 0, s) > 0;
        case kFreqAverage:
            return su.group_enabled[0][0] == 1 && l.reference_measured() == 1 &&
                   su.lin_log[s][0] == 0;
        default:
            return true;
    }
}

// Runs the clean-up steps named by letters, from left to right: C cursor marks, L line marks, M
// marker lines, D cursor background. Other letters are passed over, and an empty string does
// nothing.
void clean_up(const char* steps) {
    for (const char* c = steps; *c; ++c) {
        switch (*c) {
            case 'C':
                reset_cursor_marks();
                break;
            case 'L':
                reset_line_marks();
                break;
            case 'M':
                reset_marker_lines();
                break;
            case 'D':
                discard_cursor_background();
                break;
        }
    }
}

// Opens a sub-mode window and tidies the graph around it. The call blocks until that window
// closes, which is why values can be lent to it through the shared state and taken back on the
// next lines.
void open_submode(const GraphCall& call, int code) {
    struct Opener {
        int code, mode;
        const char *before, *after;
    };
    // Each row gives the command, the sub-mode number and the clean-up letters for before and
    // after the window. The letter order is the order of execution.
    static constexpr Opener kOpeners[] = {
        {kCurveConvert, 3, "D", "DCL"},   {kScaleWindow, 4, "", "CLD"},
        {kToleranceCurve, 5, "D", "DCL"}, {kResonanceTest, 6, "CLD", "DCL"},
        {kGainAdjust, 7, "D", "CLD"},     {kPolarityWindow, 8, "CLD", "DCL"},
        {kFreqAverage, 9, "CMD", "DCM"},
    };
    const Opener* o = std::find_if(std::begin(kOpeners), std::end(kOpeners),
                                   [&](const Opener& x) { return x.code == code; });
    // Codes that are not openers end here too, since run_limit_edit passes on whatever it does not
    // handle itself.
    if (o == std::end(kOpeners) || !opener_allowed(call.loaded, code)) return;
    g_curves.point_edit.move_step = 0;
    g_graph.delta_mode = 0;
    gv.redraw_flag = 1;
    gv.line_start_mark = -1;
    clean_up(o->before);
    const std::int16_t group = gv.selected_group, target = gv.channel_c_view;
    const int lock_bl = g_graph.bl_own_panel;
    // Curves 35 to 37 are drawn in panel 2 but keep their scale under group 4, so the window sees
    // group 4 and view 2 while it is open. Other curves keep their group and get view 1.
    if (code == kScaleWindow) {
        const bool c2 = gv.selected_curve >= 35 && gv.selected_curve <= 37;
        if (c2) gv.selected_group = 4;
        gv.channel_c_view = c2 ? 2 : 1;
    }
    // Set to 1 for the duration of the window; the value saved above comes back once it has
    // closed.
    if (code == kResonanceTest) g_graph.bl_own_panel = 1;
    g_graphcmd_links.start_edit_submode(o->mode, call.parent);
    if (code == kScaleWindow) {
        gv.selected_group = group;
        gv.channel_c_view = target;
    }
    if (code == kResonanceTest) g_graph.bl_own_panel = lock_bl;
    clean_up(o->after);
    const int s = sys();
    g_graphcmd_links.draw_band_average_result(call.loaded, call.dc, s, gv.single_panel,
                                              gv.selected_group, 0);
    if (code != kFreqAverage)
        g_graphcmd_links.draw_ave_results(call.loaded, call.dc, s, gv.single_panel,
                                          gv.selected_group, 0);
    gv.submode_opened = 1;
}

}  // namespace

// Tells under which group the smoothing of a limit is filed. Limit codes of the added tests have a
// fixed group, for example 36 gives 4 and 62 gives 8; other codes, including the data curves 37 or
// 45, take the group of the panel.
int edited_family(int code, int group) {
    switch (code) {
        case 35:
        case 36:
            return 4;
        case 43:
        case 44:
            return 5;
        case 51:
        case 52:
            return 6;
        case 60:
            return 7;
        case 61:
        case 62:
            return 8;
        case 73:
        case 74:
            return 10;
        default:
            return group_index(group);
    }
}

// Sends a command to its edit. Point edits only change state and request a redraw, while centring,
// resetting and switching off draw on the canvas during the call.
void run_limit_edit(const GraphCall& call, int code) {
    switch (code) {
        case kPointsUp:
        case kPointsDown:
        case kPointsLeft:
        case kPointsRight:
        case kMoveUp:
        case kMoveDown:
        case kPartLeft:
        case kPartRight:
        case kMarkedPartUp:
        case kMarkedPartDown:
            point_edit(call.loaded, code);
            break;
        case kLineMark:
            set_line_mark(call.loaded);
            break;
        case kCenterLimits:
            center_limits(call.loaded, call.dc);
            break;
        case kLowLimitOff:
            // Curves 73 to 75 have no case in low_limit_off and would fall back to the channel's
            // limit 2, so the command is ignored for them.
            if (gv.selected_curve < 73 || gv.selected_curve > 75)
                low_limit_off(call.loaded, call.dc, call.chain_step);
            break;
        case kResetChannelLimit:
            reset_channel_limit(call.loaded, call.dc);
            break;
        default:
            open_submode(call, code);
            break;
    }
}
