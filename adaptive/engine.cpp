/*
 * Folds approved units into a running average per system and curve kind, and moves the working
 * limits by the drift of that average from its reference. A unit goes through update_ai_averages,
 * which also moves the limits of the kinds it folds, and then through count_ai_included; the order
 * matters because the average is weighted with the count before the unit. Shifts start from the
 * saved limits in the ai_ arrays, so save_ai_limits has to run while the working limits are
 * unshifted. restore_ai_limits undoes a shift, except for kinds flagged for inclusion, whose
 * averages take_over_ai_averages makes the new reference of system 0.
 */
#include "adaptive/engine.h"

#include <algorithm>
#include <iterator>

#include "adaptive/state.h"
#include "curves/display.h"
#include "typedb/typedb_state.h"

namespace {

// Kinds and groups part after 6: kind 7 reads group 8 and kind 8 reads group 10, so a kind must be
// mapped here before it indexes anything kept by group.
constexpr int kGroups[AI_KINDS] = {0, 1, 2, 3, 4, 5, 6, 8, 10};
// Measured curves lie 501 values apart while limit blocks start at multiples of 500, so input and
// limit offsets are not interchangeable.
constexpr int kGroupPoints = 501;

// The order is part of the data layout: the values index the per-kind arrays, and A to D double as
// group numbers 0 to 3 in enabled().
enum Kind { A, B, C, D, C2, PHASE, THD, BL, R23 };

// The range check comes before the lookup because g may be a T_IN value taken straight from the
// setup.
bool enabled(const LoadedType& loaded, int s, int g) {
    return g >= 0 && g < GROUP_COUNT && loaded.setup.group_enabled[s][g] == 1;
}
// Unlike enabled(), this accepts a group state of 3 as well as 1.
bool r23_input_enabled(const LoadedType& loaded, int s, int t) {
    const int g = loaded.setup.R23_IN[t][s];
    if (g < 0 || g >= GROUP_COUNT) return false;
    return loaded.setup.group_enabled[s][g] == 1 || loaded.setup.group_enabled[s][g] == 3;
}
bool c2_measured(const LoadedType& loaded, int s) {
    return enabled(loaded, s, 2) && loaded.setup.lin_log[s][2] == 0 &&
           loaded.setup.filter_type[s][2] > 0;
}
// Bounds the curve loops and block copies: a POINT below 0 gives 0 points, so nothing is touched,
// and one above AI_POINTS is cut to it.
int points(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 0, AI_POINTS);
}
bool valid(int s, int t) {
    return s >= 0 && s < SYSTEM_COUNT && t >= 0 && t < CHAIN_STEPS;
}

// The band blocks fill the gap between the channel blocks, which end at 6000, and C2 at 9000. Each
// system takes 1000 values, the third band 500 after the second: system 1 has 7000 and 7500.
int band2_offset(int s) {
    return 6000 + s * 1000;
}
int band3_offset(int s) {
    return 6500 + s * 1000;
}

// The range fits 16 bits, so the cast loses nothing.
std::int16_t clamped(int v) {
    return static_cast<std::int16_t>(std::clamp(v, 0, 4095));
}

void copy_block(std::int16_t* to, const std::int16_t* from, int offset, int n) {
    std::copy(from + offset, from + offset + n, to + offset);
}

// Saved and working limits, upper and lower, of the block at `offset`.
void save_block(LoadedType& loaded, int s, int offset) {
    copy_block(loaded.curves.ai_upper_limit_x, loaded.curves.upper_limit_x, offset,
               points(loaded, s));
    copy_block(loaded.curves.ai_lower_limit_x, loaded.curves.lower_limit_x, offset,
               points(loaded, s));
}
// Overwrites the working block, so a shift or an edit that was not saved is gone afterwards.
void restore_block(LoadedType& loaded, int s, int offset) {
    copy_block(loaded.curves.upper_limit_x, loaded.curves.ai_upper_limit_x, offset,
               points(loaded, s));
    copy_block(loaded.curves.lower_limit_x, loaded.curves.ai_lower_limit_x, offset,
               points(loaded, s));
}

bool buffers_ready(const LoadedType& loaded, int s) {
    return loaded.curves.upper_limit_x && loaded.curves.lower_limit_x &&
           loaded.curves.ai_upper_limit_x && loaded.curves.ai_lower_limit_x &&
           loaded.curves.ai_ave_R_data[s] && loaded.curves.ai_ave_U_data[s];
}

}  // namespace

int ai_kind_digit(int k) {
    return AI_KIND_DIGITS[k] - '0';
}
int ai_input_offset(int k) {
    return kGroups[k] * kGroupPoints;
}
// Channel C of system 1, for example, starts at 1 * 2000 + 2 * 500 = 3000. A k that is no kind
// lands in the R-23 block, so it has to be checked before the call.
int ai_limit_offset(int s, int k) {
    switch (k) {
        case A:
        case B:
        case C:
        case D:
            return s * 2000 + k * 500;
        case C2:
            return 9000 + s * 500;
        case PHASE:
            return 10500 + s * 500;
        case THD:
            return 12000 + s * 500;
        case BL:
            return 15000 + s * 500;
        default:
            return 18000 + s * 500;
    }
}

bool ai_kind_measured(const LoadedType& loaded, int s, int k, int t) {
    if (!valid(s, t)) return false;
    switch (k) {
        case A:
        case B:
        case C:
        case D:
            return enabled(loaded, s, k);
        case C2:
            return c2_measured(loaded, s);
        case PHASE:
            return loaded.setup.P_ON[t][s] == 1;
        case THD:
            return enabled(loaded, s, loaded.setup.T_IN[t][s]) && loaded.setup.T_ON[t][s] == 1;
        case BL:
            return enabled(loaded, s, 2) && loaded.setup.B_ON[t][s] == 1;
        case R23:
            return r23_input_enabled(loaded, s, t) && loaded.setup.R23_ON[t][s] == 1;
        default:
            return false;
    }
}

// The sum of the earlier units is taken in 64 bits and the mean rounded: a
// truncated mean drifts down by up to a step a unit, and a 32-bit sum
// overflows after some 524,000 units at full scale.
std::int16_t ai_next_average(std::int16_t average, std::int64_t n, std::int16_t x) {
    if (n < 0) n = 0;
    const std::int64_t sum = static_cast<std::int64_t>(average) * n + x;
    const std::int64_t d = n + 1;
    // Halves round away from zero, and negative sums are mirrored because integer division
    // truncates. Average 10 over 3 units and a new 12 give 42 / 4, taken as (42 + 2) / 4 = 11.
    const std::int64_t q = sum >= 0 ? (sum + d / 2) / d : -((-sum + d / 2) / d);
    return static_cast<std::int16_t>(q);
}

// The averages are held on the stored scale, whatever scale the kind is
// shown on: a channel shown in dB SPL holds its measured curve shifted down,
// and an average folded from it would move the limits by the shift.
void update_ai_averages(LoadedType& loaded, int s, int t) {
    if (!valid(s, t) || !buffers_ready(loaded, s) || !loaded.curves.input_data) return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (loaded.setup.ai_limits_on[s][k] != 1 || !ai_kind_measured(loaded, s, k, t)) continue;
        // The count without this unit. At 0 the old average has no weight, so the first unit
        // replaces whatever r held.
        const std::int64_t n = loaded.setup.ai_count_r[s][k];
        std::int16_t* r = loaded.curves.ai_ave_R_data[s] + k * AI_POINTS;
        const std::int16_t* x = loaded.curves.input_data + ai_input_offset(k);
        const int held = held_shift_steps(loaded.setup, s, kGroups[k]);
        for (int i = 0; i < points(loaded, s); ++i)
            r[i] = ai_next_average(r[i], n, clamped(x[i] + held));
        shift_ai_limits_of_kind(loaded, s, k, t);
    }
}

// Call after update_ai_averages for the same unit; raised earlier, the count would give the old
// average one unit too much weight.
void count_ai_included(LoadedType& loaded, int s, int t) {
    if (!valid(s, t)) return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (loaded.setup.ai_limits_on[s][k] != 1) continue;
        bool counted = false;
        switch (k) {
            case C2:
                counted = enabled(loaded, s, 2) && loaded.c2_available[s] == 1;
                break;
            case PHASE:
                counted = loaded.setup.P_ON[t][s] == 1;
                break;
            case THD:
                counted = loaded.setup.T_ON[t][s] == 1;
                break;
            case BL:
                counted = loaded.setup.B_ON[t][s] == 1;
                break;
            case R23:
                counted = loaded.setup.R23_ON[t][s] == 1;
                break;
            default:
                counted = enabled(loaded, s, k);
                break;
        }
        std::int32_t& n = loaded.setup.ai_count_r[s][k];
        // At the cap the count stands still and the averages go on moving, each new unit weighing
        // 1 in 100,000,000.
        if (counted && n < AI_COUNT_MAX) ++n;
    }
}

void shift_ai_limits(LoadedType& loaded, int s, int t) {
    if (!valid(s, t)) return;
    // The check for measured kinds is made here because shift_ai_limits_of_kind does not make it
    // itself.
    for (int k = 0; k < AI_KINDS; ++k) {
        if (loaded.setup.ai_limits_on[s][k] == 1 && ai_kind_measured(loaded, s, k, t))
            shift_ai_limits_of_kind(loaded, s, k, t);
    }
}

// Writes saved limit plus drift and does not read the working limit, so repeated calls give the
// same result instead of adding up. A count of 0 leaves the limits alone, also when
// update_ai_averages calls this for a first unit, which is counted only afterwards.
void shift_ai_limits_of_kind(LoadedType& loaded, int s, int k, int t) {
    if (!valid(s, t) || k < 0 || k >= AI_KINDS || !buffers_ready(loaded, s)) return;
    if (loaded.setup.ai_limits_on[s][k] != 1 || loaded.setup.ai_count_r[s][k] == 0) return;
    const std::int16_t* r = loaded.curves.ai_ave_R_data[s] + k * AI_POINTS;
    const std::int16_t* u = loaded.curves.ai_ave_U_data[s] + k * AI_POINTS;
    // The upper limit moves for every kind. The lower one stays put for THD, and for B, D and C2
    // unless the filter type of their group is 0.
    const bool move_lower = k == B    ? loaded.setup.filter_type[s][1] == 0
                            : k == D  ? loaded.setup.filter_type[s][3] == 0
                            : k == C2 ? loaded.setup.filter_type[s][2] == 0
                                      : k != THD;
    // The extra bands belong to channel A and follow its drift point by point.
    const bool bands = k == A && loaded.extra_limits_on[t][s] == 1;
    auto move = [&](int offset, int i, int d) {
        loaded.curves.upper_limit_x[offset + i] =
            clamped(loaded.curves.ai_upper_limit_x[offset + i] + d);
        if (move_lower)
            loaded.curves.lower_limit_x[offset + i] =
                clamped(loaded.curves.ai_lower_limit_x[offset + i] + d);
    };
    const int block = ai_limit_offset(s, k);
    for (int i = 0; i < points(loaded, s); ++i) {
        // With average 2100 and reference 2000 the drift is 100: a saved limit of 3000 becomes
        // 3100, and one of 4050 stops at 4095.
        const int d = r[i] - u[i];
        move(block, i, d);
        if (bands) {
            move(band2_offset(s), i, d);
            move(band3_offset(s), i, d);
        }
    }
}

// There is no chain step here, so blocks are chosen by enabled groups alone: phase is saved
// whenever channel A is enabled, whatever P_ON says. Limits saved while shifted would become the
// base of the next shift.
void save_ai_limits(LoadedType& loaded, int s, int code) {
    if (s < 0 || s >= SYSTEM_COUNT || !buffers_ready(loaded, s)) return;
    const bool all = code == 5;
    auto row = [&](int c, bool condition, int offset) {
        if ((all || code == c) && condition) save_block(loaded, s, offset);
    };
    row(1, enabled(loaded, s, 0), ai_limit_offset(s, A));
    row(7, enabled(loaded, s, 0), band2_offset(s));
    row(8, enabled(loaded, s, 0), band3_offset(s));
    row(2, enabled(loaded, s, 1), ai_limit_offset(s, B));
    row(3, enabled(loaded, s, 2), ai_limit_offset(s, C));
    row(4, enabled(loaded, s, 3), ai_limit_offset(s, D));
    row(9, c2_measured(loaded, s), ai_limit_offset(s, C2));
    row(10, enabled(loaded, s, 0), ai_limit_offset(s, PHASE));
    row(11, enabled(loaded, s, 0) || enabled(loaded, s, 1) || enabled(loaded, s, 3),
        ai_limit_offset(s, THD));
    row(13, enabled(loaded, s, 2), ai_limit_offset(s, BL));
    row(14, enabled(loaded, s, 1) || enabled(loaded, s, 3), ai_limit_offset(s, R23));
}

// Codes 7 and 8 copy nothing here: the bands go back together with channel A, and only if the
// extra limits are on at step t.
void restore_ai_limits(LoadedType& loaded, int s, int code, int t) {
    if (!valid(s, t) || !buffers_ready(loaded, s)) return;
    const bool all = code == 5;
    // The flags are kept per kind, not per system. A flagged kind keeps its working limits as they
    // are, whichever system is restored.
    const std::int32_t* included = g_adaptive.ai_include_flags;
    auto row = [&](int c, int k, bool condition) {
        if (!(all || code == c) || !condition || included[k] != 0) return;
        restore_block(loaded, s, ai_limit_offset(s, k));
        if (k == A && loaded.extra_limits_on[t][s] == 1) {
            restore_block(loaded, s, band2_offset(s));
            restore_block(loaded, s, band3_offset(s));
        }
    };
    row(1, A, enabled(loaded, s, 0));
    row(2, B, enabled(loaded, s, 1));
    row(3, C, enabled(loaded, s, 2));
    row(4, D, enabled(loaded, s, 3));
    row(9, C2, c2_measured(loaded, s));
    row(10, PHASE, enabled(loaded, s, 0) && loaded.setup.P_ON[t][s] == 1);
    row(11, THD, enabled(loaded, s, loaded.setup.T_IN[t][s]) && loaded.setup.T_ON[t][s] == 1);
    row(13, BL, enabled(loaded, s, 2) && loaded.setup.B_ON[t][s] == 1);
    row(14, R23, r23_input_enabled(loaded, s, t) && loaded.setup.R23_ON[t][s] == 1);
}

// Makes the running averages of the flagged kinds their reference, so their drift starts again
// from zero. The count goes along into ai_count_x, and the kind becomes available but is switched
// off.
void take_over_ai_averages(LoadedType& loaded) {
    if (!loaded.curves.ai_ave_R_data[0] || !loaded.curves.ai_ave_U_data[0]) return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (g_adaptive.ai_include_flags[k] != 1) continue;
        loaded.setup.ai_kind_available[0][k] = 1;
        loaded.setup.ai_limits_on[0][k] = 0;
        // One flagged kind is enough to switch the adaptive limits of system 0 off; with none
        // flagged, AI_ON stays as it is.
        loaded.setup.AI_ON[0] = 0;
        loaded.setup.ai_count_x[0][k] = loaded.setup.ai_count_r[0][k];
        copy_block(loaded.curves.ai_ave_U_data[0], loaded.curves.ai_ave_R_data[0], k * AI_POINTS,
                   points(loaded, 0));
    }
}

// Until this runs, restore_ai_limits goes on skipping the flagged kinds.
void clear_ai_include_flags() {
    std::fill(std::begin(g_adaptive.ai_include_flags), std::end(g_adaptive.ai_include_flags), 0);
}
