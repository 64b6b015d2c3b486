/*
 * Turns the values read from a type's text into the 12-bit points its curves are held in.
 * store_curve_points picks the destination buffer and the conversion by the same target number and
 * runs the values through; phase and C2 limits have store functions of their own. The conversions
 * end in to_point, which rounds, bounds and counts in g_transfer what lies beyond the scale. They
 * take ranges, display modes and the linear or dB choice from loaded.setup, so the setup has to be
 * filled before curve points are stored.
 */
#include "transfer/conversions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "curves/display.h"
#include "curves/units.h"
#include "transfer/line_finder.h"
#include "transfer/state.h"
#include "typedb/curve_buffers.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

// Steps beyond the scale that still count as its edge: the text writes some
// values to a tenth of a dB, 8 steps.
constexpr double kEdgeSteps = 16;

// Nearest, not truncated: a value written with two decimals comes back to
// the point it was written from.
int to_point(double p) {
    // The negated range test also counts a NaN, which the next line then stores as 0. With
    // CURVE_MAX at 4095, a result of 4096 is bounded without being counted, while 4111 is counted.
    if (!(p > -kEdgeSteps && p < CURVE_MAX + kEdgeSteps)) ++g_transfer.points_beyond_scale;
    if (!(p > 0)) return 0;
    if (p >= CURVE_MAX) return CURVE_MAX;
    return static_cast<int>(std::lround(p));
}

double db_top(int index) {
    return g_range_top_db[std::clamp<int>(index, 0, std::size(g_range_top_db) - 1)];
}
double volt_top(int index) {
    return g_range_full_scale[std::clamp<int>(index, 0, std::size(g_range_full_scale) - 1)];
}
// Channel C is written on its 50 dB (50 ohm) scale whatever its range.
constexpr double kChannelCTop = 50;
int sensitivity_index(int mux) {
    switch (mux) {
        case 12:
            return 1;
        case 13:
            return 2;
        case 21:
            return 3;
        case 22:
            return 4;
        case 23:
            return 5;
        default:
            return 0;
    }
}

// A linear value of a channel written in millivolts when its own range
// index is above 3 (the export multiplied it by 1000).
double unscaled(const LoadedType& loaded, int channel, double v) {
    const TypeSetup& t = loaded.setup;
    // Channel C is left alone because its text is on the fixed 50 scale, which has no millivolt
    // form.
    if (channel < 0 || channel > 3 || channel == 2) return v;
    if (t.lin_log[0][channel] == 1 && t.channel_gain[0][channel] >= kFirstMillivoltRange)
        return v / 1000;
    return v;
}

}  // namespace

SplScale spl_scale_of(const LoadedType& loaded, int channel, int system,
                      const double* sensitivity) {
    const TypeSetup& t = loaded.setup;
    const int s = std::clamp(system, 0, 2), ch = std::clamp(channel, 0, 3);
    // The level at the top of the channel's range: 94 dB plus the microphone's sensitivity plus
    // the range's top. Rounded up to the next 10 dB it selects the scale. With c = 114, x is 12
    // and the index 9; were that scale's top 120, steps would be 6 x 51.2 = 307.2, cut to 307.
    const double c = 94 + sensitivity[sensitivity_index(t.channel_options.MUX[s][ch])] +
                     db_top(t.channel_gain[s][ch]);
    // The bounds 6 and 21 keep 21 - x within 0..15, so SPL_RANGE_TOPS needs those 16 entries.
    const int x = std::clamp(static_cast<int>(std::ceil(c / 10)), 6, 21);
    const double top = SPL_RANGE_TOPS[21 - x];
    return {21 - x, top, static_cast<int>(std::trunc((top - c) * 4096 / 80))};
}

int value_to_point(const LoadedType& loaded, int row, double x, int system, int mode) {
    const TypeSetup& t = loaded.setup;
    const int s = std::clamp(system, 0, 2);
    // THD (row 6) is always in dB; a channel row is in dB while its lin_log is 0. Another row ends
    // as point 0 below.
    const bool db = row == 6 || (row >= 0 && row < 4 && t.lin_log[s][row] == 0);
    if (!db) {
        if (row < 0 || row > 3) return 0;
        return to_point(x * 4096 / (row == 2 ? kChannelCTop : volt_top(t.channel_gain[s][row])));
    }
    // On channel C, 25 gives 2048 whether it stands for dB or ohms, since both forms use the same
    // top.
    if (row == 2) return to_point(x * 4096 / kChannelCTop);
    if ((row == 1 && t.F2_GAIN[0][s] == 1) || (row == 3 && t.F4_GAIN[0][s] == 1) ||
        (row == 6 && t.T_GAIN[0][s] == 1))
        x += 20;
    // The tests from here on run in order of precedence: display mode, relative scale, dB SPL
    // scale, then the channel's own range. Changing the order changes how a setup with several of
    // them set is read.
    const int disp = row == 1   ? t.F2_DISP[s]
                     : row == 3 ? t.F4_DISP[s]
                     : row == 6 ? t.T_DISP[0][s]
                                : 0;
    // In these display modes the top of the scale is 0 dB and one dB is 51.2 steps, so -40 dB
    // gives 2048.
    if (disp == 1 || disp == 2) return to_point((80 + x) * 51.2);
    // THD has no range of its own; it is scaled by the channel it was measured from.
    const int ch = std::clamp(row == 6 ? static_cast<int>(t.T_IN[0][s]) : row, 0, 3);
    const int g = t.spl_gain[s][row];
    const int spl = t.spl_scale[s][row];
    if (g != 0 && spl != 1) return to_point((80 - (relative_scale_level(g) - x)) * 51.2);
    if (spl == 1) {
        // Uses the sensitivities held for the import, not those in g_settings.
        const SplScale r = spl_scale_of(loaded, ch, s, g_transfer.spl_sensitivity_import);
        if (mode == 1) return to_point((80 - (r.top - x)) * 51.2);
        // The curve was written as held, its steps below the stored points.
        return to_point(static_cast<double>(std::lround((80 - (r.top - x)) * 51.2) + r.steps));
    }
    // Example: with a range top of 20 dB, a value of 0 dB gives (80 - 20) x 51.2 = 3072.
    return to_point((80 - (db_top(t.channel_gain[s][ch]) - x)) * 51.2);
}

int phase_to_point(const LoadedType& loaded, double x, int system, int k) {
    const TypeSetup& t = loaded.setup;
    const int s = std::clamp(system, 0, 2);
    const int m = t.P_SCALE[0][s], p2 = t.P_ST2XPT[0][s], p4 = t.P_ST4XPT[0][s];
    if (m < 0 || m > 3) return 0;
    // The range in degrees depends on the point: 360 at first, 720 from p2 in scales 1 and 3, 1440
    // from p4 in scales 2 and 3. So 180 degrees gives 3071 where the range is 360, but 2559 where
    // it is 720.
    double r = 360;
    if ((m == 1 && k >= p2) || (m == 3 && p2 <= k && k < p4)) r = 720;
    if ((m == 2 || m == 3) && k >= p4) r = 1440;
    // The export writes (p - 2047) x R / 2047 bounded to -R..R. R itself is
    // the top of the scale, as x x 2047.5 / R + 2047.5 reads it (the export
    // bounds 4094 and 4095 to it alike); every point below comes back by the
    // inverse of the export's conversion.
    return to_point(x == r ? CURVE_MAX : x * 2047 / r + 2047);
}

int c2_level_to_point(const LoadedType& loaded, double x, int system, double reference) {
    if (loaded.setup.F3_DISP[std::clamp(system, 0, 2)] == 1) return to_point((80 + x) * 51.2);
    // `reference` is the level at the top of the scale: with 60, a value of 40 gives (80 - 20) x
    // 51.2 = 3072.
    return to_point((80 - (reference - x)) * 51.2);
}

int percent_to_point(double x) {
    // 0 % sits at 2048 and -100 % at 0; 100 % gives 4096, which to_point bounds to CURVE_MAX.
    return to_point(x * 2048 / 100 + 2048);
}

int level_to_point_rel(const LoadedType& loaded, double x, int system) {
    return to_point((80 - (db_top(loaded.setup.N_GAIN[0][std::clamp(system, 0, 2)]) - x)) * 4096 /
                    80);
}

int level_to_point_b(double x) {
    // 0 dB is the middle, 2048, with 40 dB to either side: -10 dB gives 1536.
    return to_point(2048 + x * 4096 / 80);
}

namespace {

// The limit blocks of targets 8 and on: which side and where in it.
struct LimitBlock {
    bool upper;
    int offset;
};
// Indexed by target - 8, so the order is the numbering of targets 8 to 18 and must match the cases
// in store_curve_points.
constexpr LimitBlock kLimitBlocks[] = {
    {true, limit_band2_offset(0)},
    {false, limit_band2_offset(0)},
    {true, limit_band3_offset(0)},
    {false, limit_band3_offset(0)},
    {true, LIMIT_THD},
    {false, LIMIT_THD},
    {true, LIMIT_NOISE},
    {true, LIMIT_BL},
    {false, LIMIT_BL},
    {true, LIMIT_R23},
    {false, LIMIT_R23},
};

}  // namespace

// The target is resolved first; an unknown one returns before anything is changed. Values are
// stored from `start` on, and points from MAX_POINTS up are dropped.
void store_curve_points(LoadedType& loaded, int row, const double* values, int count, int start,
                        int target, bool head_on) {
    const TypeSetup& t = loaded.setup;
    const int ch = std::clamp(row, 0, 3);
    std::int16_t* curve = nullptr;
    std::int16_t* flag = nullptr;
    switch (target) {
        case 0:
            curve = loaded.curves.upper_limit_x + limit_channel_offset(0, ch);
            break;
        case 1:
            curve = loaded.curves.lower_limit_x + limit_channel_offset(0, ch);
            break;
        case 2:
            curve = loaded.curves.co_curve, flag = &loaded.has_comp_curve[0][0];
            break;
        case 3:
            curve = loaded.curves.co_out_curve, flag = &loaded.has_out_comp_curve[0][0];
            break;
        case 4:
            curve = loaded.curves.master_co_curve, flag = &loaded.has_master_comp[0][0];
            break;
        case 5:
            curve = loaded.curves.master_ref_curve, flag = &loaded.has_master_curve[0][0];
            break;
        case 6:
            curve = loaded.curves.master_ref_test, flag = &loaded.has_master_test[0][0];
            break;
        case 7:
            curve = loaded.curves.best_fit_ref_curve, flag = &loaded.has_best_fit;
            break;
        default: {
            if (target < 8 || target >= 8 + std::ssize(kLimitBlocks)) return;
            const LimitBlock& b = kLimitBlocks[target - 8];
            curve =
                (b.upper ? loaded.curves.upper_limit_x : loaded.curves.lower_limit_x) + b.offset;
            break;
        }
    }
    if (!curve || !values || start < 0) return;
    // Converted in place, so it is tied to the start of the row: a continuation with a later start
    // must not convert it again. out_comp_lin_log has to be set by then.
    if (target == 3 && start == 0) {
        // The compressor level came in tenths of a dB; the record holds MAX.
        const double level = loaded.out_comp_max[0] / 10.0;
        // Example: 100 tenths are 10 dB, which becomes 512 in dB or 0.3162 x 4096 = 1295 in linear
        // form.
        const double max = loaded.out_comp_lin_log[0] != 0 ? std::pow(10.0, -level / 20) * 4096
                                                           : level * 4096 / 80;
        // Off the code scale it is refused with the type's other values.
        loaded.out_comp_max[0] =
            static_cast<std::int16_t>(std::clamp(std::trunc(max), -32768.0, 32767.0));
    }
    int non_zero = 0;
    for (int i = 0; i < count; ++i) {
        const int e = start + i;
        if (e >= MAX_POINTS) break;
        const double v = values[i];
        if (v != 0) ++non_zero;
        int p = 0;
        switch (target) {
            case 0:
            case 1:
            case 2:
            case 8:
            case 9:
            case 10:
            case 11:
                p = value_to_point(loaded, row, unscaled(loaded, row, v), 0, 0);
                break;
            case 3: {
                const int level = t.OUT_LEVEL2[0] / 10;
                // Undoes the formula of the "Compress Output" row, so `level` must be the same
                // integer quotient in both places. In volts, v = r gives point 0 and 0 V gives
                // 4096, bounded to CURVE_MAX.
                if (loaded.out_comp_lin_log[0] != 0) {
                    const double r = level == 0 ? 14 : 14 / std::pow(10.0, level / 2000.0);
                    p = to_point((1 - v / r) * 4096);
                } else {
                    p = to_point((v * 10 - level) / 1.953125);
                }
                break;
            }
            case 4:
                // A difference curve: 2047 stands for no change, and -10 dB gives 2047 - 512 =
                // 1535.
                if (t.lin_log[0][0] == 0) {
                    p = to_point(v * 4096 / 80 + 2047);
                } else {
                    const int gain = t.channel_gain[0][0];
                    p = to_point((gain >= kFirstMillivoltRange ? v / 1000 : v) * 4096 /
                                     volt_top(gain) +
                                 2047);
                }
                break;
            case 5:
            case 6:
                p = value_to_point(loaded, 0, unscaled(loaded, 0, v), 0, 0);
                break;
            case 7:
            case 12:
            case 13:
                // These are not passed through unscaled, because the writer puts them out without
                // the factor 1000.
                p = value_to_point(loaded, row, v, 0, 0);
                break;
            case 14:
                p = level_to_point_rel(loaded, v, 0);
                break;
            case 15:
            case 16:
                p = percent_to_point(v);
                break;
            default:
                p = level_to_point_b(v);
                break;
        }
        curve[e] = static_cast<std::int16_t>(p);
        // The flag is raised when the type's last point is stored, so a row that stops short
        // leaves it as it was. Nothing here clears it.
        if (flag && e == t.POINT[0] - 1 && (non_zero > 0 || head_on)) *flag = 1;
    }
}

void store_phase_limit_points(LoadedType& loaded, const double* values, int count, int start,
                              int which) {
    std::int16_t* curve =
        (which == 0 ? loaded.curves.upper_limit_x : loaded.curves.lower_limit_x) + LIMIT_PHASE;
    // Points before 0 are skipped one by one, and the rest of the row is still stored. The point
    // index goes along because the phase range changes over the curve.
    for (int i = 0; i < count && start + i < MAX_POINTS; ++i)
        if (start + i >= 0)
            curve[start + i] =
                static_cast<std::int16_t>(phase_to_point(loaded, values[i], 0, start + i));
}

void store_c2_limit_points(LoadedType& loaded, const double* values, int count, int start,
                           int which, double reference) {
    // The C2 limits are levels in dB, so with a linear channel C the stored ones stay untouched.
    if (loaded.setup.lin_log[0][2] != 0) return;
    // The upper side is 1 here, while store_phase_limit_points takes 0 for it.
    std::int16_t* curve =
        (which == 1 ? loaded.curves.upper_limit_x : loaded.curves.lower_limit_x) + LIMIT_C2;
    for (int i = 0; i < count && start + i < MAX_POINTS; ++i)
        if (start + i >= 0)
            curve[start + i] =
                static_cast<std::int16_t>(c2_level_to_point(loaded, values[i], 0, reference));
}
