/*
 * Converts C2 curve codes to decibels of current: the code gives the share of the range's full
 * scale, and full scale over sense resistance gives the current. One path converts a single
 * displayed point, the other stores the constant part of that sum for a system, so both must use
 * the same resistance, range and correction.
 */
#include "run/c2_current.h"

#include <cmath>

#include "curves/display.h"
#include "curves/limits.h"
#include "curves/units.h"
#include "run/run_state.h"
#include "run/stat_data_file.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

bool amplifier_on_b(const LoadedType& loaded, int s) {
    return g_settings.ext_amplifier != 0 && loaded.setup.OUT_CH[s] == 1;
}

double sense_resistance(const LoadedType& loaded, int s) {
    return amplifier_on_b(loaded, s) ? g_settings.ext_amp_rs : 0.05;
}

double full_scale(const LoadedType& loaded, int s) {
    const int code = loaded.setup.channel_gain[s][2];
    return code >= 0 && code < 18 ? g_range_full_scale[code] : g_range_full_scale[0];
}

// Entry r is 8 / (8 - r), as 8 / (8 - 4) = 2 for r = 4.
constexpr double kWindow[8] = {1, 8.0 / 7, 4.0 / 3, 8.0 / 5, 2, 8.0 / 3, 4, 8};

}  // namespace

double c2_point_to_current_db(const LoadedType& loaded, short value, int) {
    const int s = get_active_system_slot();
    double v = value;
    const int r = shown_range(loaded, s, 4), o = shown_offset(loaded, s, 4);
    // Undoes the display zoom: r = 4, o = 0 and a value of 2048 give 2048 / 2 + 2048 = 3072, which
    // is 60 - 80 = -20 dB below, so u = 0.1.
    if (r > 0 && r < 8) v = std::ceil(v / kWindow[r] + 512.0 * (r - o));
    const double u = std::pow(10.0, (80 - v * 0.01953125) * -0.05);
    const double rs = sense_resistance(loaded, s);
    if (u <= 0 || rs <= 0) return 0;
    const double i = u * full_scale(loaded, s) / rs;
    if (i <= 0) return 0;
    return 20 * std::log10(i) + (amplifier_on_b(loaded, s) ? run_state.current_correction : 0.0);
}

void set_c2_current_offset(LoadedType& loaded, int system) {
    const int s = system;
    const double rs = sense_resistance(loaded, s);
    double offset = 0;
    if (rs > 0) {
        const double g = full_scale(loaded, s) / rs;
        if (g > 0)
            offset = 20 * std::log10(g) +
                     (amplifier_on_b(loaded, s) ? run_state.current_correction : 0.0);
    }
    for (int g = 0; g <= 5; ++g) run_state.curve_unit_offset[s][g] = 0.0;
    // Must follow the loop, which clears entry 4 too.
    run_state.curve_unit_offset[s][4] = offset;
    loaded.setup.channel_gain[s][4] = 4;
}

void reset_current_correction(int) {
    run_state.current_correction = 0.0;
}
