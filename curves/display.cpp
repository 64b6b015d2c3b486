/*
 * Scales curves for display and shifts those shown in SPL to fit a range. For display, a code is
 * resolved to its curve and a kind of scaling, and the active system's points go scaled into
 * gfx_old_x while the stored curve stays as it is. Ranging moves the stored curves instead and
 * records range and shift in the type's setup, where the apply functions read the shift to move
 * curves back. Each ranging moves by the full shift again, so the old one must be taken back
 * first.
 */
#include "curves/display.h"

#include <cmath>
#include <cstdint>

#include "curves/curve_codes.h"
#include "curves/curve_math.h"
#include "curves/curves_state.h"
#include "curves/edit.h"
#include "curves/limits.h"
#include "curves/units.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// full_scale has no system index: it speaks for the first system, and the others keep their stored
// scale.
bool at_full_scale(int system, int group) {
    return system == 0 && g_curves.full_scale[group] != 0;
}

// The range less the offset counts the 512-code steps below the panel: with range 3 and offset 1,
// code 1024 lands on 0 before the zoom. Only the range is clamped, as it indexes LEVEL_ZOOM.
double level_scaled(const LoadedType& loaded, double v, int h, int g) {
    const int r = clamp_index(shown_range(loaded, h, g), 8);
    return (v - (r - shown_offset(loaded, h, g)) * 512) * LEVEL_ZOOM[r];
}

// A fifth of the scale per step on channel C's own panel.
double channel_c_scaled(const LoadedType& loaded, double v, int h) {
    const int r = clamp_index(shown_range(loaded, h, GROUP_C), 5);
    const double step = loaded.setup.lin_log[h][GROUP_C] == 0 ? 819 : 819.2;
    return (v - (r - shown_offset(loaded, h, GROUP_C)) * step) * CHANNEL_C_ZOOM[r];
}

double c2_scaled(const LoadedType& loaded, double v, int h) {
    // Channel C's lin_log decides for C2 as well; when it is not 0 the step is 819.2 codes instead
    // of 512.
    if (loaded.setup.lin_log[h][GROUP_C] == 0) return level_scaled(loaded, v, h, GROUP_C2);
    const int r = clamp_index(shown_range(loaded, h, GROUP_C2), 8);
    return (v - (r - shown_offset(loaded, h, GROUP_C2)) * 819.2) * LEVEL_ZOOM[r];
}

enum class Scaling { None, Level, ChannelC, C2 };

struct ScaledSource {
    const std::int16_t* curve = nullptr;
    Scaling scaling = Scaling::None;
    int group = 0;
};

// The channel limits and data keep the scaling of their channel.
ScaledSource channel_source(LoadedType& loaded, int code, int ch, int h) {
    ScaledSource src{curve_of_code(loaded.curves, code, ch, h), Scaling::None, ch};
    // A group that is no channel has no block and no scale setting to read.
    if (src.curve == nullptr) return {};
    if (ch == GROUP_C)
        src.scaling = Scaling::ChannelC;
    else if (loaded.setup.lin_log[h][ch] == 0)
        src.scaling = Scaling::Level;
    return src;
}

ScaledSource scaled_source(LoadedType& loaded, int code, int ch, int h) {
    switch (code) {
        case 1:
        case 2:
        case 6:
            return channel_source(loaded, code, ch, h);
        // curve_of_code has no curve for 7 and 8, so they are passed on as the limit codes 1 and
        // 2.
        case 7:
            return channel_source(loaded, 1, ch, h);
        case 8:
            return channel_source(loaded, 2, ch, h);
        case 20:
        case 21:
        case 22:
        case 23: {
            // Without the bands the panel shows the channel's own limits.
            ScaledSource src = channel_source(loaded, code == 20 || code == 22 ? 1 : 2, ch, h);
            // Only the curve is swapped, so a band keeps the scaling of its channel.
            if (src.curve != nullptr && loaded.extra_limits_on[0][h] == 1)
                src.curve = curve_of_code(loaded.curves, code, ch, h);
            return src;
        }
        case 35:
        case 36:
        case 37:
            return {curve_of_code(loaded.curves, code, ch, h), Scaling::C2, GROUP_C2};
        case 43:
        case 44:
        case 45:
            return {curve_of_code(loaded.curves, code, ch, h), Scaling::None, GROUP_PHASE};
        case 51:
        case 52:
        case 53:
            return {curve_of_code(loaded.curves, code, ch, h), Scaling::Level, GROUP_THD};
        case 59:
        case 60:
            return {curve_of_code(loaded.curves, code, ch, h), Scaling::Level, GROUP_NOISE};
        case 61:
        case 62:
        case 63:
            return {curve_of_code(loaded.curves, code, ch, h), Scaling::Level, GROUP_BL};
        case 73:
        case 74:
        case 75:
            return {curve_of_code(loaded.curves, code, ch, h), Scaling::Level, GROUP_R23};
        default:
            return {};
    }
}

}  // namespace

double mic_sensitivity_of_input(int input) {
    switch (input) {
        case 12:
            return g_settings.mic_sensitivity[1];
        case 13:
            return g_settings.mic_sensitivity[2];
        case 21:
            return g_settings.mic_sensitivity[3];
        case 22:
            return g_settings.mic_sensitivity[4];
        case 23:
            return g_settings.mic_sensitivity[5];
        default:
            return g_settings.mic_sensitivity[0];
    }
}

namespace {

// 4096 codes span 80 dB: 7 dB gives 358.4, cut to 358. Cutting towards zero gives -7 dB the same
// number of steps, so moving there and back uses equal shifts.
int shift_steps(double shift_db) {
    return static_cast<int>(std::trunc(shift_db * 4096 / 80));
}

// Records the range and shift of entry `entry` measured through channel ch;
// returns the shift in curve codes, 0 when the entry is not shown in SPL.
int range_entry(LoadedType& loaded, int s, int ch, int entry) {
    TypeSetup& t = loaded.setup;
    // Cleared first, so that an entry not shown in SPL keeps no shift from an earlier ranging.
    t.spl_range[s][entry] = 0;
    t.spl_shift[s][entry] = 0.0;
    if (t.spl_scale[s][entry] != 1) return 0;
    const SplRange r =
        spl_range_of(mic_sensitivity_of_input(t.channel_options.MUX[s][ch]), t.channel_gain[s][ch]);
    t.spl_range[s][entry] = static_cast<std::int16_t>(r.range);
    t.spl_shift[s][entry] = r.shift_db;
    return r.steps;
}

// Moves the curves shown on channel ch's SPL scale by `steps` (positive:
// down). Channel A carries its bands and reference curves along.
void move_channel_curves(LoadedType& loaded, int s, int ch, int steps, bool with_data) {
    shift_system_curve(loaded, s, 1, ch, -steps);
    shift_system_curve(loaded, s, 2, ch, -steps);
    if (with_data) shift_system_curve(loaded, s, 3, ch, -steps);
    if (ch != GROUP_A) return;
    if (loaded.extra_limits_on[0][s] == 1)
        for (int code = 20; code <= 23; ++code) shift_system_curve(loaded, s, code, ch, -steps);
    if (loaded.has_comp_curve[0][s] == 1) shift_system_curve(loaded, s, 5, ch, -steps);
    if (loaded.has_master_curve[0][s] == 1) shift_system_curve(loaded, s, 12, ch, -steps);
    if (loaded.has_master_test[0][0] == 1) shift_system_curve(loaded, s, 34, ch, -steps);
    if (loaded.has_best_fit == 1) shift_system_curve(loaded, s, 19, ch, -steps);
}

constexpr int kRangedChannels[] = {GROUP_A, GROUP_B, GROUP_D};

int thd_channel(const LoadedType& loaded, int s) {
    // A stored input outside 0..3 counts as channel A, which keeps the channel index for the MUX
    // and gain look-ups in range.
    const int in = loaded.setup.T_IN[0][s];
    return in >= 0 && in < 4 ? in : GROUP_A;
}

}  // namespace

SplRange spl_range_of(double mic_sensitivity, int gain) {
    const double c = 94 + mic_sensitivity + table_at(g_range_top_db, gain);
    // c is rounded up to tens of dB: 113 gives x = 12 and range 9, with the shift
    // SPL_RANGE_TOPS[9] - 113. The bounds 6 and 21 keep that index within 0..15.
    int x = static_cast<int>(std::ceil(c / 10));
    x = x < 6 ? 6 : x > 21 ? 21 : x;
    SplRange r;
    r.range = 21 - x;
    r.shift_db = SPL_RANGE_TOPS[21 - x] - c;
    r.steps = shift_steps(r.shift_db);
    return r;
}

// Works the steps out again from the stored dB shift with the same rounding as the ranging. A
// channel must also have lin_log 0, THD need not; other groups, channel C included, give 0.
int held_shift_steps(const TypeSetup& t, int system, int group) {
    if (system < 0 || system >= SYSTEM_COUNT) return 0;
    const bool channel = group == GROUP_A || group == GROUP_B || group == GROUP_D;
    if (channel && t.lin_log[system][group] == 0 && t.spl_scale[system][group] == 1)
        return shift_steps(t.spl_shift[system][group]);
    if (group == GROUP_THD && t.spl_scale[system][GROUP_THD] == 1)
        return shift_steps(t.spl_shift[system][GROUP_THD]);
    return 0;
}

int shown_range(const LoadedType& loaded, int system, int group) {
    return at_full_scale(system, group) ? 0 : loaded.setup.display_range[system][group];
}

int shown_offset(const LoadedType& loaded, int system, int group) {
    return at_full_scale(system, group) ? 0 : loaded.setup.display_offset[system][group];
}

void scale_curve_to_buffer(LoadedType& loaded, int code, int ch) {
    const int h = get_active_system_slot();
    const ScaledSource src = scaled_source(loaded, code, ch, h);
    // A code without a curve leaves gfx_old_x untouched; likewise the points from n up keep their
    // old values.
    if (src.curve == nullptr) return;
    const int n = system_point_count(loaded, h);
    for (int i = 0; i < n; ++i) {
        const double v = src.curve[i];
        double scaled = v;
        switch (src.scaling) {
            case Scaling::None:
                break;
            case Scaling::Level:
                scaled = level_scaled(loaded, v, h, src.group);
                break;
            case Scaling::ChannelC:
                scaled = channel_c_scaled(loaded, v, h);
                break;
            case Scaling::C2:
                scaled = c2_scaled(loaded, v, h);
                break;
        }
        // Points off the panel are held at 0 or CURVE_MAX.
        loaded.curves.gfx_old_x[i] = clamp_code_trunc(scaled);
    }
}

void auto_range_channels(LoadedType& loaded, int system, int mode) {
    const int s = system;
    // Channel C is never ranged.
    loaded.setup.spl_range[s][GROUP_C] = 0;
    loaded.setup.spl_shift[s][GROUP_C] = 0.0;
    for (int ch : kRangedChannels) {
        const int steps = range_entry(loaded, s, ch, ch);
        // Mode 1 leaves the measured curve in place; the limits move in every mode.
        if (loaded.setup.spl_scale[s][ch] == 1)
            move_channel_curves(loaded, s, ch, steps, mode != 1);
    }
}

void apply_channel_offsets(LoadedType& loaded, int system) {
    const int s = system;
    for (int ch : kRangedChannels) {
        if (loaded.setup.spl_scale[s][ch] != 1) continue;
        // move_channel_curves negates the steps again, so the curves go up by what ranging took
        // them down. The stored shift is not cleared: a second call would move them once more.
        move_channel_curves(loaded, s, ch, -shift_steps(loaded.setup.spl_shift[s][ch]), true);
    }
}

void auto_range_thd(LoadedType& loaded, int system, int mode) {
    const int s = system;
    const int steps = range_entry(loaded, s, thd_channel(loaded, s), GROUP_THD);
    if (loaded.setup.spl_scale[s][GROUP_THD] != 1) return;
    // A negative mode moves the measured curve alone, 0 moves it and the limits, 1 or more the
    // limits alone.
    if (mode < 1) shift_system_curve(loaded, s, 53, GROUP_THD, -steps);
    if (mode >= 0) {
        shift_system_curve(loaded, s, 51, GROUP_THD, -steps);
        shift_system_curve(loaded, s, 52, GROUP_THD, -steps);
    }
}

void apply_thd_offset(LoadedType& loaded, int system) {
    const int s = system;
    if (loaded.setup.spl_scale[s][GROUP_THD] != 1) return;
    // Takes back the limits; the measured THD curve, code 53, is not moved here.
    const int steps = shift_steps(loaded.setup.spl_shift[s][GROUP_THD]);
    shift_system_curve(loaded, s, 51, GROUP_THD, steps);
    shift_system_curve(loaded, s, 52, GROUP_THD, steps);
}
