// The curve blocks that end a type in the type text.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "curves/units.h"
#include "graph/curve_codes.h"
#include "settings/settings_state.h"
#include "transfer/conversions.h"
#include "transfer/type_text.h"
#include "typedb/curve_buffers.h"
#include "typedb/fave_table.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"
#include "utility/convert.h"

namespace {

// The continuation head in row spells this number out as text, so the two have to change together.
constexpr int kBreak = 126;

using PointText = std::function<void(std::string&, int j)>;

// One row: its head, then S and a value per point; the limited line length
// continues the row on a line of its own from point 126.
void row(const LoadedType& loaded, std::string& o, char s, int line_ends, const char* label,
         const char* word, const char* continuation, bool limited, bool on,
         const PointText& value) {
    // A row does not end its own line; the next one does. One line end starts a new line, two also
    // leave an empty line between.
    for (int i = 0; i < line_ends; ++i) o += "\r\n";
    append_format(o, "\"%s\"%c\"%s\"", label, s, word);
    const int n = loaded.setup.POINT[0];
    for (int j = 0; j < n; ++j) {
        // The break comes before the value of point 126, so the first line holds points 0 to 125.
        // A type of 126 points or fewer is not broken.
        if (limited && continuation && n > kBreak && j == kBreak)
            append_format(o, "\r\n\"%s\"%c\"# 126\"", continuation, s);
        // A row that is off still gets a 0 per point, which keeps its columns under the
        // frequencies.
        if (on)
            value(o, j);
        else
            append_format(o, "%c0", s);
    }
}

// A value written with the decimals that give its point back: the row's
// own, more where one step of the row's scale (`step`, in the unit written)
// is finer than its last decimal.
void put_holding(std::string& o, char s, int width, int decimals, double step, double v) {
    while (decimals < 9 && std::pow(10.0, -decimals) >= 0.9 * step) ++decimals;
    // The width is a minimum and cuts nothing off. Example: a step of 0.0244 asked for with 0
    // decimals is written with 2, since 1 and 0.1 are at least 0.9 of the step and 0.01 is not.
    append_format(o, "%c%*.*f", s, width, decimals, v);
}

// One step of a linear channel A, B or D in volts, or in millivolts where
// its range writes them.
double linear_step(const TypeSetup& t, int kind) {
    const int gain = std::clamp<int>(t.channel_gain[0][kind], 0, std::size(g_range_full_scale) - 1);
    // The step has to be in the unit written, or put_holding would choose its decimals for the
    // wrong size of number; hence the 1000 for the millivolt ranges.
    return g_range_full_scale[gain] / 4096 * (gain >= kFirstMillivoltRange ? 1000 : 1);
}

// Channel C is written on its 50-ohm (50 dB) scale.
constexpr double kChannelCStep = 50.0 / 4096;

// Unbounded: a display's bounds would give many low points one value.
double cv(const LoadedType& loaded, int kind, int raw) {
    return curve_value_to_unit(loaded, static_cast<short>(kind), static_cast<short>(raw), 0, 0,
                               false);
}

// The value of a point of channel A, B or D (kind 0, 1, 3) in its unit.
void channel_value(LoadedType& loaded, std::string& o, char s, int kind, int raw) {
    // Not const: the display mode is changed for the length of one conversion further down.
    TypeSetup& t = loaded.setup;
    const int gain = t.channel_gain[0][kind];
    const bool linear = t.lin_log[0][kind] == 1;
    // Linear ranges 0 and 1 pass on to the plain two-decimal form at the end, in volts.
    if (gain > 1 && linear) {
        const double step = linear_step(t, kind);
        if (gain >= kFirstMillivoltRange)
            put_holding(o, s, 3, 0, step, 1000 * cv(loaded, kind, raw));
        else
            put_holding(o, s, 4, 2, step, cv(loaded, kind, raw));
        return;
    }
    // Channel A has no display mode of this kind, so its pointer stays null.
    std::int16_t* disp = kind == 1 ? &t.F2_DISP[0] : kind == 3 ? &t.F4_DISP[0] : nullptr;
    const bool keep = t.spl_gain[0][kind] > 0 && t.spl_scale[0][kind] == 0;
    // Display mode 2 is written as mode 1, unless a relative scale is set. The conversion gets the
    // mode through the setup, so it is swapped around the call and must be put back before
    // returning. value_to_point reads modes 1 and 2 with one formula.
    if (disp && *disp == 2 && !keep) {
        *disp = 1;
        append_format(o, "%c%6.2f", s, cv(loaded, kind, raw));
        *disp = 2;
        return;
    }
    append_format(o, "%c%6.2f", s, cv(loaded, kind, raw));
}

const char* channel_word(const LoadedType& loaded, int c) {
    const TypeSetup& t = loaded.setup;
    if (t.group_enabled[0][c] != 1) return "OFF";
    if (c == 2) return t.lin_log[0][2] == 1 ? "Ohm" : "dB";
    // The word and the values must agree: channel_value multiplies by 1000 from the same range on.
    if (t.lin_log[0][c] == 1) return t.channel_gain[0][c] >= kFirstMillivoltRange ? "mV" : "Volt";
    return "dB";
}

const char* on_word(bool on) {
    return on ? "ON" : "OFF";
}

}  // namespace

namespace type_text {

// Appends the blocks for system 0 in a fixed order: frequencies, the channel limits with the
// curves that belong to channel A, the further limits, then the frequency average. Each row is
// built from a lambda that writes one point, handed to row. Some of those lambdas, and the THD
// part, change loaded.setup for a moment and restore it, so the setup must not be read from
// elsewhere meanwhile.
void write_curve_blocks(LoadedType& loaded, std::string& o, char s, int line_length_choice) {
    TypeSetup& t = loaded.setup;
    const bool limited = line_length_choice == 1;
    const int n = t.POINT[0];
    o += "\r\n";
    append_format(o, "\"Frequency:\"%c\"Hz\"", s);
    // This row stays on one line even when the line length is limited.
    for (int j = 0; j < n; ++j) append_format(o, "%c%7.1f", s, point_frequency(j));

    auto channel_rows = [&](int c, const char* upper, const char* lower) {
        const bool on = t.group_enabled[0][c] == 1;
        // Limits of all channels share one upper and one lower array; `at` is where this channel's
        // points begin.
        const int at = limit_channel_offset(0, c);
        PointText up, low;
        if (c == 2) {
            const bool linear = t.lin_log[0][2] == 1;
            const int gain = t.channel_gain[0][2];
            // Width and decimals of the upper and the lower row.
            const int wu = linear && gain > 3 ? 4 : linear && (gain == 2 || gain == 3) ? 5 : 4;
            // These decimals are a lower bound. One step of channel C is 0.0122, so put_holding
            // raises 0 or 1 to 2, and the choice here shows mainly in the width.
            const int du = linear && gain > 3 ? 0 : linear && (gain == 2 || gain == 3) ? 2 : 1;
            const int wl = linear && gain > 5 ? 4 : linear ? 5 : 4;
            const int dl = linear && gain > 5 ? 0 : linear ? 2 : 1;
            up = [=, &loaded](std::string& out, int j) {
                put_holding(out, s, wu, du, kChannelCStep,
                            cv(loaded, 2, loaded.curves.upper_limit_x[at + j]));
            };
            low = [=, &loaded](std::string& out, int j) {
                put_holding(out, s, wl, dl, kChannelCStep,
                            cv(loaded, 2, loaded.curves.lower_limit_x[at + j]));
            };
        } else {
            up = [=, &loaded](std::string& out, int j) {
                channel_value(loaded, out, s, c, loaded.curves.upper_limit_x[at + j]);
            };
            low = [=, &loaded](std::string& out, int j) {
                channel_value(loaded, out, s, c, loaded.curves.lower_limit_x[at + j]);
            };
        }
        row(loaded, o, s, 2, upper, channel_word(loaded, c), upper, limited, on, up);
        row(loaded, o, s, 1, lower, channel_word(loaded, c), lower, limited, on, low);
    };
    // For curves held in channel A's scale, whichever buffer they come from.
    auto as_a = [&](const std::int16_t* curve) {
        return
            [=, &loaded](std::string& out, int j) { channel_value(loaded, out, s, 0, curve[j]); };
    };

    channel_rows(0, "Reference Upper A", "Reference Lower A");
    // The label itself differs between the two states, while the continuation head would be the
    // same.
    const bool comp = loaded.has_comp_curve[0][0] == 1;
    row(loaded, o, s, 1, comp ? "Compensation Curve" : "Compensation A", on_word(comp),
        "Compensation Curve", limited, comp, as_a(loaded.curves.co_curve));
    const bool master = loaded.has_master_curve[0][0] == 1;
    row(loaded, o, s, 1, "Master Curve", on_word(master), "Master Curve", limited, master,
        as_a(loaded.curves.master_ref_curve));
    const bool master_co = loaded.has_master_comp[0][0] == 1;
    row(loaded, o, s, 1, "Master CO-Curve", on_word(master_co), "Master CO-Curve", limited,
        master_co, [&](std::string& out, int j) {
            // Subtracting the converted 2047 removes the range's own offset, so the row holds
            // plain differences and an unchanged point reads 0.
            const int gain = t.channel_gain[0][0];
            const bool linear = t.lin_log[0][0] == 1;
            const int raw = loaded.curves.master_co_curve[j];
            // The difference to 2047, the zero the import adds back.
            if (gain > 3 && linear)
                put_holding(out, s, 4, 0, linear_step(t, 0),
                            1000 * (cv(loaded, 0, raw) - cv(loaded, 0, 2047)));
            else if (linear && (gain == 2 || gain == 3))
                put_holding(out, s, 5, 2, linear_step(t, 0),
                            cv(loaded, 0, raw) - cv(loaded, 0, 2047));
            else
                append_format(out, "%c%6.2f", s, cv(loaded, 0, raw) - cv(loaded, 0, 2047));
        });
    const bool master_test = loaded.has_master_test[0][0] == 1;
    row(loaded, o, s, 1, "Master Test", on_word(master_test), "Master Test", limited, master_test,
        as_a(loaded.curves.master_ref_test));
    channel_rows(1, "Reference Upper B", "Reference Lower B");
    channel_rows(2, "Reference Upper C", "Reference Lower C");
    channel_rows(3, "Reference Upper D", "Reference Lower D");

    const bool out_comp = loaded.has_out_comp_curve[0][0] == 1;
    const bool volts = loaded.out_comp_lin_log[0] != 0;
    // Whole-number division, as in store_curve_points; keeping a fraction here would shift the
    // points read back.
    const int level = t.OUT_LEVEL2[0] / 10;
    row(loaded, o, s, 2, "Compress Output", out_comp ? (volts ? "Volt" : "dB") : "OFF",
        "Compress Output", limited, out_comp, [&](std::string& out, int j) {
            const int c = loaded.curves.co_out_curve[j];
            if (volts) {
                // Point 0 is the full output voltage and 2048 half of it.
                const double v = 14 / std::pow(10.0, level / 2000.0) * (1 - c / 4096.0);
                append_format(out, "%c%2.4f", s, v < 0 ? 0.0 : v);
            } else {
                append_format(out, "%c%5.2f", s, (level + c * 1.953125) / 10);
            }
        });
    const bool fit = loaded.has_best_fit == 1;
    row(loaded, o, s, 2, "User Fit Reference", fit ? "dB" : "OFF", "User Fit Reference", limited,
        fit, [&](std::string& out, int j) {
            // Written in the unit cv gives, without the factor 1000, which is why the import does
            // not divide this curve.
            append_format(out, "%c%6.2f", s, cv(loaded, 0, loaded.curves.best_fit_ref_curve[j]));
        });

    const bool a_on = t.group_enabled[0][0] == 1;
    // The word tells whether the extra limits are in use, but their values are written whenever
    // channel A is on. Limits that are switched off thus keep their points in the text.
    const bool bands = a_on && loaded.extra_limits_on[0][0] == 1;
    const struct {
        int ends;
        const char* label;
        const std::int16_t* curve;
    } band_rows[] = {
        {2, "Reference 2-Upper", loaded.curves.upper_limit_x + limit_band2_offset(0)},
        {1, "Reference 2-Lower", loaded.curves.lower_limit_x + limit_band2_offset(0)},
        {1, "Reference 3-Upper", loaded.curves.upper_limit_x + limit_band3_offset(0)},
        {1, "Reference 3-Lower", loaded.curves.lower_limit_x + limit_band3_offset(0)},
    };
    for (const auto& b : band_rows)
        row(loaded, o, s, b.ends, b.label, on_word(bands), b.label, limited, a_on, as_a(b.curve));

    // The raw point is handed on as an int together with its index: the phase needs the index, and
    // the THD rows may take the value below 0.
    auto pair = [&](int ends, const char* upper, const char* lower, bool on, int offset,
                    const std::function<void(std::string&, int, int)>& value) {
        row(loaded, o, s, ends, upper, on_word(on), upper, limited, on,
            [&](std::string& out, int j) {
                value(out, j, loaded.curves.upper_limit_x[offset + j]);
            });
        // Noise has an upper limit alone and passes null here.
        if (lower)
            row(loaded, o, s, 1, lower, on_word(on), lower, limited, on,
                [&](std::string& out, int j) {
                    value(out, j, loaded.curves.lower_limit_x[offset + j]);
                });
    };
    const double c2 = c2_correction();
    // C2 rows are on when channel C is enabled, in dB and has a filter set. store_c2_limit_points
    // likewise stores nothing while the channel is linear.
    pair(1, "Reference C2-Upper", "Reference C2-Lower",
         t.group_enabled[0][2] == 1 && t.lin_log[0][2] != 1 && t.filter_type[0][2] >= 1,
         limit_block_offset(LIMIT_C2, 0), [&](std::string& out, int, int raw) {
             append_format(out, "%c%6.2f", s, adjust_level_by_scale(raw, c2));
         });
    pair(1, "Reference Ph-Upper", "Reference Ph-Lower", t.P_ON[0][0] == 1,
         limit_block_offset(LIMIT_PHASE, 0), [&](std::string& out, int j, int raw) {
             append_format(out, "%c%6.1f", s, phase_raw_to_degrees(loaded, j, raw, 0, 0));
         });
    // A THD limit on the dB SPL scale is written in dB SPL: on the range of
    // its input, that range's steps below the stored point (below the
    // bottom of the scale too, so that an open limit comes back).
    const bool thd_spl = t.spl_scale[0][GROUP_THD] == 1;
    // Kept so that the THD range can be put back after the two rows, as the next lines replace it
    // with the automatic one.
    const std::int16_t thd_range = t.spl_range[0][GROUP_THD];
    const SplScale thd_scale =
        spl_scale_of(loaded, std::clamp<int>(t.T_IN[0][0], 0, 3), 0, g_settings.mic_sensitivity);
    if (thd_spl) t.spl_range[0][GROUP_THD] = static_cast<std::int16_t>(thd_scale.index);
    pair(1, "Reference Thd-Upper", "Reference Thd-Lower", t.T_ON[0][0] == 1,
         limit_block_offset(LIMIT_THD, 0), [&](std::string& out, int, int raw) {
             const bool keep = t.spl_gain[0][6] > 0 && t.spl_scale[0][6] == 0;
             const bool force = t.T_DISP[0][0] == 2 && !keep;
             // Example: with 307 steps, a stored 100 is written as the level of point -207.
             // value_to_point adds the 307 again and arrives at 100.
             if (thd_spl) raw -= thd_scale.steps;
             // Same swap of display mode 2 as in channel_value, restored right after the
             // conversion.
             if (force) t.T_DISP[0][0] = 1;
             append_format(out, "%c%6.2f", s, cv(loaded, 6, raw));
             if (force) t.T_DISP[0][0] = 2;
         });
    // Has to stay after the THD rows, whose values are converted with the replaced range.
    t.spl_range[0][GROUP_THD] = thd_range;
    pair(1, "Reference Noise", nullptr, t.N_ON[0][0] == 1, limit_block_offset(LIMIT_NOISE, 0),
         [&](std::string& out, int, int raw) {
             append_format(out, "%c%6.2f", s,
                           raw_to_db_range(loaded, static_cast<short>(raw), 0, 0));
         });
    pair(2, "Reference Bl-Upper", "Reference Bl-Lower", t.B_ON[0][0] == 1,
         limit_block_offset(LIMIT_BL, 0), [&](std::string& out, int, int raw) {
             append_format(out, "%c%6.2f", s, raw_to_percent(loaded, static_cast<short>(raw), 0));
         });
    pair(1, "Reference R23-Upper", "Reference R23-Lower", t.R23_ON[0][0] == 1,
         limit_block_offset(LIMIT_R23, 0), [&](std::string& out, int, int raw) {
             // The middle of the scale is 0 dB for the import: level_to_point_b reads -10 dB as
             // 1536.
             append_format(out, "%c%6.2f", s, raw_to_db40(static_cast<short>(raw)));
         });

    // The first line end closes the last limit row, the second leaves an empty line.
    o += "\r\n\r\n";
    const int fs = t.FAVE_START[0][0], fe = t.FAVE_END[0][0], fr = t.FAVE_REF[0][0];
    double start = 0, end = 0, ref = 0;
    // A window that is empty, reversed or reaches past the type's last point is written as zeros
    // in all three lines.
    if (fs >= 0 && fe > fs && fe < n) {
        start = point_frequency(fs);
        end = point_frequency(fe);
        // A reference of -1 is no point on the curve and is written as -999 instead of being
        // converted.
        if (fr == -1)
            ref = -999;
        else if (t.spl_scale[0][0] == 1)
            ref = raw_to_display_value(loaded, 0, static_cast<short>(fr), 0, t.channel_gain[0][0]);
        else
            ref = cv(loaded, 0, fr);
    }
    append_format(o, "\"Average Start  :\"%c%7.1f%c\"Hz\"\r\n", s, start, s);
    append_format(o, "\"Average End    :\"%c%7.1f%c\"Hz\"\r\n", s, end, s);
    append_format(o, "\"Average Ref.   :\"%c%7.2f%c\"dB\"\r\n", s, ref, s);
    // The window and reference above are taken before this read and the tolerances after it, so
    // moving it could change which values are written.
    read_fave_record(loaded.type_name[0], 0, 0);
    for (int i = 0; i < 30; ++i) {
        const int tol = t.tol[0][0][i];
        // 2047 is a tolerance of 0 dB, and 2559 gives 512 x 80 / 4096 = 10 dB. A negative entry is
        // written as -40, just under the -39.98 of point 0.
        const double v = tol < 0 ? -40.0 : (tol - 2047) * 80.0 / 4096;
        append_format(o, "\"Average Tol. %2d:\"%c%6.2f%c\"dB\"\r\n", i + 1, s, v, s);
    }
}

}  // namespace type_text
