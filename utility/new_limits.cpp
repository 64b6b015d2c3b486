/*
 * Turns statistics curves into working limit curves. A curve code is looked up in one table, which
 * yields its family, its column (minimum, maximum, mean, plus or minus) and the places where
 * statistics are read and limits written. Replace and Include then check that the family applies
 * to the selected group and walk the marked part, changing the limit buffers in place. The enable
 * functions use the same table for the window's commands. Curves and part marks come from
 * g_utility, panel and display settings from g_graph.
 */
#include "utility/new_limits.h"

#include <algorithm>

#include "graph/graph_state.h"
#include "settings/sw_config.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

enum Column { kMin, kMax, kMean, kPlus, kMinus, kNone };

// One family of statistics curves and the limit curves it maps to.
struct Row {
    // Maximum comes before mean here, so the numbers do not ascend: in 24, 26, 25 the mean is 25.
    int codes[5];  // by Column
    int slot;      // statistics slot; -1: the selected group's own
    int limit;     // offset in the limit buffers; -1: the selected group's channel
    int group;     // the test's own group, -1 for the channel, band and C2 rows
    // Null in the first four rows, so test_on and the channel lookup may be used only after those
    // rows have been ruled out.
    StepInt TypeSetup::*on;
    StepInt TypeSetup::*channel;
    const int* own_panel;
};

// The first four rows are recognised by their address in the functions below, so their positions
// must stay; a further test row belongs after them with its pointers set. Both band rows read the
// statistics of GROUP_A but write limit blocks of their own.
const Row kRows[] = {
    {{9, 11, 10, 14, 15}, -1, -1, -1, nullptr, nullptr, nullptr},
    {{24, 26, 25, 27, 28}, GROUP_A, limit_band2_offset(0), -1, nullptr, nullptr, nullptr},
    {{29, 31, 30, 32, 33}, GROUP_A, limit_band3_offset(0), -1, nullptr, nullptr, nullptr},
    {{38, 40, 39, 41, 42},
     GROUP_C2,
     limit_block_offset(LIMIT_C2, 0),
     -1,
     nullptr,
     nullptr,
     nullptr},
    {{46, 48, 47, 49, 50},
     GROUP_PHASE,
     limit_block_offset(LIMIT_PHASE, 0),
     GROUP_PHASE,
     &TypeSetup::P_ON,
     &TypeSetup::P_CH,
     &g_graph.phase_own_panel},
    {{54, 56, 55, 57, 58},
     GROUP_THD,
     limit_block_offset(LIMIT_THD, 0),
     GROUP_THD,
     &TypeSetup::T_ON,
     &TypeSetup::T_CH,
     &g_graph.thd_own_panel},
    {{64, 66, 65, 67, 68},
     GROUP_BL,
     limit_block_offset(LIMIT_BL, 0),
     GROUP_BL,
     &TypeSetup::B_ON,
     &TypeSetup::B_CH,
     &g_graph.bl_own_panel},
    {{76, 78, 77, 79, 80},
     GROUP_R23,
     limit_block_offset(LIMIT_R23, 0),
     GROUP_R23,
     &TypeSetup::R23_ON,
     &TypeSetup::R23_CH,
     &g_graph.r23_own_panel},
};

// Indexed by Column, so the order must match that enum.
constexpr int kStatBlock[5] = {STAT_MIN, STAT_MAX, STAT_MEAN, STAT_PLUS, STAT_MINUS};

const Row* row_of(int code, Column& column) {
    for (const Row& r : kRows)
        for (int c = 0; c < 5; ++c)
            if (r.codes[c] == code) {
                column = static_cast<Column>(c);
                return &r;
            }
    // kNone lies past the end of codes and kStatBlock, so callers must test the returned row
    // before using the column as an index.
    column = kNone;
    return nullptr;
}

bool c2_available(const LoadedType& loaded) {
    return loaded.c2_available[0] == 1;
}

bool test_on(const LoadedType& loaded, const Row& r) {
    return (loaded.setup.*r.on)[0][0] == 1;
}

// The condition under which a row's points change with `group` selected.
bool row_holds(const LoadedType& loaded, const Row& r, int group) {
    if (&r == &kRows[0]) return group >= GROUP_A && group <= GROUP_D;
    if (&r == &kRows[1] || &r == &kRows[2]) return group == GROUP_A;
    if (&r == &kRows[3]) return group == GROUP_C && c2_available(loaded);
    // A test's points can change from the channel it is assigned to or from its own group. A phase
    // test with P_CH 1 accepts group 1 and GROUP_PHASE.
    return test_on(loaded, r) && (group == (loaded.setup.*r.channel)[0][0] || group == r.group);
}

int points(const LoadedType& loaded) {
    // The upper bound keeps the last index inside one slot, as slots lie MAX_POINTS apart.
    return std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
}

bool buffers_held(const LoadedType& loaded) {
    // Checked before any index is formed. When it fails, Replace leaves the limits alone but still
    // returns a next curve, and Include does nothing.
    return loaded.curves.upper_limit_x && loaded.curves.lower_limit_x &&
           u.stat_curves.size() >= static_cast<std::size_t>(kStatCurveCount);
}

// Calls each(limit index, statistics value) over the part of `group`.
template <class Each>
void over_part(const LoadedType& loaded, const Row& r, Column column, int group, Each each) {
    const int slot = r.slot < 0 ? group : r.slot;
    const int limit = r.limit < 0 ? limit_channel_offset(0, group) : r.limit;
    // The marks are those of the selected group, not of the row's slot: a phase curve changed from
    // a channel is cut to that channel's part.
    const LimitPart part = limit_part(loaded, group);
    for (int i = part.first; i <= part.last; ++i)
        each(limit + i,
             u.stat_curves[static_cast<std::size_t>(kStatBlock[column] + slot * MAX_POINTS + i)]);
}

bool option(int key) {
    return global_option_on(key);
}

}  // namespace

LimitPart limit_part(const LoadedType& loaded, int group) {
    const int last = points(loaded) - 1;
    if (group < 0 || group >= GROUP_COUNT) return {0, last};
    const int start = u.limit_part_start[group], end = u.limit_part_end[group];
    // With 50 points, marks 10 and 60 give 10 to 49, while marks 20 and 20, or a missing start or
    // end (-1), give 0 to 49.
    if (start < 0 || start >= end) return {0, last};
    return {std::min(start, last), std::min<int>(end, last)};
}

bool replace_enabled(const LoadedType& loaded, int code, int group) {
    Column column;
    const Row* r = row_of(code, column);
    if (!r) return false;
    if (r == &kRows[0]) return true;
    if (r == &kRows[1] || r == &kRows[2]) return column != kMean || group == GROUP_A;
    if (r == &kRows[3]) return group == GROUP_C && c2_available(loaded);
    return test_on(loaded, *r) && *r->own_panel != 1;
}

bool include_enabled(const LoadedType& loaded, int code, int group) {
    Column column;
    const Row* r = row_of(code, column);
    // Only the plus and minus curves can widen a limit; minimum, maximum and mean are refused.
    if (!r || (column != kPlus && column != kMinus)) return false;
    if (r == &kRows[0]) return true;
    if (r == &kRows[1] || r == &kRows[2]) return column == kMinus || group == GROUP_A;
    return replace_enabled(loaded, code, group);
}

int replace_limits_with_curve(LoadedType& loaded, int code, int group, int selected_curve) {
    Column column;
    const Row* r = row_of(code, column);
    if (r && buffers_held(loaded) && row_holds(loaded, *r, group)) {
        // The mean goes into both buffers, so upper and lower limit coincide over the part. Other
        // columns touch one side only.
        const bool upper = column == kMax || column == kPlus || column == kMean;
        const bool lower = column == kMin || column == kMinus || column == kMean;
        over_part(loaded, *r, column, group, [&](int at, std::int16_t v) {
            if (upper) loaded.curves.upper_limit_x[at] = v;
            if (lower) loaded.curves.lower_limit_x[at] = v;
        });
    }
    // The next selection is worked out even if no point changed. With code 9, key 23 on and phase
    // the only test on with panel state 2, it becomes 2 and then 44, the lower phase limit.
    int next = selected_curve;
    if ((code == 9 || code == 24 || code == 29 || code == 38) && option(23))
        next = 2;
    else if (option(22))
        next = 1;
    const struct {
        const StepInt& on;
        int own_panel, upper;
    } tests[] = {{loaded.setup.P_ON, g_graph.phase_own_panel, 43},
                 {loaded.setup.T_ON, g_graph.thd_own_panel, 51},
                 {loaded.setup.B_ON, g_graph.bl_own_panel, 61},
                 {loaded.setup.R23_ON, g_graph.r23_own_panel, 73}};
    for (const auto& t : tests)
        if (t.on[0][0] == 1 && t.own_panel == 2) next = next == 2 ? t.upper + 1 : t.upper;
    return next;
}

void include_curve_in_limits(LoadedType& loaded, int code, int group) {
    Column column;
    const Row* r = row_of(code, column);
    if (!r || (column != kPlus && column != kMinus) || !buffers_held(loaded) ||
        !row_holds(loaded, *r, group))
        return;
    over_part(loaded, *r, column, group, [&](int at, std::int16_t v) {
        // Limits only move outwards: a lower limit of 100 drops to 90 for a curve value of 90 and
        // stays at 100 for 110.
        if (column == kMinus && v < loaded.curves.lower_limit_x[at])
            loaded.curves.lower_limit_x[at] = v;
        if (column == kPlus && v > loaded.curves.upper_limit_x[at])
            loaded.curves.upper_limit_x[at] = v;
    });
}

int first_new_limits_curve(const LoadedType& loaded, int group, int current) {
    // Per Display Curve kind (p22..p28): channel, C2, phase, THD, Bl, R-23.
    static constexpr int kCodes[7][6] = {
        {1, 35, 43, 51, 61, 73},  {2, 36, 44, 52, 62, 74},  {11, 40, 48, 56, 66, 78},
        {9, 38, 46, 54, 64, 76},  {10, 39, 47, 55, 65, 77}, {14, 41, 49, 57, 67, 79},
        {15, 42, 50, 58, 68, 80},
    };
    enum Family { kChannel, kC2, kPhase, kThd, kBl, kR23, kNoFamily };
    // The first key that is on from 22 to 28 picks the row of kCodes, and the family found below
    // picks the column. Key 22 off and 23 on gives row 1, which with the C2 family yields 36.
    int kind = 0;
    while (kind < 7 && !option(22 + kind)) ++kind;
    if (kind == 7) return current;

    const auto& su = loaded.setup;
    const auto& ds = g_graph.display_select;
    // The processed kind (2) shows like a shown one (0).
    auto shown = [](int flag) { return flag == 0 || flag == 2; };
    // The hide flag must be exactly 0 here; the value 2 that shown accepts does not count for a
    // test curve.
    auto on_channel = [&](const StepInt& on, const StepInt& ch, int own_panel, int hide, int k) {
        return (own_panel == 0 || own_panel == 2) && on[0][0] == 1 && ch[0][0] == k && hide == 0;
    };
    auto phase = [&](int k) {
        return on_channel(su.P_ON, su.P_CH, g_graph.phase_own_panel, ds.phase, k);
    };
    auto thd = [&](int k) {
        return on_channel(su.T_ON, su.T_CH, g_graph.thd_own_panel, ds.thd, k);
    };
    auto bl = [&](int k) { return on_channel(su.B_ON, su.B_CH, g_graph.bl_own_panel, ds.bl, k); };
    auto r23 = [&](int k) {
        return on_channel(su.R23_ON, su.R23_CH, g_graph.r23_own_panel, ds.r23, k);
    };

    // The order of the conditions is the priority: the channel's own curve comes first, and the
    // tests assigned to the channel are tried only when it is not shown.
    Family f = kNoFamily;
    switch (group) {
        case GROUP_A:
            f = shown(ds.ch_a) ? kChannel : phase(0) ? kPhase : bl(0) ? kBl : kNoFamily;
            break;
        case GROUP_B:
        case GROUP_D:
            f = shown(ds.channel(group)) ? kChannel
                : phase(group)           ? kPhase
                : thd(group)             ? kThd
                : bl(group)              ? kBl
                : r23(group)             ? kR23
                                         : kNoFamily;
            break;
        case GROUP_C:
            // In mode 2 the first kind passes over the channel curve and tries C2; the other kinds
            // stay with the channel as long as it is shown.
            if (shown(ds.ch_c) && (kind != 0 || u.util_c_mode != 2))
                f = kChannel;
            else if (c2_available(loaded) && u.util_c_mode == 2 && shown(ds.c2))
                f = kC2;
            else if (bl(2))
                f = kBl;
            break;
        case GROUP_C2:
            f = kC2;
            break;
        case GROUP_PHASE:
            f = kPhase;
            break;
        case GROUP_THD:
            f = kThd;
            break;
        case GROUP_BL:
            f = kBl;
            break;
        case GROUP_R23:
            f = kR23;
            break;
        default:
            break;
    }
    return f == kNoFamily ? current : kCodes[kind][f];
}

MarkCommands mark_commands(int group, int cursor) {
    if (group < 0 || group >= GROUP_COUNT) return {false, false, false};
    const int start = u.limit_part_start[group], end = u.limit_part_end[group];
    MarkCommands m;
    // A mark of -1 is unset and puts no bound on the other. With start 10 and end 20, a cursor at
    // 25 allows End but not Start, which keeps start below end. Reset follows from either, so it
    // is also on when nothing is marked.
    m.start = end == -1 || cursor < end;
    m.end = start == -1 || cursor > start;
    m.reset = m.start || m.end;
    return m;
}
