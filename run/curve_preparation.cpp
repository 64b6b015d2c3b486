/*
 * Reworks measured curve codes in place: adds level offsets, turns curves into differences from a
 * reference curve, and converts channel C codes to impedance. Pass 0 works on input_data and pass
 * 1 on its smoothed counterpart input_data_2. Because results overwrite their input, a repeated
 * call would apply its step twice, and a curve read as a reference counts as it stands at that
 * moment. So the C2 difference taken from the codes of C depends on whether C has already become
 * impedance.
 */
#include "run/curve_preparation.h"

#include <algorithm>
#include <cmath>

#include "curves/limits.h"
#include "curves/units.h"
#include "engine/engine_state.h"
#include "run/c2_current.h"
#include "run/links.h"
#include "run/run_state.h"
#include "settings/calibration.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

std::int16_t clamp_code(double v) {
    return static_cast<std::int16_t>(std::clamp(v, 0.0, static_cast<double>(CURVE_MAX)));
}

// Limits the stored count, so that the loops over a curve stay within MAX_POINTS; a count of 0 or
// less makes them do nothing.
int points(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
}

std::int16_t* block(std::int16_t* buffer, int group) {
    return buffer + group * INPUT_BLOCK;
}

bool on(const LoadedType& loaded, int s, int g) {
    return loaded.setup.group_enabled[s][g] == 1;
}

// Subtracting codes stands for a ratio only on a dB scale, which is why the relative curves ask
// for this on both the curve and its reference.
bool db_scale(const LoadedType& loaded, int s, int g) {
    return loaded.setup.lin_log[s][g] == 0;
}

bool relative_display(int mode) {
    return mode == 1 || mode == 2;
}

// curve = curve - ref + top, over the system's points.
void make_relative(std::int16_t* curve, const std::int16_t* ref, int n, int top) {
    // A point equal to its reference lands on top, and one 200 codes lower, with top 4095, on
    // 3895. Results outside 0 to CURVE_MAX are held at the limit.
    for (int i = 0; i < n; ++i) curve[i] = clamp_code(curve[i] - ref[i] + top);
}

// The reference of pass 1: the smoothed copy when its group is smoothed.
const std::int16_t* reference(const LoadedType& loaded, int pass, int s, int k, int g) {
    const bool smoothed = pass == 1 && loaded.setup.smooth_d[k][s][g] >= 1;
    return block(smoothed ? loaded.curves.input_data_2 : loaded.curves.input_data, g);
}

// Pass 1 takes just the groups with smoothing on at this step; the others are left alone in
// input_data_2.
bool pass_allowed(const LoadedType& loaded, int pass, int s, int k, int g) {
    return pass == 0 || loaded.setup.smooth_d[k][s][g] >= 1;
}

int out_channel(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.OUT_CH[s], 0, 1);
}

}  // namespace

void apply_input_offsets(const LoadedType& loaded, int system) {
    const int s = system, n = points(loaded, s);
    for (int g = 0; g < 4; ++g) {
        const int offset = loaded.setup.channel_options.MOVE_CUR[s][g];
        if (offset == 0 || !on(loaded, s, g) || !db_scale(loaded, s, g) ||
            loaded.setup.spl_scale[s][g] != 0)
            continue;
        std::int16_t* c = block(loaded.curves.input_data, g);
        for (int i = 0; i < n; ++i) c[i] = clamp_code(c[i] + offset);
        // The backup of group 0 gets the same shift, so that it stays level with the curve it
        // belongs to.
        if (g == 0 && loaded.curves.input_bak_a[0])
            for (int i = 0; i < n; ++i)
                loaded.curves.input_bak_a[0][i] =
                    clamp_code(loaded.curves.input_bak_a[0][i] + offset);
    }
}

void make_c2_relative_curve(const LoadedType& loaded, int step) {
    const int s = get_active_system_slot(), k = step, n = points(loaded, s);
    if (on(loaded, s, 2) && db_scale(loaded, s, 2) && relative_display(loaded.setup.F3_DISP[s])) {
        std::int16_t* c2 = block(loaded.curves.input_data, GROUP_C2);
        const std::int16_t* c = block(loaded.curves.input_data, GROUP_C);
        const double* c_exact = g_run_links.c_level_exact;
        const double* c2_exact = g_run_links.c2_level_exact;
        for (int i = 0; i < n; ++i) {
            // With a positive gain the codes are subtracted, and equal levels give 3071, which is
            // 1024 codes or 20 dB under 4095. Otherwise the unrounded levels serve, as 4095 -
            // (3000.4 - 2900.1) = 3994.7, cut to 3994; if either array is null, C2 stays as it is.
            if (loaded.setup.F3_GAIN[k][s] > 0)
                c2[i] = clamp_code(c2[i] - c[i] + 3071);
            else if (c_exact && c2_exact)
                c2[i] = clamp_code(std::trunc(4095 - (c_exact[i] - c2_exact[i])));
        }
    } else if (g_settings.ext_amplifier != 0 && loaded.setup.OUT_CH[s] == 1) {
        // Reached when C2 is not made relative, on the output where c2_point_to_current_db would
        // add the correction.
        reset_current_correction(s);
    }
}

void make_relative_curves(const LoadedType& loaded, int pass, int step) {
    const int s = get_active_system_slot(), k = step, n = points(loaded, s);
    std::int16_t* buffer = pass == 0 ? loaded.curves.input_data : loaded.curves.input_data_2;
    const auto& mux = loaded.setup.channel_options.MUX[s];
    // Groups 3 and 1 are each compared with group 0 only if they share its MUX setting. Group 0
    // itself is not changed here, so the order of the two does not matter.
    if (on(loaded, s, 0) && mux[0] == mux[3] && db_scale(loaded, s, 3) && db_scale(loaded, s, 0) &&
        relative_display(loaded.setup.F4_DISP[s]) && pass_allowed(loaded, pass, s, k, 3))
        make_relative(block(buffer, 3), reference(loaded, pass, s, k, 0), n, 4095);
    if (on(loaded, s, 0) && mux[0] == mux[1] && db_scale(loaded, s, 1) && db_scale(loaded, s, 0) &&
        relative_display(loaded.setup.F2_DISP[s]) && pass_allowed(loaded, pass, s, k, 1))
        make_relative(block(buffer, 1), reference(loaded, pass, s, k, 0), n, 4095);
    // Runs once, in pass 0, even if neither curve was made relative.
    if (pass == 0) g_run_links.clear_harmonic_points_above_limit(loaded, s, 0, k);
}

void make_thd_relative_curve(const LoadedType& loaded, int pass, int step) {
    const int s = get_active_system_slot(), k = step, n = points(loaded, s);
    const int src = loaded.setup.T_IN[k][s];
    // The range test has to stay first, since the tests after it use src as an index.
    if (src >= 0 && src <= 3 && on(loaded, s, src) && db_scale(loaded, s, src) &&
        loaded.setup.T_ON[k][s] == 1 && relative_display(loaded.setup.T_DISP[k][s]) &&
        pass_allowed(loaded, pass, s, k, GROUP_THD))
        make_relative(
            block(pass == 0 ? loaded.curves.input_data : loaded.curves.input_data_2, GROUP_THD),
            reference(loaded, pass, s, k, src), n, 4095);
    if (pass == 0) g_run_links.clear_points_above_limit(loaded, s, 0, k);
}

void make_hi2_relative_curve(const LoadedType& loaded, int pass, int step) {
    const int s = get_active_system_slot(), k = step, n = points(loaded, s);
    if (!on(loaded, s, 0) || !db_scale(loaded, s, 0) || loaded.setup.H_ON[k][s] != 1 ||
        !pass_allowed(loaded, pass, s, k, GROUP_HI2))
        return;
    std::int16_t* hi2 =
        block(pass == 0 ? loaded.curves.input_data : loaded.curves.input_data_2, GROUP_HI2);
    // Unlike the other relative curves this one asks for no display mode. Equal levels land on
    // 3583, which leaves 512 codes, or 10 dB, up to 4095.
    make_relative(hi2, reference(loaded, pass, s, k, 0), n, 3583);
    if (pass == 0 && loaded.curves.demo_data)
        for (int i = 0; i < n; ++i) loaded.curves.demo_data[DEMO_HI2 + i] = hi2[i];
}

void convert_c_to_impedance(const LoadedType& loaded, int mode, int kind) {
    const int s = get_active_system_slot(), out = out_channel(loaded, s);
    const bool ext = g_settings.ext_amplifier != 0;
    // The level counts in hundredths of a dB: a played level of 600 is 6 dB and brings 14.0 down
    // to about 7.02.
    double v = (ext ? g_settings.ext_amp_vout : 14.0) /
               std::pow(10.0, played_output_level(loaded.setup.OUT_LEVEL2[s]) / 2000.0);
    const double rs = ext && loaded.setup.OUT_CH[s] == 1 ? g_settings.ext_amp_rs
                                                         : 0.05 * g_settings.output_cal[out];
    if (mode == 2) v *= g_settings.impedance_cal[out];
    const int range = loaded.setup.channel_gain[s][2];
    // The current is u times full scale over rs, so k / u is the resistance of the whole loop; rs
    // and the wiring are then subtracted to leave the unit.
    const double k = v * rs / (range >= 0 && range < 18 ? g_range_full_scale[range] : 1.0);
    const bool db = db_scale(loaded, s, 2);
    auto amplitude = [db](double code) {
        return db ? std::pow(10.0, (80 - code * 0.01953125) * -0.05) : code / 4095;
    };

    // Mode 2 converts the single value behind measured_re instead of a curve. The result replaces
    // the code, and a code that is not positive gives 0.
    if (mode == 2) {
        double* re = g_run_links.measured_re;
        if (!re) return;
        double z = 0;
        if (*re > 0) {
            const double u = amplitude(*re);
            if (u > 0) {
                z = k / u - rs - g_settings.load_cal[out];
                if (kind == 1) z *= engine_state.run_constant_a;
                if (kind == 2) z *= engine_state.run_constant_b;
            }
        }
        *re = z;
        return;
    }
    // The wiring between the sense resistance and the unit comes off as it
    // does from the Re, so that a load reads alike on the curve and the Re.
    const double series = series_ohm(out, rs, engine_state.run_constant_b);
    std::int16_t* c =
        block(mode == 0 ? loaded.curves.input_data : loaded.curves.input_data_2, GROUP_C);
    for (int i = 0, n = points(loaded, s); i < n; ++i) {
        const double u = amplitude(c[i]);
        // No amplitude means no current, so the point goes to the top of the scale and the
        // division by u is avoided. This can happen only on the linear scale, at code 0 or below.
        if (u <= 0) {
            c[i] = CURVE_MAX;
            continue;
        }
        const double z = k / u - rs - series;
        // On the dB scale 4096 codes span 50 dB above 1 ohm, so 10 ohms give 1638; below 1 ohm the
        // clamp holds 0. On the linear scale 4095 stands for 50 ohms, so 8 ohms give 655.
        const double code = db ? (z > 0 ? 4096 * 20 * std::log10(z) / 50 : 0) : 4095 * z / 50;
        c[i] = clamp_code(std::trunc(code));
    }
}
