/*
 * Works on the measured curves against their limits and compensation curves. Limit blocks are
 * numbered as in the Include choice, and one lookup turns a number into a limit offset, a measured
 * group and an enable flag, which both widening and resetting use. The compensation functions
 * rewrite measured curves in place, either the plain set (target 0) or the second set, which is
 * touched only where smoothing is on. Compensating against a reference channel first saves the
 * untouched channel A curve, and making a master compensation curve later compares those saved
 * curves to detect a drift in level.
 */
#include "curves/limits.h"

#include <algorithm>
#include <cmath>

#include "app/boxes.h"
#include "curves/curve_math.h"
#include "curves/curves_state.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// What a block number resolves to. Include obeys `on`, while a reset ignores it and clears
// disabled blocks as well.
struct LimitBlock {
    int offset = 0;           // first point in upper_limit_x / lower_limit_x
    int group = 0;            // measured group that Include takes
    bool upper_only = false;  // the noise check has no lower curve
    bool on = false;          // Include acts
};

// Returns false and leaves `out` alone for a number without a block, such as 5 or 6. The limit
// offset and the measured group are separate because several limit blocks can be checked against
// one measured curve.
bool find_limit_block(const LoadedType& loaded, int s, int block, LimitBlock& out) {
    const TypeSetup& t = loaded.setup;
    switch (block) {
        case 1:
        case 2:
        case 3:
        case 4: {
            const int ch = block - 1;
            out = {limit_channel_offset(s, ch), ch, false, t.group_enabled[s][ch] == 1};
            return true;
        }
        // Blocks 7 and 8 are further limit bands of channel A: they have their own limit storage
        // but take the same measured group and enable flag as block 1.
        case 7:
            out = {limit_band2_offset(s), GROUP_A, false, t.group_enabled[s][GROUP_A] == 1};
            return true;
        case 8:
            out = {limit_band3_offset(s), GROUP_A, false, t.group_enabled[s][GROUP_A] == 1};
            return true;
        case 9:
            // Measured data comes from GROUP_C2, but the enable flag is that of GROUP_C.
            out = {limit_block_offset(LIMIT_C2, s), GROUP_C2, false,
                   t.group_enabled[s][GROUP_C] == 1};
            return true;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: {
            struct Test {
                int limit, group;
                StepInt TypeSetup::*on;
            };
            // Indexed by block - 10, so the rows must stay in the order of cases 10 to 14. Block
            // 12, for example, picks the noise row, the one that comes out as upper_only.
            static constexpr Test kTests[] = {{LIMIT_PHASE, GROUP_PHASE, &TypeSetup::P_ON},
                                              {LIMIT_THD, GROUP_THD, &TypeSetup::T_ON},
                                              {LIMIT_NOISE, GROUP_NOISE, &TypeSetup::N_ON},
                                              {LIMIT_BL, GROUP_BL, &TypeSetup::B_ON},
                                              {LIMIT_R23, GROUP_R23, &TypeSetup::R23_ON}};
            const Test& x = kTests[block - 10];
            out = {limit_block_offset(x.limit, s), x.group, x.group == GROUP_NOISE,
                   (t.*x.on)[0][s] == 1};
            return true;
        }
        default:
            return false;
    }
}

// The blocks of "all", in the order they are widened.
constexpr int kAllBlocks[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};

// Target 0 is the plain measured set; any other value selects the second set.
std::int16_t* measured_curves(LoadedType& loaded, int target) {
    return target == 0 ? loaded.curves.input_data : loaded.curves.input_data_2;
}

bool smoothing_on(const LoadedType& loaded, int s, int group) {
    return loaded.setup.smooth_d[0][s][group] > 0;
}

bool outside(std::int16_t d, std::int16_t lo, std::int16_t hi) {
    return d < lo || d > hi;
}

// Channel B or D measures what channel A measures, with no filter or one that
// passes the fundamental, so the master compensation applies to it too.
bool follows_channel_a(const LoadedType& loaded, int s, int ch) {
    const TypeSetup& t = loaded.setup;
    if (t.group_enabled[s][ch] != 1) return false;
    if (t.channel_options.MUX[s][ch] != t.channel_options.MUX[s][0]) return false;
    switch (t.filter_type[s][ch]) {
        case 0:
        case 3:
        case 5:
        case 6:
        case 8:
            return true;
        case 1:
        case 2:
        case 4:
        case 7:
            return t.filter_har[s][ch] == 1;
        default:
            return false;
    }
}

}  // namespace

// Turns the one-based system number into a zero-based slot. With multi-system off, or for any
// number but 2 and 3, it is slot 0.
short get_active_system_slot() {
    if (g_settings.multi_system != 0 && g_curves.system_number == 2) return 1;
    if (g_settings.multi_system != 0 && g_curves.system_number == 3) return 2;
    return 0;
}

std::int16_t sen_freq_point_index(const LoadedType& loaded, int system, int points, int step) {
    const int n = clamp_point_count(points);
    if (n <= 1) return 0;
    const double start = loaded.setup.START_FREQ[system];
    const double end = loaded.setup.END_FREQ[system];
    const double sen = loaded.setup.SEN_FREQ[step][system];
    // Places the frequency on a logarithmic sweep. With START 20, END 20000, 100 points and a
    // frequency of 1000, p = 1.699 * 99 / 3 = 56.07, which is cut to point 56.
    const double p = (std::log10(sen) - std::log10(start)) * (n - 1) / std::log10(end / start);
    // A frequency outside START..END, or a span of one frequency, must still
    // name a point of the curve.
    if (!(p > 0)) return 0;
    if (p >= n - 1) return static_cast<std::int16_t>(n - 1);
    return static_cast<std::int16_t>(p);
}

// Tries to bring channel A between its limits by one shift of the whole curve. The result adds 2
// when the curve cannot be made to fit and 1 when the sensitivity point was outside its limits
// before any shift. fit_shift is 0 unless a shift was applied.
int fit_curve_between_limits(LoadedType& loaded, int system, int points, std::int32_t fail_mask,
                             int step) {
    const int n = clamp_point_count(points);
    const std::int16_t* u = loaded.curves.upper_limit_x + limit_channel_offset(system, GROUP_A);
    const std::int16_t* l = loaded.curves.lower_limit_x + limit_channel_offset(system, GROUP_A);
    std::int16_t* d = loaded.curves.input_data;

    g_curves.fit_shift = 0;
    g_curves.sen_point = sen_freq_point_index(loaded, system, n, step);
    const int p = g_curves.sen_point;

    // c is the smallest room below the upper limit and e the smallest above the lower one; a
    // negative value tells how far the curve sticks out on that side.
    int c = CURVE_MAX, e = CURVE_MAX;
    for (int i = 0; i < n; ++i) {
        c = std::min(c, u[i] - d[i]);
        e = std::min(e, d[i] - l[i]);
    }
    int no_fit = 0, out = 0;
    // Checks each point before writing any, so a refused shift leaves the curve whole. The
    // sensitivity point is judged on the values before the shift.
    auto try_shift = [&](int shift) {
        for (int i = 0; i < n; ++i) {
            const int moved = d[i] + shift;
            if (moved < l[i] || moved > u[i]) {
                no_fit = 1;
                return;
            }
        }
        if (n > 0 && outside(d[p], l[p], u[p])) out = 1;
        for (int i = 0; i < n; ++i) d[i] = clamp_code(d[i] + shift);
        g_curves.fit_shift = static_cast<std::int16_t>(shift);
    };
    // The smallest shift that clears the violation is used, provided the other side has room for
    // it. With c = -30 and e = 50 the curve moves down 30 and keeps 20 above the lower limit; with
    // e = 20 no shift could fit.
    if (c < 0 && c + e >= 0) {
        try_shift(c);
    } else if (e < 0 && c + e >= 0) {
        try_shift(-e);
    } else {
        if (n > 0 && outside(d[p], l[p], u[p])) out = 1;
        // No shift fits a curve outside its limits, whatever else the unit
        // failed: its channel A failure stands.
        if (fail_mask & 1) no_fit = 1;
    }
    return no_fit * 2 + out;
}

void include_measure_in_limits(LoadedType& loaded, int answer) {
    const int s = get_active_system_slot();
    // Blocks whose test or channel is off are skipped one by one further down, so "all" means all
    // that are enabled.
    if (answer == kChooseAll) {
        for (int block : kAllBlocks) include_group_in_limits(loaded, s, block);
        return;
    }
    include_group_in_limits(loaded, s, answer);
}

void include_group_in_limits(LoadedType& loaded, int system, int block) {
    LimitBlock b;
    if (!find_limit_block(loaded, system, block, b) || !b.on) return;
    const int n = system_point_count(loaded, system);
    std::int16_t* up = loaded.curves.upper_limit_x + b.offset;
    std::int16_t* lo = loaded.curves.lower_limit_x + b.offset;
    const std::int16_t* m = loaded.curves.input_data + b.group * INPUT_BLOCK;
    for (int i = 0; i < n; ++i) {
        // Limits only ever widen here, so repeated calls gather the envelope of several units.
        // After a reset, with upper at 0 and lower at CURVE_MAX, the first call sets both limits
        // to the measured curve itself.
        up[i] = std::max(up[i], m[i]);
        if (!b.upper_only) lo[i] = std::min(lo[i], m[i]);
    }
}

void reset_all_limits(LoadedType& loaded, ui::Window* parent) {
    // The answer 0 is the one that goes ahead.
    if (ask_yes_no_parent("\n\nDo you want to Reset ALL upper & lower limits?", "Reset Limits",
                          parent) != 0)
        return;
    const int s = get_active_system_slot();
    const int n = system_point_count(loaded, s);
    for (int block : kAllBlocks) {
        LimitBlock b;
        if (!find_limit_block(loaded, s, block, b)) continue;
        // The limits are left crossed on purpose: upper at the bottom and lower at the top, so
        // that the next Include replaces both.
        std::fill_n(loaded.curves.upper_limit_x + b.offset, n, std::int16_t{0});
        if (!b.upper_only)
            std::fill_n(loaded.curves.lower_limit_x + b.offset, n, std::int16_t{CURVE_MAX});
    }
}

void compensate_measured_curve(LoadedType& loaded, int system, int points, int target) {
    const int s = system;
    const int n = clamp_point_count(points);
    const int ref_setting = loaded.setup.C_REF_CH[s];
    if (ref_setting <= 0) return;
    // Setting 1 takes channel B as reference, 2 takes D, and any other positive value takes A
    // itself.
    const int r = ref_setting == 1 ? GROUP_B : ref_setting == 2 ? GROUP_D : GROUP_A;
    if (target != 0 && !smoothing_on(loaded, s, GROUP_A) && !smoothing_on(loaded, s, r)) return;

    std::int16_t* curves = measured_curves(loaded, target);
    std::int16_t* a = curves;
    const std::int16_t* ref = curves + r * INPUT_BLOCK;
    // Saved before the correction below overwrites channel A; make_master_comp_curve needs the
    // uncorrected level.
    std::copy_n(a, n, loaded.curves.measure_ref_test);
    if (loaded.has_master_curve[0][s] == 0) {
        std::copy_n(a, n, loaded.curves.master_ref_test);
        loaded.has_master_test[0][0] = 1;
    }
    if (n == 0) return;
    // Starts above the highest code, so the first point already replaces it.
    int f = 5000;
    for (int i = 0; i < n; ++i) f = std::min<int>(f, ref[i]);
    std::int32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += ref[i] - f;
    const std::int32_t mean = sum / n;
    // With r = A the reference is the point itself, read before it is written.
    for (int i = 0; i < n; ++i) a[i] = clamp_code(a[i] - (ref[i] - f - mean));
}

void compensate_with_reference(LoadedType& loaded, int system, int points, int target) {
    if (target != 0 && !smoothing_on(loaded, system, GROUP_A)) return;
    const int n = clamp_point_count(points);
    std::int16_t* a = measured_curves(loaded, target);
    const std::int16_t* co = loaded.curves.co_curve + system * MAX_POINTS;
    // 2560, not 2047: a unit equal to the compensation curve lies about 10 dB
    // above the middle of the scale.
    for (int i = 0; i < n; ++i) a[i] = clamp_code(a[i] - co[i] + 2560);
}

// Subtracts the deviation stored around 2047, so a compensation curve flat at 2047 changes
// nothing. It undoes what make_master_comp_curve records: input 2100 over a master reference of
// 2000 is stored as 2147, and applying it to 2100 gives 2000 again.
void apply_master_comp_curve(LoadedType& loaded, int system, int points, int target) {
    const int s = system;
    const int n = clamp_point_count(points);
    std::int16_t* curves = measured_curves(loaded, target);
    const std::int16_t* mc = loaded.curves.master_co_curve + s * MAX_POINTS;
    for (int ch : {GROUP_A, GROUP_B, GROUP_D}) {
        const bool applies = ch == GROUP_A ? loaded.setup.group_enabled[s][GROUP_A] == 1
                                           : follows_channel_a(loaded, s, ch);
        if (!applies) continue;
        if (target != 0 && !smoothing_on(loaded, s, ch)) continue;
        std::int16_t* c = curves + ch * INPUT_BLOCK;
        for (int i = 0; i < n; ++i) c[i] = clamp_code(c[i] - (mc[i] - 2047));
    }
}

void make_master_comp_curve(LoadedType& loaded, ui::Window* parent, int points) {
    const int n = clamp_point_count(points);
    // The drift question needs a recorded master level to compare with; without one the curve is
    // made at once.
    if (loaded.has_master_test[0][0] == 1) {
        const std::int16_t* m = loaded.curves.measure_ref_test;
        const std::int16_t* t = loaded.curves.master_ref_test;
        const bool linear = loaded.setup.lin_log[0][GROUP_A] == 1;
        bool deviates = false;
        // Both thresholds stand for 5 dB.
        for (int i = 0; i < n && !deviates; ++i) {
            // Linear codes are compared by ratio, 1.78 being about 5 dB in amplitude. Logarithmic
            // codes are compared by difference, since 80 dB over 4096 codes makes 5 dB 256 codes.
            if (linear)
                deviates = m[i] >= 1.78 * t[i] || 0.56 * t[i] >= m[i];
            else
                deviates = m[i] >= t[i] + 256 || t[i] - 256 >= m[i];
        }
        if (deviates && ask_yes_no_parent("\n\nOutput compress range is > 5db from recorded Master "
                                          "data.\nDo You want to continue:",
                                          "Make new Master Compensation Curve", parent) != 0)
            return;
    }
    for (int i = 0; i < n; ++i)
        loaded.curves.master_co_curve[i] =
            clamp_code(loaded.curves.input_data[i] - loaded.curves.master_ref_curve[i] + 2047);
    loaded.has_master_comp[0][0] = 1;
}

void make_output_compress_curve(LoadedType& loaded, int system, int points) {
    const int s = system;
    const int n = clamp_point_count(points);
    const std::int16_t* d = loaded.curves.input_data;
    std::int16_t* out = loaded.curves.co_out_curve + s * MAX_POINTS;
    int m = 5000;
    for (int i = 0; i < n; ++i) m = std::min<int>(m, d[i]);

    if (loaded.has_out_comp_curve[0][s] != 1) {
        // The first curve is the measured shape, moved down so that its lowest point is 0.
        for (int i = 0; i < n; ++i) out[i] = clamp_code(d[i] - m);
    } else if (n > 0) {
        // Later rounds add the measured shape, freed of its mean, to the curve already stored.
        // With out = 0, 100 and d = 500, 520, the mean is 10, next is -10, 110, and lifting by 10
        // stores 0, 120.
        std::int32_t sum = 0;
        for (int i = 0; i < n; ++i) sum += d[i] - m;
        const std::int32_t mean = sum / n;
        // Unclamped until the curve is lifted, so that its lowest point ends at 0.
        std::int32_t next[MAX_POINTS];
        // Starting from 0 means the curve can only be lifted, never lowered.
        std::int32_t lowest = 0;
        for (int i = 0; i < n; ++i) {
            next[i] = out[i] + d[i] - m - mean;
            lowest = std::min(lowest, next[i]);
        }
        for (int i = 0; i < n; ++i) out[i] = clamp_code(next[i] - lowest);
    }
    std::int32_t highest = 0;
    for (int i = 0; i < n; ++i) highest = std::max<std::int32_t>(highest, out[i]);
    // The peak and the scale mode are stored beside the curve and must be renewed whenever it
    // changes. With no points the peak is 0.
    loaded.out_comp_max[s] = clamp_code(highest);
    loaded.out_comp_lin_log[s] = loaded.setup.lin_log[0][GROUP_A];
}
