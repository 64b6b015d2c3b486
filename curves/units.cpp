/*
 * Converts the raw codes of measured curves, where 4096 steps make one full scale, into volts,
 * ohms, decibels or percent. The two general converters choose linear or logarithmic reading, look
 * up the top of the scale in a table, subtract the distance of the code below that top on a
 * logarithmic scale, and clamp the result. The helpers in the unnamed namespace work out tops that
 * depend on display offset and filter. The remaining functions each serve a single quantity.
 */
#include "curves/units.h"

#include <cmath>

#include "curves/curve_math.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/limits.h"
#include "curves/links.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// Level displays by display range 0..7: span in dB and codes per dB.
constexpr double kSpanDb[8] = {80, 70, 60, 50, 40, 30, 20, 10};
// Channel C displays by display range 0..4: span (dB or ohm), also the top of
// the display offset rows.
constexpr double kChannelCTop[5] = {50, 40, 30, 20, 10};
// Tops of the automatic SPL range, 210 - 10 x index.
constexpr double kSplTop[18] = {210, 200, 190, 180, 170, 160, 150, 140, 130,
                                120, 110, 100, 90,  80,  70,  60,  50,  40};
// dBV tops, row 0; each display offset row lies 10 dB lower.
constexpr double kDbvTopRow0[23] = {40,  34,  30,  26,  20,  14,  10,  6,   0,   -6,  -10, -14,
                                    -20, -26, -30, -34, -40, -46, -50, -54, -60, -66, -70};
// Microphone tops by SPL gain - 1, row 0.
constexpr double kMicTopRow0[26] = {120, 110, 100, 90,  80,  70,  60,  50,  40,
                                    30,  20,  10,  0,   -10, -20, -30, -40, -50,
                                    180, 170, 160, 150, 140, 130, -60, -70};
constexpr int kOffsetRows = 8;
// Channel C in raw_to_display_value, by impedance range 0..8.
constexpr double kImpedanceLogTop[9] = {50, 50, 50, 60, 60, 60, 70, 70, 70};
constexpr double kImpedanceFullScale[9] = {50, 50, 50, 500, 500, 500, 5000, 5000, 5000};
// Tops of the SPL ranges 0..15.
constexpr double kSplRangeTop[16] = {210, 200, 190, 180, 170, 160, 150, 140,
                                     130, 120, 110, 100, 90,  80,  70,  60};
// Bl by display range 0..9 and by the magnitude of the display offset.
constexpr double kBlSpan[10] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
constexpr double kBlOffset[10] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};

// Column 8 holds 0 dB and column 12 holds -20; curve_value_to_unit uses both by number. Offset 3
// with column 4 gives 20 - 30 = -10.
double dbv_top(int offset, int column) {
    return table_at(kDbvTopRow0, column) - 10.0 * clamp_index(offset, kOffsetRows);
}

double to_percent(double db) {
    return db < 0 ? 100.0 * std::pow(10.0, db / 20.0) : 100.0;
}

// The filtered microphone gain reads the table shifted by 20 dB; only the
// columns 0..8 have a filtered top.
int filtered_mic_column(int c) {
    // Columns 0 to 23 all end 20 dB lower, but the table is not sorted: 180 to 130 sit in columns
    // 18 to 23. So 16 (-40) jumps to 24 (-60), and 22 (140) wraps to 0 (120).
    if (c == 16) return 24;
    if (c == 17) return 25;
    if (c >= 0 && c <= 15) return c + 2;
    if (c == 22) return 0;
    if (c == 23) return 1;
    if (c >= 18 && c <= 21) return c + 2;
    if (c > 25) return 25;
    return c;
}

// spl_gain counts from 1, so 0 leads to column -1 and a top of 0.0, without the offset. Filtered,
// gain 1 reads column 2, 100 instead of 120.
double mic_top(int offset, int spl_gain, bool filtered) {
    int c = spl_gain - 1;
    int last = 25;
    if (filtered) {
        c = filtered_mic_column(c);
        last = 8;
    }
    if (c < 0 || c > last) return 0.0;
    return kMicTopRow0[c] - 10.0 * clamp_index(offset, kOffsetRows);
}

// With range 0, offset 2 and code 2048 the linear scale gives (50 - 30) + 25 = 45 and the
// logarithmic one 30 - (50 - 25) = 5.
double channel_c_value(double v, int linear, int range, int offset) {
    const double top_r = table_at(kChannelCTop, range);
    const double top_o = table_at(kChannelCTop, offset);
    if (linear) return clamp_to((top_r - top_o) + top_r * v / 4096.0, 0, 5000);
    return clamp_to(top_o - (top_r - v / (4096.0 / top_r)), 0, 70);
}

}  // namespace

// gain picks the impedance range for channel 2 and the input range otherwise. The logarithmic
// spans are fixed here, 80 dB (51.2 codes per dB) or 50 for channel 2, while curve_value_to_unit
// takes them from the display range.
double raw_to_display_value(const LoadedType& loaded, short channel, short value, short linear,
                            short gain) {
    const double v = value;
    if (linear != 0) {
        if (channel == 2)
            return clamp_to(table_at(kImpedanceFullScale, gain) * v / 4096.0, 0, 5000);
        return clamp_to(table_at(g_range_full_scale, gain) * v / 4096.0, 0, 100);
    }
    if (channel == 4) return clamp_to(table_at(g_range_top_db, gain) - (80.0 - v / 51.2), -120, 40);
    if (channel == 2) return clamp_to(table_at(kImpedanceLogTop, gain) - (50.0 - v / 81.92), 0, 70);
    const int s = get_active_system_slot();
    if (channel >= 0 && channel < 7 && loaded.setup.spl_scale[s][channel] == 1) {
        const double top = table_at(kSplRangeTop, loaded.setup.spl_range[s][channel]);
        return clamp_to(top - (80.0 - v / 51.2), -20, 210);
    }
    return clamp_to(table_at(g_range_top_db, gain) - (80.0 - v / 51.2), -120, 40);
}

// The order of the tests decides which scale wins: relative display, then microphone gain, then
// SPL, then dBV. system and step index the setup arrays directly, so they must be in range.
// Relative values and percent are clamped even when bounded is false.
double curve_value_to_unit(const LoadedType& loaded, short group, short value, short system,
                           int step, bool bounded) {
    const int g = group, s = system, k = step;
    const auto level = [bounded](double v, double lo, double hi) {
        return bounded ? clamp_to(v, lo, hi) : v;
    };
    if (g < 0 || g > 6) return 0.0;
    const TypeSetup& t = loaded.setup;
    const double v = value;
    const int range = shown_range(loaded, s, g);
    const int offset = shown_offset(loaded, s, g);

    const bool logarithmic = g == GROUP_THD || t.lin_log[s][g] == 0;
    if (!logarithmic) {
        if (g == GROUP_C) return channel_c_value(v, 1, range, offset);
        return clamp_to(table_at(g_range_full_scale, t.channel_gain[s][g]) * v / 4096.0, 0, 100);
    }
    if (g == GROUP_C) return channel_c_value(v, 0, range, offset);

    const double span = table_at(kSpanDb, range);
    const double codes_per_db = 4096.0 / span;
    // Range 2 spans 60 dB, so code 2048 lies 30 dB below the top and code 4096 on it.
    const double below_top = span - v / codes_per_db;

    if (g == GROUP_C2) {
        const int mode = t.F3_DISP[s];
        if (mode == 1 || mode == 2) {
            const double d = clamp_to(dbv_top(offset, 8) - below_top, -80, 0);
            return mode == 2 ? to_percent(d) : d;
        }
        return g_curve_links.c2_point_to_current_db(value, k);
    }

    const int mode = g == GROUP_B     ? t.F2_DISP[s]
                     : g == GROUP_D   ? t.F4_DISP[s]
                     : g == GROUP_THD ? t.T_DISP[k][s]
                                      : 0;
    if (mode == 1 || mode == 2) {
        const bool gained =
            (g == GROUP_B && t.F2_GAIN[k][s] == 1) || (g == GROUP_D && t.F4_GAIN[k][s] == 1);
        // A gained input starts 20 dB lower. With offset 1, no gain and a code 15 dB below the
        // top, the level is -10 - 15 = -25 dB, about 5.6 percent.
        const double d = clamp_to(dbv_top(offset, gained ? 12 : 8) - below_top, -100, 0);
        return mode == 2 ? to_percent(d) : d;
    }

    const bool filtered = (g == GROUP_B && t.F2_GAIN[k][s] == 1 && t.filter_type[s][1] > 0) ||
                          (g == GROUP_THD && t.T_GAIN[k][s] == 1) ||
                          (g == GROUP_D && t.F4_GAIN[k][s] == 1 && t.filter_type[s][3] > 0);
    if (t.spl_gain[s][g] != 0 && t.spl_scale[s][g] != 1) {
        const double top = mic_top(offset, t.spl_gain[s][g], filtered);
        return level(top - below_top, filtered ? -140 : -120, 120);
    }
    if (t.spl_scale[s][g] == 1) {
        // The filter shift of two entries is 20 dB; the table runs two tops past range 15 for it,
        // which then reads 40 instead of 60.
        const double top = table_at(kSplTop, t.spl_range[s][g] + (filtered ? 2 : 0));
        return level(top - below_top, filtered ? -40 : -20, 210);
    }
    int gain_channel = g;
    if (g == GROUP_THD) {
        const int in = t.T_IN[k][s];
        gain_channel = in >= 0 && in < 7 ? in : 0;
    }
    int column = t.channel_gain[s][gain_channel];
    // This must precede the filter shift of four columns (20 dB): the last range goes 17, 18, 22
    // and reads -70. Afterwards, column 13 + 4 would be mistaken for the last range.
    if (column == 17) column = 18;  // the last range reads -50 dB
    if (filtered) column += 4;
    return level(dbv_top(offset, column) - below_top, filtered ? -140 : -120, 40);
}

double raw_to_db50(const LoadedType& loaded, short value, short system) {
    if (loaded.setup.lin_log[system][GROUP_C] != 0) return 0.0;
    return clamp_to(50.0 - (50.0 - value / 81.92), 0, 50);
}

double raw_to_impedance(const LoadedType& loaded, short value, short system) {
    if (system < 0 || system >= SYSTEM_COUNT) return 0.0;
    return channel_c_value(value, loaded.setup.lin_log[system][GROUP_C] != 0, 0, 0);
}

double raw_to_percent(const LoadedType& loaded, short value, short system) {
    const double span = table_at(kBlSpan, shown_range(loaded, system, GROUP_BL));
    const int o = shown_offset(loaded, system, GROUP_BL);
    // The shift is in codes and shrinks as the span grows, so an offset step is 10 percent at any
    // range. Span 50 and offset 1 shift by 409.6 codes, and code 2048 reads -10.
    const double shift = o >= 0 ? table_at(kBlOffset, o) * 2048.0 / span
                                : -(table_at(kBlOffset, -o) * 2048.0 / span);
    return clamp_to(span * (value - 2048.0 - shift) / 2048.0, -100, 100);
}

double raw_to_db_range(const LoadedType& loaded, short value, short system, int step) {
    // Only the low 16 bits of N_GAIN count.
    const double top =
        table_at(g_range_top_db, static_cast<std::int16_t>(loaded.setup.N_GAIN[step][system]));
    return clamp_to(top - (80.0 - value / 51.2), -130, 40);
}

double raw_to_db_m70(short value, short) {
    return clamp_to(80.0 * value / 4096.0 - 70.0, -70, 10);
}

double raw_to_db40(short value, short) {
    return clamp_to(80.0 * value / 4096.0 - 40.0, -40, 40);
}

double out_level_to_volts(short level, short) {
    const double full = g_settings.ext_amplifier == 1 ? g_settings.ext_amp_vout : 14.0;
    // Level 2000 is 20 dB of attenuation, a factor of 10, so 14 V become 1.4 V.
    const double c = std::pow(10.0, played_output_level(level) / 2000.0);
    return c > 0 ? full / c : full;
}
