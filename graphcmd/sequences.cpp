// Which curve becomes selected when the cursor moves to another panel or the
// curve commands step through a panel's curves.

#include <algorithm>
#include <vector>

#include "curves/curves_state.h"
#include "graphcmd/commands.h"
#include "graphcmd/common.h"
#include "graphcmd/links.h"

using namespace graphcmd;

namespace {

// Roles: upper, lower, data, minimum, average, maximum, +n, -n.
constexpr int kRoles = 8;
// The position in `codes` is the role, so curves at the same position in two families correspond:
// position 2 is 3 in family 1 and 37 in family 35.
struct Family {
    int upper;
    int codes[kRoles];  // 0: the family has no curve of that role
};
// Family 1 has gaps between its codes, with 3 followed by 9, so the codes are listed and not
// computed. Families 60 and 70 have an upper limit and a data curve alone, and their data code
// lies below the upper one.
constexpr Family kFamilies[] = {
    {1, {1, 2, 3, 9, 10, 11, 14, 15}},      {35, {35, 36, 37, 38, 39, 40, 41, 42}},
    {43, {43, 44, 45, 46, 47, 48, 49, 50}}, {51, {51, 52, 53, 54, 55, 56, 57, 58}},
    {61, {61, 62, 63, 64, 65, 66, 67, 68}}, {73, {73, 74, 75, 76, 77, 78, 79, 80}},
    {60, {60, 0, 59, 0, 0, 0, 0, 0}},       {70, {70, 0, 69, 0, 0, 0, 0, 0}},
};

// Finds the role of a curve code. The lists go beyond kFamilies: codes such as 5, 12 or 20 to 33
// have a role but no family, so leaving them for another panel still finds a counterpart, for
// example 24 counts as a minimum and leads to 9 in family 1.
int role_of(int code) {
    static const std::vector<int> roles[kRoles] = {
        {1, 5, 12, 13, 20, 22, 35, 43, 51, 60, 61, 70, 71, 72, 73},
        {2, 21, 23, 36, 44, 52, 62, 74},
        {3, 19, 37, 45, 53, 59, 63, 69, 75},
        {9, 24, 29, 38, 46, 54, 64, 76},
        {10, 25, 30, 39, 47, 55, 65, 77},
        {11, 26, 31, 40, 48, 56, 66, 78},
        {14, 27, 32, 41, 49, 57, 67, 79},
        {15, 28, 33, 42, 50, 58, 68, 80},
    };
    for (int r = 0; r < kRoles; ++r)
        if (std::find(roles[r].begin(), roles[r].end(), code) != roles[r].end()) return r;
    // Codes in no list, such as 4 or 34, have no role; map_curve_to_family then keeps them as they
    // are.
    return -1;
}

// Zero alone means shown here. The statistics and best-fit sequences also meet the value 2, a
// channel shown by itself, and test for it separately.
bool shown(int hide_flag) {
    return hide_flag == 0;
}

// A test whose curves go into the panel of `channel`.
bool test_on(const StepInt& on, const StepInt& ch, int hide, int channel, int s, int k) {
    // The test must be switched on for this step and system, be assigned to the panel's channel
    // and not be hidden.
    return on[k][s] == 1 && ch[k][s] == channel && shown(hide);
}

// The next (direction 0) or previous member of an ascending sequence from the
// stepped candidate, wrapping at the ends; `code` stays when there is none.
int step_in(const std::vector<int>& seq, int candidate, int direction, int code) {
    // Relies on ascending order, so the first hit is the nearest. With 1, 2, 3, 43, 44, 45 a
    // forward candidate of 4 gives 43 and one of 46 wraps to 1; backward, 42 gives 3 and 0 wraps
    // to 45.
    if (seq.empty()) return code;
    if (direction == 0) {
        for (int c : seq)
            if (c >= candidate) return c;
        return seq.front();
    }
    for (auto it = seq.rbegin(); it != seq.rend(); ++it)
        if (*it <= candidate) return *it;
    return seq.back();
}

// An extra test that can share a channel panel: the family of its upper
// limit and the codes a view steps through, first to last.
struct PanelTest {
    // Member pointers let one constant name the settings of a test; they are applied to the loaded
    // type's setup and the display selection at the time of the query.
    StepInt TypeSetup::*on;
    StepInt TypeSetup::*ch;
    int DisplaySelect::*hide;
    int upper, first, last;
};
constexpr PanelTest kPhase{&TypeSetup::P_ON, &TypeSetup::P_CH, &DisplaySelect::phase, 43, 43, 45};
constexpr PanelTest kThd{&TypeSetup::T_ON, &TypeSetup::T_CH, &DisplaySelect::thd, 51, 51, 53};
// The upper limit is the last code here, so `upper` and `first` differ; stepping starts at 59,
// while mapping goes by 60.
constexpr PanelTest kNoise{&TypeSetup::N_ON, &TypeSetup::N_CH, &DisplaySelect::noise, 60, 59, 60};
constexpr PanelTest kBl{&TypeSetup::B_ON, &TypeSetup::B_CH, &DisplaySelect::bl, 61, 61, 63};
constexpr PanelTest kHi2{&TypeSetup::H_ON, &TypeSetup::H_CH, &DisplaySelect::hi2, 70, 69, 72};
constexpr PanelTest kR23{&TypeSetup::R23_ON, &TypeSetup::R23_CH, &DisplaySelect::r23, 73, 73, 75};

void add(std::vector<int>& seq, std::initializer_list<int> codes) {
    seq.insert(seq.end(), codes.begin(), codes.end());
}

}  // namespace

// Finds the curve with the same role in another family: 45 is a data curve, so family 1 gives 3.
// Where the target lacks the role, as with 44 and family 60, the code is returned unchanged. An
// unknown family does the same.
int map_curve_to_family(int code, int family_upper) {
    const int role = role_of(code);
    if (role < 0) return code;
    for (const Family& f : kFamilies)
        if (f.upper == family_upper) return f.codes[role] != 0 ? f.codes[role] : code;
    return code;
}

// --- Next panel

void display_next_graph(const GraphCall& call) {
    auto& gv = g_graph.view;
    // A started line belongs to the panel being left, so it is dropped while that panel is still
    // the active one.
    if (gv.line_start_mark >= 0)
        drop_line_mark(call.loaded, call.dc, call.display_variant, 0, call.view_kind);
    gv.redraw_flag = 1;
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    if (count == 0) return;
    int panel;
    // A click names the panel directly and is held within the panels shown. A key steps on by one:
    // with three panels, 2 goes to 0, and a negative active panel also starts at 0.
    if (gv.mouse_selected != 0)
        panel = std::clamp<int>(gv.mouse_panel, 0, count - 1);
    else
        panel = gv.active_panel + 1 >= count || gv.active_panel < 0 ? 0 : gv.active_panel + 1;
    gv.active_panel = static_cast<std::int16_t>(panel);
    const int g = gv.panels[panel].group;
    gv.selected_group = static_cast<std::int16_t>(g);

    GraphCmdLinks& l = g_graphcmd_links;
    // The feedback monitor follows the cursor while it is on. Groups 0 to 3 are channels it can
    // take up; with a higher group the monitored channel stays as it was.
    if (l.fb_monitor_on && *l.fb_monitor_on == 1 && g != *l.fb_monitor_channel) {
        *l.fb_monitor_changed = 1;
        if (g >= 0 && g <= 3) *l.fb_monitor_channel = g;
    }
    g_graph.delta_mode = 0;

    const int s = system_index(gv.system);
    const auto& su = call.loaded.setup;
    const auto& ds = g_graph.display_select;
    const int code = gv.selected_curve;
    auto on = [&](const StepInt& o, const StepInt& c, int hide, int channel) {
        return test_on(o, c, hide, channel, s, 0);
    };
    // The family of the first test in `tests` shown over the panel.
    auto first_shown = [&](std::initializer_list<PanelTest> tests) {
        // The order of the list is the order of preference: the first test shown in this panel
        // decides the family, and later ones are not looked at.
        for (const PanelTest& t : tests)
            if (on(su.*t.on, su.*t.ch, ds.*t.hide, g)) return map_curve_to_family(code, t.upper);
        return -1;
    };
    // Stays negative when the panel shows nothing to map to, and the selected curve is then left
    // alone.
    int mapped = -1;
    if (g == 0) {
        mapped = shown(ds.ch_a) ? map_curve_to_family(code, 1)
                                : first_shown({kPhase, kBl, kHi2, kNoise});
    } else if (g == 1 || g == 3) {
        mapped = shown(g == 1 ? ds.ch_b : ds.ch_d)
                     ? map_curve_to_family(code, 1)
                     : first_shown({kPhase, kThd, kBl, kR23, kHi2, kNoise});
    } else if (g == 2) {
        if (shown(ds.ch_c)) {
            mapped = map_curve_to_family(code, 1);
        } else {
            // With the channel hidden, family 35 is tried first, but a test shown in the panel
            // replaces that result below. Each mapping starts from the curve selected on entry, so
            // the replaced one leaves no trace.
            if (call.loaded.c2_available[s] == 1 && shown(ds.c2))
                mapped = map_curve_to_family(code, 35);
            if (on(su.P_ON, su.P_CH, ds.phase, 2))
                mapped = map_curve_to_family(code, 43);
            else if (on(su.B_ON, su.B_CH, ds.bl, 2))
                mapped = map_curve_to_family(code, 61);
        }
    }
    if (mapped > 0) gv.selected_curve = static_cast<std::int16_t>(mapped);
}

// --- Edit Mode, Spectrum and Run - Cursor sequences

std::int16_t find_graph_curve(const LoadedType& loaded, int code, int direction, int group,
                              int display_variant, int view_kind, int system, int step) {
    // Collects the codes that can be selected in this panel and lets step_in choose the neighbour.
    // `code` is the candidate already moved one step, not the present curve.
    const int s = system_index(system), k = step_index(step);
    const auto& su = loaded.setup;
    const auto& ds = g_graph.display_select;
    const auto& gv = g_graph.view;
    auto on = [&](const StepInt& o, const StepInt& c, int hide) {
        return test_on(o, c, hide, group, s, k);
    };
    std::vector<int> seq;
    auto add_shown = [&](std::initializer_list<PanelTest> tests) {
        for (const PanelTest& t : tests)
            if (on(su.*t.on, su.*t.ch, ds.*t.hide))
                for (int c = t.first; c <= t.last; ++c) seq.push_back(c);
    };
    if (group == 0) {
        if (shown(ds.ch_a)) {
            add(seq, {1, 2, 3});
            // Overlay curves join the sequence only while they are displayed and loaded; the
            // comparison curve 13 also needs its master 12.
            if (gv.show_overlays == 1) {
                if (loaded.has_comp_curve[k][s] == 1) add(seq, {5});
                if (loaded.has_master_curve[0][s] == 1) {
                    add(seq, {12});
                    if (loaded.has_master_comp[k][s] == 1) add(seq, {13});
                }
                if (loaded.has_best_fit == 1 && view_kind == kEditView) add(seq, {19});
            }
            if (loaded.extra_limits_on[k][s] == 1) add(seq, {20, 21, 22, 23});
        }
        // Tests must be listed by rising code, since step_in takes the first code that fits. The
        // same goes for a new test in the other branches.
        add_shown({kPhase, kNoise, kBl, kHi2});
    } else if (group == 1 || group == 3) {
        if (shown(group == 1 ? ds.ch_b : ds.ch_d)) add(seq, {1, 2, 3});
        add_shown({kPhase, kThd, kNoise, kBl, kHi2, kR23});
    } else if (group == 2) {
        // Variant 0 shows the channel and the 35 family together. With the channel hidden, variant
        // 2 also leads to 35 to 37.
        if (shown(ds.ch_c)) {
            add(seq, {1, 2, 3});
            if (display_variant == 0) add(seq, {35, 36, 37});
        } else if (display_variant == 0 || display_variant == 2) {
            add(seq, {35, 36, 37});
        }
        add_shown({kPhase, kBl});
    }
    // Undoes the caller's step to get back the present curve, which is the answer when the panel
    // offers nothing: a forward candidate of 46 gives 45. The result is held between 1 and 80.
    const int original = direction == 0 ? code - 1 : code + 1;
    return static_cast<std::int16_t>(step_in(seq, code, direction, std::clamp(original, 1, 80)));
}

// --- Statistics sequences of the Utility windows

namespace {

// Member positions of a statistics block and the setting of each.
constexpr int kStatOffsets[7] = {0, 1, 8, 9, 10, 13, 14};  // from the upper-limit code
// Matches kStatOffsets by position, which is why the keys are not in rising order: offset 8 has
// key 25, offset 9 key 26 and offset 10 key 24. Change both arrays together.
constexpr int kStatKeys[7] = {22, 23, 25, 26, 24, 27, 28};

// Member positions of the channel block in the other families.
int stat_member(int upper, int m) {
    // Turns a position within a block into a curve code. Position 2 is 1 + 8 = 9 in the channel
    // family and 43 + 3 = 46 in family 43. Offset 2, the data curve, is in neither table, so
    // statistics pass over it.
    if (upper == 1) return 1 + kStatOffsets[m];
    constexpr int other[7] = {0, 1, 3, 4, 5, 6, 7};
    return upper + other[m];
}

}  // namespace

// Steps through the statistics curves: first the blocks the panel shows, then the members of each
// block that are not switched off, then the nearest member in the wanted direction.
std::int16_t find_next_display_curve(const LoadedType& loaded, int code, int direction, int group,
                                     int display_variant, int system, int step) {
    const int k = step_index(step);
    const auto& su = loaded.setup;
    const auto& ds = g_graph.display_select;
    auto on = [&](const StepInt& o, const StepInt& c, int hide) {
        return test_on(o, c, hide, group, 0, k);
    };
    std::vector<int> blocks;  // upper-limit codes, ascending
    auto add_shown = [&](std::initializer_list<PanelTest> tests) {
        for (const PanelTest& t : tests)
            if (on(su.*t.on, su.*t.ch, ds.*t.hide)) blocks.push_back(t.upper);
    };
    bool best_fit = false;
    if (group == 0) {
        // A value of 2 means that the channel stands alone, so the added tests are left out even
        // if they are on.
        if (ds.ch_a == 2) {
            blocks = {1};
        } else if (g_settings.global_settings[39][0] == 'U' && loaded.has_best_fit == 1) {
            blocks = {1};
            best_fit = true;
        } else {
            if (su.group_enabled[0][0] == 1 && ds.ch_a == 0) blocks.push_back(1);
            add_shown({kPhase, kBl});
        }
    } else if (group == 1 || group == 3) {
        const int hide = group == 1 ? ds.ch_b : ds.ch_d;
        if (hide == 2) {
            blocks = {1};
        } else {
            if (su.group_enabled[0][group] == 1 && hide == 0) blocks.push_back(1);
            add_shown({kPhase, kThd, kBl, kR23});
        }
    } else if (group == 2) {
        if (ds.ch_c == 2) {
            blocks = {1};
        } else if (ds.c2 == 2) {
            blocks = {35};
        } else {
            const bool c_on = su.group_enabled[0][2] == 1;
            if (c_on && ds.ch_c == 0) blocks.push_back(1);
            if (c_on && loaded.c2_available[0] == 1 && ds.c2 == 0 && display_variant != 1)
                blocks.push_back(35);
            if (on(su.B_ON, su.B_CH, ds.bl)) blocks.push_back(61);
        }
    } else if (group == 5) {
        // Groups 5, 6, 8 and 10 hold one test each, so its block is taken without asking for
        // channel or hide flag.
        blocks = {43};
    } else if (group == 6) {
        blocks = {51};
    } else if (group == 8) {
        blocks = {61};
    } else if (group == 10) {
        blocks = {73};
    }
    const int original = std::clamp(direction == 0 ? code - 1 : code + 1, 1, 80);
    // Without a block the curve does not change; the calls to front and back further down depend
    // on this exit.
    if (blocks.empty()) return static_cast<std::int16_t>(original);

    std::vector<int> members;
    // Ascending blocks with ascending members give an ascending list: block 1 adds 1, 2, 9, 10,
    // 11, 14, 15 and block 43 adds 43, 44, 46 to 50.
    for (int upper : blocks)
        for (int m = 0; m < 7; ++m)
            if (!option_off(kStatKeys[m])) members.push_back(stat_member(upper, m));
    // Curve 19 closes the ring after the last member: forward from 15 comes 19, then the first
    // member; backward from the first member comes 19, then 15.
    if (best_fit) {
        if (direction == 0) {
            // Forward from 19 the candidate is 20, above all members, so the search below would
            // return 19 again and the selection would stick. This exit goes round to the start.
            if (original == 19)
                return static_cast<std::int16_t>(members.empty() ? 19 : members.front());
            for (int c : members)
                if (c >= code) return static_cast<std::int16_t>(c);
            return 19;
        }
        if (original == 19) return static_cast<std::int16_t>(members.empty() ? 19 : members.back());
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            if (*it <= code) return static_cast<std::int16_t>(*it);
        return 19;
    }
    if (direction == 0) {
        for (int c : members)
            if (c >= code) return static_cast<std::int16_t>(c);
        return static_cast<std::int16_t>(blocks.front());
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (*it <= code) return static_cast<std::int16_t>(*it);
    // Wrapping backward lands on the seventh position of the last block, for example 61 + 7 = 68.
    return static_cast<std::int16_t>(stat_member(blocks.back(), 6));
}

// --- Best-fit window sequences

std::int16_t find_best_fit_curve(const LoadedType& loaded, int code, int direction, int group,
                                 int display_variant, int system, int step) {
    // Builds the sequence for the best-fit window, where a block is made up of the limits, the
    // data curve and the average, and steps through it as find_graph_curve does.
    const int s = system_index(system), k = step_index(step);
    const auto& su = loaded.setup;
    const auto& ds = g_graph.display_select;
    // In its own group a test's channel does not matter.
    auto on = [&](const StepInt& o, const StepInt& c, int hide, int own_group) {
        // Besides the panel of its channel, a test also matches in the group that is its own,
        // whatever channel it is assigned to.
        return o[k][s] == 1 && shown(hide) && (c[k][s] == group || group == own_group);
    };
    const bool upper_on = !option_off(22), lower_on = !option_off(23);
    std::vector<int> seq;
    // The limits can be switched off by options 22 and 23, while data and average stay: with both
    // on, block(43, 47) adds 43, 44, 45, 47. The average code is passed in because its distance
    // differs, 9 from code 1 but 4 from the others.
    auto block = [&](int upper, int average) {
        if (upper_on) seq.push_back(upper);
        if (lower_on) seq.push_back(upper + 1);
        seq.push_back(upper + 2);
        seq.push_back(average);
    };
    // These groups have a sequence only while their own-panel setting is 2; otherwise the list
    // stays empty and the present curve is kept.
    if (group == 5 && g_graph.phase_own_panel == 2) {
        block(43, 47);
    } else if (group == 6 && g_graph.thd_own_panel == 2) {
        block(51, 55);
    } else if (group == 8 && g_graph.bl_own_panel == 2) {
        block(61, 65);
    } else if (group == 2) {
        // The comparison is with 1, not with shown(), so a channel displayed alone with the value
        // 2 still counts. Variant 1 gives the channel block, variant 2 the 35 block and variant 0
        // both.
        if (ds.ch_c != 1 && (display_variant == 0 || display_variant == 1)) block(1, 10);
        if ((display_variant == 0 || display_variant == 2) && ds.c2 != 1) block(35, 39);
        if (on(su.B_ON, su.B_CH, ds.bl, 8)) block(61, 65);
    } else if (group == 0 || group == 1 || group == 3) {
        const int hide = group == 0 ? ds.ch_a : group == 1 ? ds.ch_b : ds.ch_d;
        // 2: the statistics hold this channel alone, shown as well.
        const bool user = group == 0 && hide != 1 && g_settings.global_settings[39][0] == 'U' &&
                          loaded.has_best_fit == 1;
        if (hide != 1) {
            block(1, 10);
            // Code 19 goes in directly after the channel block to keep the list ascending between
            // 10 and 43.
            if (user) seq.push_back(19);
        }
        const bool phase = on(su.P_ON, su.P_CH, ds.phase, 5);
        if (phase) block(43, 47);
        // The 51 block gives way to the 43 block when both are in this panel, and it is left out
        // together with the 73 block while the best-fit curve is included.
        if (!user && !phase && on(su.T_ON, su.T_CH, ds.thd, 6)) block(51, 55);
        if (on(su.B_ON, su.B_CH, ds.bl, 8)) block(61, 65);
        if (!user && on(su.R23_ON, su.R23_CH, ds.r23, 10)) block(73, 77);
    }
    const int original = std::clamp(direction == 0 ? code - 1 : code + 1, 1, 80);
    return static_cast<std::int16_t>(step_in(seq, code, direction, original));
}

// --- The two curve commands

namespace {

// Moves the selection one curve on or back. The step is made first, and the finder for the current
// window then settles on the nearest curve that can be selected.
void step_curve(const GraphCall& call, int direction) {
    auto& gv = g_graph.view;
    g_curves.point_edit.move_step = 0;
    // The pending line was started on the curve being left, so it is dropped before the selection
    // changes.
    if (gv.line_start_mark >= 0)
        drop_line_mark(call.loaded, call.dc, call.display_variant, call.legend, call.view_kind);
    gv.redraw_flag = 1;
    // The finders expect this moved value and subtract the step again where they need the present
    // curve, so passing the selected curve itself would put them off by one.
    const int candidate = gv.selected_curve + (direction == 0 ? 1 : -1);
    std::int16_t code;
    if (call.view_kind == kBestFitView)
        code = find_best_fit_curve(call.loaded, candidate, direction, gv.selected_group,
                                   call.display_variant, gv.system, call.chain_step);
    else if (gv.stat_view >= 2 && gv.stat_view <= 7)
        code = find_next_display_curve(call.loaded, candidate, direction, gv.selected_group,
                                       call.display_variant, gv.system, call.chain_step);
    else
        code = find_graph_curve(call.loaded, candidate, direction, gv.selected_group,
                                call.display_variant, call.view_kind, gv.system, call.chain_step);
    gv.selected_curve = code;
    g_graph.delta_mode = 0;
}

}  // namespace

void display_next_curve(const GraphCall& call) {
    step_curve(call, 0);
}
void display_previous_curve(const GraphCall& call) {
    step_curve(call, 1);
}
