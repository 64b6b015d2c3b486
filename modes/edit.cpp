/*
 * Sets up the state the edit screen opens with, decides which curve codes its commands accept, and
 * turns mouse positions into a panel, a point column and a stored value. open_edit_state writes
 * the shared graph view behind gv and returns the remaining menu enables to the frame. The group
 * switches answer enable queries from a group and a curve code. The mouse functions share one hit
 * rectangle per panel, and point_at_x needs gv.mouse_panel set before it is called.
 */
#include "modes/edit.h"

#include <algorithm>

#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "graph/cursor_input.h"
#include "graph/curve_codes.h"
#include "graph/graph_state.h"
#include "modes/modes_state.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;

// The clamp keeps loops over point arrays in bounds and gives at least one point: a POINT of 0
// counts as 1.
int points(const TypeSetup& t) {
    return std::clamp<int>(t.POINT[0], 1, MAX_POINTS);
}

int first_enabled_group(const TypeSetup& t) {
    // The lowest group whose flag is 1 wins. With none enabled the first panel's group is taken,
    // limited to 0..3.
    for (int g = 0; g < 4; ++g)
        if (t.group_enabled[0][g] == 1) return g;
    return std::clamp<int>(gv.panels[0].group, 0, 3);
}

bool in(int code, int low, int high) {
    return code >= low && code <= high;
}
bool channel(int c) {
    return in(c, 1, 3);
}
bool c2(int c) {
    return in(c, 35, 37);
}
bool phase(int c) {
    return in(c, 43, 45);
}
bool thd(int c) {
    return in(c, 51, 53);
}
bool noise(int c) {
    return in(c, 59, 60);
}
bool bl(int c) {
    return in(c, 61, 63);
}
bool r23(int c) {
    return in(c, 73, 75);
}

}  // namespace

EditFrameEnables open_edit_state(const LoadedType& loaded) {
    // The cursor starts on the middle point, so a POINT of 60 opens at 30. The fields set further
    // down are written after this call and replace what it left in them.
    graph::open_cursor_view(0, loaded.setup.POINT[0] / 2, first_enabled_group(loaded.setup), 0);
    if (engine_state.fb_monitor_on.load() == 1) {
        const int ch = engine_state.fb_monitor_channel.load();
        // Other monitor channels, 2 for example, leave the selection as the view opened it.
        if (ch == 0 || ch == 1 || ch == 3) gv.selected_group = static_cast<std::int16_t>(ch);
        gv.active_panel = gv.selected_group;
    }
    gv.selected_curve = 1;
    gv.stat_view = 1;
    gv.redraw_flag = 1;
    gv.tone_on = 0;
    gv.replace_mode = 0;
    discard_cursor_background();

    // The enables start at 0, so without a measured reference this returns with all of them off.
    EditFrameEnables e;
    EditModeState& m = modes_state.edit_mode;
    if (modes_state.ref_measured == 1) {
        e.convert_on = e.resonance_on = e.slope_on = 1;
        m.gain_adjust_on = gain_adjust_rule(loaded, gv.selected_group);
        m.pulse_window_on = pulse_on(loaded, 0, 0) == 1 ? 1 : 0;
        e.f_average_on = e.sen_ave_on = loaded.setup.lin_log[0][0] != 1 ? 1 : 0;
    } else {
        m.gain_adjust_on = m.pulse_window_on = 0;
    }
    return e;
}

int gain_adjust_rule(const LoadedType& loaded, int group) {
    const int g = std::clamp(group, 0, 6);
    return loaded.setup.lin_log[0][g] == 0 && loaded.setup.spl_scale[0][g] == 0 && g != GROUP_C &&
                   modes_state.ref_data_compensated == 0
               ? 1
               : 0;
}

// Which code families pass depends on the group: 73 is editable in B and D but not in A. Codes 59
// and 60 pass in no group.
bool curve_editable(int group, int c) {
    switch (group) {
        case GROUP_A:
            return channel(c) || phase(c) || bl(c);
        case GROUP_B:
        case GROUP_D:
            return channel(c) || phase(c) || thd(c) || bl(c) || r23(c);
        case GROUP_C:
            return channel(c) || bl(c) || c2(c);
        case GROUP_C2:
            return c2(c);
        default:
            return false;
    }
}

// Not the same sets as curve_editable: in group A code 61 can be edited but not scaled, and code
// 59 scaled but not edited.
bool curve_scalable(int group, int c) {
    switch (group) {
        case GROUP_A:
            return channel(c) || noise(c);
        case GROUP_B:
        case GROUP_D:
            return channel(c) || thd(c) || noise(c) || r23(c);
        case GROUP_C:
        case GROUP_C2:
            // Both groups take 35 to 37, and only C adds 1 to 3: code 2 passes for C and fails for
            // C2.
            return (group == GROUP_C && channel(c)) || c2(c);
        default:
            return false;
    }
}

bool curve_editor_accepts(int code) {
    static constexpr int kCodes[] = {1, 2, 35, 36, 43, 44, 51, 52, 60, 61, 62, 73, 74};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

namespace {

struct Rect {
    int left, top, right, bottom;
};

// Panel i's hit rectangle; false when the panel is not shown.
bool hit_rect(int i, Rect& r) {
    // The clamp to four panels guards the gv.panels index used below.
    if (i < 0 || i >= std::clamp<int>(gv.panel_count, 0, 4)) return false;
    const bool white = g_settings.print_scheme == 1;
    if (gv.single_panel == 0) {
        const GraphPanel& p = gv.panels[i];
        // Print scheme 1 ends the rectangle two pixels higher: a panel bottom of 300 gives 297
        // instead of 299.
        r = {p.left, p.top + 1, p.right + 2, p.bottom - (white ? 3 : 1)};
        return true;
    }
    // single_panel holds the shown group plus one, with 0 meaning that all panels are shown: 3
    // shows only group 2.
    if (gv.panels[i].group + 1 != gv.single_panel) return false;
    r = {gv.area_left1, gv.area_top1 + 1, gv.area_right2 + (white ? 3 : 2),
         gv.area_bottom2 - (white ? 2 : 1)};
    return true;
}

}  // namespace

bool panel_hit(int i, int x, int y) {
    Rect r{};
    return hit_rect(i, r) && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int x_extent_group(int code, int panel_group) {
    // The code ranges do not overlap, so the order of these tests does not change the result.
    if (c2(code)) return GROUP_C2;
    if (phase(code)) return GROUP_PHASE;
    if (thd(code)) return GROUP_THD;
    if (noise(code)) return GROUP_NOISE;
    if (bl(code)) return GROUP_BL;
    if (r23(code)) return GROUP_R23;
    return panel_group;
}

int point_at_x(const LoadedType& loaded, int x) {
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    if (gv.mouse_panel < 0 || gv.mouse_panel >= count) return -1;
    const int g = x_extent_group(gv.selected_curve, gv.panels[gv.mouse_panel].group);
    if (g < 0 || g >= GROUP_COUNT) return -1;
    const int n = points(loaded.setup);
    // Both edges of a span count, and where two columns share a pixel the lower index wins.
    for (int i = 0; i < n; ++i)
        if (g_graph.point_x_span[g][0][i] <= x && x <= g_graph.point_x_span[g][1][i]) return i;
    return -1;
}

int value_at_y(const LoadedType& loaded, int x, int y, int i) {
    Rect r{};
    if (!hit_rect(i, r) || x < r.left || x > r.right || y < r.top || y > r.bottom ||
        r.bottom <= r.top)
        return 0;
    // The top edge gives CURVE_MAX and the bottom edge 0; a quarter of the way down gives about
    // three quarters of CURVE_MAX.
    const double shown = CURVE_MAX - static_cast<int>((y - r.top) * static_cast<double>(CURVE_MAX) /
                                                      (r.bottom - r.top));
    // The panel shows a stored value through its range and offset: the
    // stored value is the least one shown at or above the pointer's height.
    const int group = gv.panels[i].group, code = gv.selected_curve;
    // The halving relies on the shown value not falling as the stored one rises. With a range of
    // 0..7 and 5 the first value that fits, mid runs 3, 5, 4 and low ends at 5. If no value fits,
    // the result is CURVE_MAX.
    int low = 0, high = CURVE_MAX;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (display_curve_value(loaded, mid, group, 0, code) >= shown)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}
