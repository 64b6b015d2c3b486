/*
 * Works out which curves a system and chain step can show, and keeps the graph's selected curve
 * valid as boxes are ticked and unticked. Opening reads the hide flags in g_graph.display_select,
 * where 0 means shown, into ticks and enabled states; applying turns the ticks back into flags and
 * may change g_graph.view.selected_curve. The selected panel itself is left alone. The untick
 * check reads only the setup and the ticks passed in, so a caller can ask it before anything is
 * applied.
 */
#include "testdialogs/select_display.h"

#include <algorithm>

#include "graph/graph_state.h"
#include "typedb/typedb_state.h"

namespace {

struct Ctx {
    const LoadedType& loaded;
    int s, k;
};

Ctx context(const LoadedType& loaded, int system, int step) {
    return {loaded, std::clamp(system, 0, SYSTEM_COUNT - 1), std::clamp(step, 0, CHAIN_STEPS - 1)};
}

// The range test matters because panel_of can return -1, which then simply counts as a channel
// that is off.
bool channel_on(const Ctx& c, int channel) {
    return channel >= 0 && channel < 4 && c.loaded.setup.group_enabled[c.s][channel] == 1;
}

// The extra tests: their on flag, the panel their curve is drawn in, the
// hide flag, the lock and the curve codes.
struct TestBox {
    int box;
    StepInt TypeSetup::*on;
    StepInt TypeSetup::*panel;
    int DisplaySelect::*hide;
    int* lock;
    int first, range_end;
};

// Null for the channel boxes, "Ch A Hide" and kBoxCurrent; callers use that to tell a test from a
// plain curve.
const TestBox* test_box(int box) {
    static const TestBox kTests[] = {
        {kBoxPhase, &TypeSetup::P_ON, &TypeSetup::P_CH, &DisplaySelect::phase,
         &g_graph.phase_own_panel, 43, 45},
        {kBoxThd, &TypeSetup::T_ON, &TypeSetup::T_CH, &DisplaySelect::thd, &g_graph.thd_own_panel,
         51, 53},
        {kBoxNoise, &TypeSetup::N_ON, &TypeSetup::N_CH, &DisplaySelect::noise,
         &g_graph.noise_panel_hidden, 59, 61},
        {kBoxBl, &TypeSetup::B_ON, &TypeSetup::B_CH, &DisplaySelect::bl, &g_graph.bl_own_panel, 61,
         63},
        {kBoxHi2, &TypeSetup::H_ON, &TypeSetup::H_CH, &DisplaySelect::hi2, &g_graph.hi2_own_panel,
         69, 73},
        {kBoxR23, &TypeSetup::R23_ON, &TypeSetup::R23_CH, &DisplaySelect::r23,
         &g_graph.r23_own_panel, 73, 75},
    };
    for (const TestBox& t : kTests)
        if (t.box == box) return &t;
    return nullptr;
}

bool test_on(const Ctx& c, int box) {
    const TestBox* t = test_box(box);
    // The per-step test settings are indexed step first, then system, while group_enabled is
    // indexed by system first.
    return t && (c.loaded.setup.*t->on)[c.k][c.s] == 1;
}

// The panel (channel 0..3) a box's curve is drawn in; -1 for "Ch A Hide".
int panel_of(const Ctx& c, int box) {
    switch (box) {
        case kBoxChA:
            return 0;
        case kBoxChB:
            return 1;
        case kBoxChC:
        case kBoxCurrent:
            return 2;
        case kBoxChD:
            return 3;
        default:
            break;
    }
    const TestBox* t = test_box(box);
    return t ? (c.loaded.setup.*t->panel)[c.k][c.s] : -1;
}

// Null for kBoxChAHide, which has no flag of its own, so that box must not reach code that
// dereferences the result.
int DisplaySelect::*hide_flag(int box) {
    switch (box) {
        case kBoxChA:
            return &DisplaySelect::ch_a;
        case kBoxChB:
            return &DisplaySelect::ch_b;
        case kBoxChC:
            return &DisplaySelect::ch_c;
        case kBoxChD:
            return &DisplaySelect::ch_d;
        case kBoxCurrent:
            return &DisplaySelect::c2;
        default:
            break;
    }
    const TestBox* t = test_box(box);
    return t ? t->hide : nullptr;
}

int first_code(int box) {
    if (box == kBoxCurrent) return 35;
    const TestBox* t = test_box(box);
    return t ? t->first : 1;
}

// A channel number cannot serve as a box number, because kBoxChAHide sits between A and B in the
// enum: channel 1 is box 2.
int channel_box(int channel) {
    static constexpr int kBoxes[4] = {kBoxChA, kBoxChB, kBoxChC, kBoxChD};
    return kBoxes[channel];
}

// A test needs more than its on flag: the channel of the panel it is drawn in must be on, and
// phase also needs channel A and Bl channel C. THD and R23 are accepted on panels 1 and 3 only,
// noise and Hi-2 also on panel 0.
bool test_available(const Ctx& c, int box) {
    const int p = panel_of(c, box);
    const bool abd = channel_on(c, 0) || channel_on(c, 1) || channel_on(c, 3);
    const bool b_or_d = (p == 1 && channel_on(c, 1)) || (p == 3 && channel_on(c, 3));
    if (!test_on(c, box)) return false;
    switch (box) {
        case kBoxPhase:
            return channel_on(c, 0) && channel_on(c, p);
        case kBoxThd:
        case kBoxR23:
            return abd && b_or_d;
        case kBoxNoise:
            return (p == 0 && channel_on(c, 0)) || b_or_d;
        case kBoxBl:
            return channel_on(c, 2) && channel_on(c, p);
        case kBoxHi2:
            return abd && ((p == 0 && channel_on(c, 0)) || b_or_d);
        default:
            return false;
    }
}

// Up to seven boxes.
struct BoxList {
    int n = 0;
    int boxes[7] = {};
    const int* begin() const { return boxes; }
    const int* end() const { return boxes + n; }
};

// The boxes whose ticked curve keeps panel p alive when `box` goes.
BoxList panel_companions(int box, int p) {
    switch (p) {
        case 0:
            return {5, {kBoxChA, kBoxPhase, kBoxNoise, kBoxBl, kBoxHi2}};
        case 1:
        case 3:
            return {7, {channel_box(p), kBoxPhase, kBoxThd, kBoxNoise, kBoxBl, kBoxHi2, kBoxR23}};
        // On panel 2 the companions depend on the box being unticked; a box not named here gets an
        // empty list, so it cannot be unticked.
        case 2:
            if (box == kBoxChC) return {2, {kBoxCurrent, kBoxBl}};
            if (box == kBoxCurrent || box == kBoxPhase) return {2, {kBoxChC, kBoxBl}};
            if (box == kBoxBl) return {2, {kBoxChC, kBoxPhase}};
            return {};
        default:
            return {};
    }
}

// The range low to high is inclusive, and neighbours can share an end: code 73 lies in both the
// Hi-2 and R23 ranges.
struct Candidate {
    int box, low, high;
};
constexpr Candidate kR23{kBoxR23, 73, 75}, kHi2{kBoxHi2, 69, 73}, kBl{kBoxBl, 61, 63},
    kNoise{kBoxNoise, 59, 61}, kThd{kBoxThd, 51, 53}, kPhase{kBoxPhase, 43, 45},
    kCurrent{kBoxCurrent, 35, 37};

struct HideRule {
    int n;
    Candidate candidates[6];
    // Holds channel numbers 0 to 3, not box numbers; move_off_hidden converts them with
    // channel_box.
    BoxList fallbacks;  // channels
};

HideRule hide_rule(int box) {
    switch (box) {
        case kBoxChA:
        case kBoxChB:
        case kBoxChD:
            return {6, {kR23, kHi2, kBl, kNoise, kThd, kPhase}, {}};
        case kBoxChC:
            return {3, {kBl, kPhase, kCurrent}, {}};
        case kBoxCurrent:
            return {2, {kBl, kPhase}, {1, {2}}};
        case kBoxPhase:
            return {5, {kR23, kHi2, kBl, kNoise, kThd}, {3, {0, 1, 3}}};
        case kBoxThd:
            return {5, {kR23, kHi2, kBl, kNoise, kPhase}, {2, {1, 3}}};
        case kBoxNoise:
            return {5, {kR23, kHi2, kBl, kThd, kPhase}, {3, {0, 1, 3}}};
        case kBoxBl:
            return {5, {kR23, kHi2, kNoise, kThd, kPhase}, {4, {0, 1, 2, 3}}};
        case kBoxHi2:
            return {5, {kR23, kBl, kNoise, kThd, kPhase}, {3, {0, 1, 3}}};
        case kBoxR23:
            return {5, {kHi2, kBl, kNoise, kThd, kPhase}, {2, {1, 3}}};
        default:
            return {0, {}, {}};
    }
}

void move_off_hidden(const Ctx& c, const bool ticked[], int box) {
    auto& gv = g_graph.view;
    const int p = panel_of(c, box);
    if (gv.selected_group != p) return;
    const HideRule rule = hide_rule(box);
    // There is no break, so the last ticked candidate on the panel wins. With channel A hidden,
    // code 1 selected and noise and phase ticked on panel 0, noise sets 59, then phase finds 59
    // outside 43 to 45 and sets 43.
    for (int i = 0; i < rule.n; ++i) {
        const Candidate& cand = rule.candidates[i];
        if (!ticked[cand.box] || panel_of(c, cand.box) != p) continue;
        if (gv.selected_curve < cand.low || gv.selected_curve > cand.high)
            gv.selected_curve = static_cast<std::int16_t>(first_code(cand.box));
    }
    // Runs after the candidates so that a ticked channel curve takes precedence over a test: a
    // code above 3, even one just set by the loop above, goes back to 1. Codes up to 3 stay as
    // they are.
    for (int channel : rule.fallbacks)
        if (ticked[channel_box(channel)] && gv.selected_group == channel && gv.selected_curve > 3)
            gv.selected_curve = 1;
}

}  // namespace

bool ch_a_hide_available(const LoadedType& loaded, int system, int step) {
    const Ctx c = context(loaded, system, step);
    return channel_on(c, 0) &&
           (loaded.has_comp_curve[c.k][c.s] == 1 || loaded.has_master_comp[c.k][c.s] == 1 ||
            loaded.has_master_curve[0][c.s] == 1 || loaded.has_best_fit == 1);
}

SelectDisplayBoxes open_select_display(const LoadedType& loaded, int system, int step) {
    const Ctx c = context(loaded, system, step);
    SelectDisplayBoxes b;
    DisplaySelect& d = g_graph.display_select;
    auto if_shown = [&](int box) {
        b.enabled[box] = true;
        b.ticked[box] = d.*hide_flag(box) == 0;
    };
    // Must come before the "Ch A Hide" tick below, which reads the tick of channel A. A channel
    // that is off keeps its hide flag and shows an unticked, disabled box.
    for (int ch = 0; ch < 4; ++ch)
        if (channel_on(c, ch)) if_shown(channel_box(ch));
    b.enabled[kBoxChAHide] = ch_a_hide_available(loaded, system, step);
    // The box decides whether the statistics curves show, so it tells the
    // truth even where it cannot be changed.
    b.ticked[kBoxChAHide] = g_graph.view.show_overlays == 0 || !b.ticked[kBoxChA];
    if (channel_on(c, 2) && loaded.c2_available[c.s] == 1)
        if_shown(kBoxCurrent);
    else
        d.c2 = 1;
    // Relies on the test boxes being contiguous in the enum from kBoxPhase to kBoxR23 and on each
    // having a table entry, since t is used without a null check.
    for (int box = kBoxPhase; box <= kBoxR23; ++box) {
        const TestBox* t = test_box(box);
        if (!test_available(c, box)) {
            d.*(t->hide) = 1;
            continue;
        }
        if_shown(box);
        // A lock value of 2 keeps the tick as the flag gives it but stops the user changing it.
        if (*t->lock == 2) b.enabled[box] = false;
    }
    return b;
}

bool select_display_may_untick(const LoadedType& loaded, const bool ticked[kSelectBoxCount],
                               int box, int system, int step) {
    const Ctx c = context(loaded, system, step);
    const int p = panel_of(c, box);
    for (int other : panel_companions(box, p)) {
        if (other == box || !ticked[other]) continue;
        // A ticked test counts only if it is on and drawn in this same panel: THD drawn in panel 3
        // does not let channel B go from panel 1. Channel boxes and kBoxCurrent have no table
        // entry, so their tick is enough.
        if (test_box(other) && (!test_on(c, other) || panel_of(c, other) != p)) continue;
        return true;
    }
    return false;
}

void apply_select_display(const LoadedType& loaded, const bool ticked[kSelectBoxCount], int system,
                          int step) {
    const Ctx c = context(loaded, system, step);
    auto& gv = g_graph.view;
    // kBoxChAHide is left out because it has no hide flag. The order matters when several boxes of
    // the selected panel become shown at once: the last one in the list gets the selection.
    for (int box : {kBoxChA, kBoxChB, kBoxChC, kBoxChD, kBoxCurrent, kBoxPhase, kBoxThd, kBoxNoise,
                    kBoxBl, kBoxHi2, kBoxR23}) {
        int& flag = g_graph.display_select.*hide_flag(box);
        if (flag == 0 && !ticked[box]) {
            flag = 1;
            // The ticks passed on are the final ones, so the selection can move to a curve whose
            // own flag is still 1 and is cleared later in this loop.
            move_off_hidden(c, ticked, box);
        } else if (flag == 1 && ticked[box]) {
            flag = 0;
            if (gv.selected_group == panel_of(c, box))
                gv.selected_curve = static_cast<std::int16_t>(first_code(box));
        }
    }
}
