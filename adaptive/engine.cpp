#include "adaptive/engine.h"

#include <algorithm>
#include <iterator>

#include "adaptive/state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kDigits[AI_KINDS] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
constexpr int kGroups[AI_KINDS] = {0, 1, 2, 3, 4, 5, 6, 8, 10};
constexpr int kGroupPoints = 501;

enum Kind { A, B, C, D, C2, PHASE, THD, BL, R23 };

bool enabled(int s, int g) {
    return g >= 0 && g < GROUP_COUNT && g_typedb.loaded.setup.group_enabled[s][g] == 1;
}
bool r23_input_enabled(int s, int t) {
    const int g = g_typedb.loaded.setup.R23_IN[t][s];
    if (g < 0 || g >= GROUP_COUNT) return false;
    return g_typedb.loaded.setup.group_enabled[s][g] == 1 ||
           g_typedb.loaded.setup.group_enabled[s][g] == 3;
}
bool c2_measured(int s) {
    return enabled(s, 2) && g_typedb.loaded.setup.lin_log[s][2] == 0 &&
           g_typedb.loaded.setup.filter_type[s][2] > 0;
}
int points(int s) {
    return std::clamp<int>(g_typedb.loaded.setup.POINT[s], 0, AI_POINTS);
}
bool valid(int s, int t) {
    return s >= 0 && s < SYSTEM_COUNT && t >= 0 && t < CHAIN_STEPS;
}

int band2_offset(int s) {
    return 6000 + s * 1000;
}
int band3_offset(int s) {
    return 6500 + s * 1000;
}

std::int16_t clamped(int v) {
    return static_cast<std::int16_t>(std::clamp(v, 0, 4095));
}

void copy_block(std::int16_t* to, const std::int16_t* from, int offset, int n) {
    std::copy(from + offset, from + offset + n, to + offset);
}

// Saved and working limits, upper and lower, of the block at `offset`.
void save_block(int s, int offset) {
    copy_block(g_typedb.loaded.curves.ai_upper_limit_x, g_typedb.loaded.curves.upper_limit_x,
               offset, points(s));
    copy_block(g_typedb.loaded.curves.ai_lower_limit_x, g_typedb.loaded.curves.lower_limit_x,
               offset, points(s));
}
void restore_block(int s, int offset) {
    copy_block(g_typedb.loaded.curves.upper_limit_x, g_typedb.loaded.curves.ai_upper_limit_x,
               offset, points(s));
    copy_block(g_typedb.loaded.curves.lower_limit_x, g_typedb.loaded.curves.ai_lower_limit_x,
               offset, points(s));
}

bool buffers_ready(int s) {
    return g_typedb.loaded.curves.upper_limit_x && g_typedb.loaded.curves.lower_limit_x &&
           g_typedb.loaded.curves.ai_upper_limit_x && g_typedb.loaded.curves.ai_lower_limit_x &&
           g_typedb.loaded.curves.ai_ave_R_data[s] && g_typedb.loaded.curves.ai_ave_U_data[s];
}

}  // namespace

int ai_kind_digit(int k) {
    return kDigits[k];
}
int ai_input_offset(int k) {
    return kGroups[k] * kGroupPoints;
}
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

bool ai_kind_measured(int s, int k, int t) {
    if (!valid(s, t)) return false;
    switch (k) {
        case A:
        case B:
        case C:
        case D:
            return enabled(s, k);
        case C2:
            return c2_measured(s);
        case PHASE:
            return g_typedb.loaded.setup.P_ON[t][s] == 1;
        case THD:
            return enabled(s, g_typedb.loaded.setup.T_IN[t][s]) &&
                   g_typedb.loaded.setup.T_ON[t][s] == 1;
        case BL:
            return enabled(s, 2) && g_typedb.loaded.setup.B_ON[t][s] == 1;
        case R23:
            return r23_input_enabled(s, t) && g_typedb.loaded.setup.R23_ON[t][s] == 1;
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
    const std::int64_t q = sum >= 0 ? (sum + d / 2) / d : -((-sum + d / 2) / d);
    return static_cast<std::int16_t>(q);
}

void update_ai_averages(int s, int t) {
    if (!valid(s, t) || !buffers_ready(s) || !g_typedb.loaded.curves.input_data) return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (g_typedb.loaded.setup.ai_limits_on[s][k] != 1 || !ai_kind_measured(s, k, t)) continue;
        const std::int64_t n = g_typedb.loaded.setup.ai_count_r[s][k];
        std::int16_t* r = g_typedb.loaded.curves.ai_ave_R_data[s] + k * AI_POINTS;
        const std::int16_t* x = g_typedb.loaded.curves.input_data + ai_input_offset(k);
        for (int i = 0; i < points(s); ++i) r[i] = ai_next_average(r[i], n, x[i]);
        shift_ai_limits_of_kind(s, k, t);
    }
}

void count_ai_included(int s, int t) {
    if (!valid(s, t)) return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (g_typedb.loaded.setup.ai_limits_on[s][k] != 1) continue;
        bool counted = false;
        switch (k) {
            case C2:
                counted = enabled(s, 2) && g_typedb.loaded.c2_available[s] == 1;
                break;
            case PHASE:
                counted = g_typedb.loaded.setup.P_ON[t][s] == 1;
                break;
            case THD:
                counted = g_typedb.loaded.setup.T_ON[t][s] == 1;
                break;
            case BL:
                counted = g_typedb.loaded.setup.B_ON[t][s] == 1;
                break;
            case R23:
                counted = g_typedb.loaded.setup.R23_ON[t][s] == 1;
                break;
            default:
                counted = enabled(s, k);
                break;
        }
        std::int32_t& n = g_typedb.loaded.setup.ai_count_r[s][k];
        if (counted && n < AI_COUNT_MAX) ++n;
    }
}

void shift_ai_limits(int s, int t) {
    if (!valid(s, t)) return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (g_typedb.loaded.setup.ai_limits_on[s][k] == 1 && ai_kind_measured(s, k, t))
            shift_ai_limits_of_kind(s, k, t);
    }
}

void shift_ai_limits_of_kind(int s, int k, int t) {
    if (!valid(s, t) || k < 0 || k >= AI_KINDS || !buffers_ready(s)) return;
    if (g_typedb.loaded.setup.ai_limits_on[s][k] != 1 ||
        g_typedb.loaded.setup.ai_count_r[s][k] == 0)
        return;
    const std::int16_t* r = g_typedb.loaded.curves.ai_ave_R_data[s] + k * AI_POINTS;
    const std::int16_t* u = g_typedb.loaded.curves.ai_ave_U_data[s] + k * AI_POINTS;
    const bool move_lower = k == B    ? g_typedb.loaded.setup.filter_type[s][1] == 0
                            : k == D  ? g_typedb.loaded.setup.filter_type[s][3] == 0
                            : k == C2 ? g_typedb.loaded.setup.filter_type[s][2] == 0
                                      : k != THD;
    const bool bands = k == A && g_typedb.loaded.extra_limits_on[t][s] == 1;
    auto move = [&](int offset, int i, int d) {
        g_typedb.loaded.curves.upper_limit_x[offset + i] =
            clamped(g_typedb.loaded.curves.ai_upper_limit_x[offset + i] + d);
        if (move_lower)
            g_typedb.loaded.curves.lower_limit_x[offset + i] =
                clamped(g_typedb.loaded.curves.ai_lower_limit_x[offset + i] + d);
    };
    const int block = ai_limit_offset(s, k);
    for (int i = 0; i < points(s); ++i) {
        const int d = r[i] - u[i];
        move(block, i, d);
        if (bands) {
            move(band2_offset(s), i, d);
            move(band3_offset(s), i, d);
        }
    }
}

void save_ai_limits(int s, int code) {
    if (s < 0 || s >= SYSTEM_COUNT || !buffers_ready(s)) return;
    const bool all = code == 5;
    auto row = [&](int c, bool condition, int offset) {
        if ((all || code == c) && condition) save_block(s, offset);
    };
    row(1, enabled(s, 0), ai_limit_offset(s, A));
    row(7, enabled(s, 0), band2_offset(s));
    row(8, enabled(s, 0), band3_offset(s));
    row(2, enabled(s, 1), ai_limit_offset(s, B));
    row(3, enabled(s, 2), ai_limit_offset(s, C));
    row(4, enabled(s, 3), ai_limit_offset(s, D));
    row(9, c2_measured(s), ai_limit_offset(s, C2));
    row(10, enabled(s, 0), ai_limit_offset(s, PHASE));
    row(11, enabled(s, 0) || enabled(s, 1) || enabled(s, 3), ai_limit_offset(s, THD));
    row(13, enabled(s, 2), ai_limit_offset(s, BL));
    row(14, enabled(s, 1) || enabled(s, 3), ai_limit_offset(s, R23));
}

void restore_ai_limits(int s, int code, int t) {
    if (!valid(s, t) || !buffers_ready(s)) return;
    const bool all = code == 5;
    const std::int32_t* included = g_adaptive.ai_include_flags;
    auto row = [&](int c, int k, bool condition) {
        if (!(all || code == c) || !condition || included[k] != 0) return;
        restore_block(s, ai_limit_offset(s, k));
        if (k == A && g_typedb.loaded.extra_limits_on[t][s] == 1) {
            restore_block(s, band2_offset(s));
            restore_block(s, band3_offset(s));
        }
    };
    row(1, A, enabled(s, 0));
    row(2, B, enabled(s, 1));
    row(3, C, enabled(s, 2));
    row(4, D, enabled(s, 3));
    row(9, C2, c2_measured(s));
    row(10, PHASE, enabled(s, 0) && g_typedb.loaded.setup.P_ON[t][s] == 1);
    row(11, THD,
        enabled(s, g_typedb.loaded.setup.T_IN[t][s]) && g_typedb.loaded.setup.T_ON[t][s] == 1);
    row(13, BL, enabled(s, 2) && g_typedb.loaded.setup.B_ON[t][s] == 1);
    row(14, R23, r23_input_enabled(s, t) && g_typedb.loaded.setup.R23_ON[t][s] == 1);
}

void take_over_ai_averages() {
    if (!g_typedb.loaded.curves.ai_ave_R_data[0] || !g_typedb.loaded.curves.ai_ave_U_data[0])
        return;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (g_adaptive.ai_include_flags[k] != 1) continue;
        g_typedb.loaded.setup.ai_kind_available[0][k] = 1;
        g_typedb.loaded.setup.ai_limits_on[0][k] = 0;
        g_typedb.loaded.setup.AI_ON[0] = 0;
        g_typedb.loaded.setup.ai_count_x[0][k] = g_typedb.loaded.setup.ai_count_r[0][k];
        copy_block(g_typedb.loaded.curves.ai_ave_U_data[0], g_typedb.loaded.curves.ai_ave_R_data[0],
                   k * AI_POINTS, points(0));
    }
}

void clear_ai_include_flags() {
    std::fill(std::begin(g_adaptive.ai_include_flags), std::end(g_adaptive.ai_include_flags), 0);
}
