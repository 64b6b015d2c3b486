/*
 * Draws the cross cursor over saved pixels and writes the readouts and the legend on the top line.
 * A cursor step runs through g_graph: erase_cursor puts the old pixels back, set_cursor_box stores
 * the new box, and save_cursor_and_draw_cross copies the pixels under it before drawing. The
 * readout path is separate: cursor_readout_texts converts raw curve values to text, and
 * draw_cursor_readout places that text in fixed fields.
 */
#include "graph/cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "curves/limits.h"
#include "curves/units.h"
#include "graph/colours.h"
#include "graph/curve_codes.h"
#include "graph/graph_state.h"
#include "typedb/typedb_state.h"

using namespace graph;

namespace {

std::string format(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// Small values get a third decimal: 0.5 gives \" 0.500 %\" and 12.3 gives \" 12.30 %\".
std::string percent_text(double u) {
    return format(u < 1.0 ? "%6.3f %%" : "%6.2f %%", u);
}

// Saves the text colours and the font, and selects the readout colours.
struct TextColours {
    Canvas& dc;
    Rgb bk, text;
    TextColours(Canvas& c, Rgb background, Rgb foreground) : dc(c) {
        bk = dc.set_bk_colour(background);
        text = dc.set_text_colour(foreground);
        dc.select_graph_font();
    }
    // Runs on every way out of the drawing function, so the caller's font and colours come back
    // even when no text was written.
    ~TextColours() {
        dc.restore_font();
        dc.set_bk_colour(bk);
        dc.set_text_colour(text);
    }
};

// A wide cross has round ends that reach one pixel before its start point;
// the saved block takes them in, so that a restore leaves no trace.
int cap_overhang() {
    // Width 1 gives 0 and width 2 gives 1.
    return graph_line_width() - 1;
}

}  // namespace

// Note the order y before x. The box reaches 13 pixels sideways and 10 up and down, cut at the
// given limits: x = 5 with left = 0 and a distant right limit gives 0 to 18. The restore box is
// overwritten too, so a cross still on screen must be erased first, or its pixels would go back to
// the wrong place.
void set_cursor_box(int y, int x, int left, int right, int top, int bottom) {
    CursorBox b{};
    b.x = static_cast<std::int16_t>(x);
    b.y = static_cast<std::int16_t>(y);
    b.left = static_cast<std::int16_t>(std::max(x - 13, left));
    b.right = static_cast<std::int16_t>(std::min(x + 13, right));
    b.top = static_cast<std::int16_t>(std::max(y - 10, top));
    b.bottom = static_cast<std::int16_t>(std::min(y + 10, bottom));
    g_graph.cursor_box = b;
    g_graph.cursor_restore_box = b;
}

void erase_cursor(Canvas& dc, int no_cursor_readout) {
    // Needs exactly one held background; a repeated erase finds the count at 0 and does nothing.
    if (g_graph.cursor_saved != 1 || no_cursor_readout != 0) return;
    const CursorBox& b = g_graph.cursor_restore_box;
    // Offset and size must match those in save_cursor_and_draw_cross, so the line width may not
    // change between the two calls. An uncut 26 x 20 box is copied as 26 x 20 at width 1 and as 29
    // x 23 at width 2, starting one pixel further up and left.
    const int lw = graph_line_width(), m = cap_overhang();
    if (g_graph.cursor_background)
        dc.restore_block(*g_graph.cursor_background, b.left - m, b.top - m,
                         b.right - b.left - 1 + lw + 2 * m, b.bottom - b.top - 1 + lw + 2 * m);
    g_graph.quick_redraw = 1;
    --g_graph.cursor_saved;
}

// Call this only while cursor_saved is 0. A second call would copy pixels that already hold a
// cross and raise the count to 2, at which erase_cursor refuses to work.
void save_cursor_and_draw_cross(Canvas& dc, const GraphPen* pen) {
    const CursorBox& b = g_graph.cursor_box;
    const int lw = graph_line_width(), m = cap_overhang();
    // The copy has to come before the lines, otherwise a restore would paint the cross back.
    g_graph.cursor_background =
        dc.save_block(b.left - m, b.top - m, b.right - b.left + lw - 1 + 2 * m,
                      b.bottom - b.top + lw - 1 + 2 * m);
    if (pen) dc.select_pen(*pen);
    dc.move_to(b.left, b.y);
    dc.line_to(b.right, b.y);
    dc.move_to(b.x, b.top);
    dc.line_to(b.x, b.bottom);
    ++g_graph.cursor_saved;
}

// Fills the three texts without drawing. Value and reference are each converted to the unit before
// subtracting, because a raw difference would be wrong on a scale that isn't linear. A field left
// empty is not written by draw_cursor_readout.
ReadoutTexts cursor_readout_texts(const LoadedType& loaded, int point, int kind, int value,
                                  int chain_step) {
    const short s = get_active_system_slot();
    const auto& su = loaded.setup;
    const int step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    ReadoutTexts r;
    // Points are spaced evenly in the logarithm of frequency, and t is the number of decades above
    // the axis start. From 20 to 20000 Hz with 301 points, point 100 has t = 100 * 3 / 300 = 1, so
    // 200 Hz. With fewer than two points or no positive start, t stays 0, which also avoids a
    // division by zero.
    const int points = su.POINT[s];
    const double t =
        points > 1 && g_graph.axis_start_freq > 0
            ? point *
                  std::log10(static_cast<double>(g_graph.axis_end_freq) / g_graph.axis_start_freq) /
                  (points - 1)
            : 0.0;
    // Held in whole tenths of a hertz, cut rather than rounded: 2000 is written as 200.0 Hz.
    const long f10 = static_cast<long>(g_graph.axis_start_freq * 10.0 * std::pow(10.0, t));
    char b[64];
    std::snprintf(b, sizeof b, "%5ld.%1ld Hz", f10 / 10, std::labs(f10 - (f10 / 10) * 10));
    r.frequency = b;

    auto unit = [&](int k, int x) {
        return curve_value_to_unit(loaded, static_cast<short>(k), static_cast<short>(x), s, step);
    };
    const int ref = g_graph.delta_reference;
    switch (kind) {
        case GROUP_PHASE: {
            double u = phase_raw_to_degrees(loaded, point, value, s, step);
            r.value = format("%6.1f deg", u);
            r.delta = format("%6.1f deg", u - phase_raw_to_degrees(loaded, point, ref, s, step));
            return r;
        }
        case GROUP_THD: {
            const bool spl = su.spl_scale[s][6] == 1;
            double u = unit(6, value);
            if (su.T_GAIN[step][s] == 0 || spl) {
                if (su.T_DISP[step][s] == 2)
                    r.value = percent_text(u);
                else
                    r.value = format(spl ? "%6.2f dB " : "%6.2f dBV", u);
            } else {
                r.value = format("%6.2f dB ", u);
            }
            r.delta = format(spl ? "%5.2f dB" : "%5.2f dBV", u - unit(6, ref));
            return r;
        }
        case GROUP_NOISE: {
            double u = raw_to_db_range(loaded, static_cast<short>(value), s, step);
            r.value = format("%6.2f dB ", u);
            r.delta =
                format("%5.2f dBV", u - raw_to_db_range(loaded, static_cast<short>(ref), s, step));
            return r;
        }
        case GROUP_BL: {
            double u = raw_to_percent(loaded, static_cast<short>(value), s);
            r.value = format("%6.2f %%", u);
            r.delta = format("%6.2f %%", u - raw_to_percent(loaded, static_cast<short>(ref), s));
            return r;
        }
        case GROUP_HI2:
        case GROUP_R23: {
            // Both converters share a signature, so one choice serves value and reference and the
            // two can't be scaled differently.
            auto conv = kind == GROUP_HI2 ? raw_to_db_m70 : raw_to_db40;
            double u = conv(static_cast<short>(value), s);
            r.value = format("%6.2f dB ", u);
            r.delta = format("%5.2f dBV", u - conv(static_cast<short>(ref), s));
            return r;
        }
        default:
            break;
    }
    // Kinds 0 to 4 index the per-channel setup arrays below. This return keeps other kinds out of
    // them and leaves only the frequency filled.
    if (kind < 0 || kind > 4) return r;
    const double u = unit(kind, value), d = u - unit(kind, ref);
    // Zero in lin_log selects the decibel or percent texts; otherwise the value is shown in volts
    // or ohms further down.
    if (su.lin_log[s][kind] == 0) {
        if (kind == GROUP_C2) {
            if (su.F3_DISP[s] == 2) {
                r.value = percent_text(u);
            } else {
                r.value = format("%6.2f dBI ", u);
                r.delta = format("%5.2f dBR", d);
            }
            return r;
        }
        if (kind == GROUP_C) {
            r.value = format("%5.2f dBR ", u);
            r.delta = format("%5.2f dBR", d);
            return r;
        }
        const bool spl = su.spl_scale[s][kind] == 1;
        // The dBV label needs a zero spl_gain and no SPL scale. With a gain set, the value is
        // labelled plain dB.
        if (su.spl_gain[s][kind] == 0 || spl) {
            if ((kind == 1 && su.F2_DISP[s] == 2) || (kind == 3 && su.F4_DISP[s] == 2))
                r.value = percent_text(u);
            else
                r.value = format(spl ? "%6.2f dB " : "%6.2f dBV", u);
        } else {
            r.value = format("%6.2f dB ", u);
        }
        r.delta = format(spl ? "%5.2f dB" : "%5.2f dBV", d);
        return r;
    }
    // The gain picks the unit and the decimals: 0 to 9 shows volts, 10 and up millivolts, where
    // 0.005 becomes 10.00 mV. A negative gain matches no branch and leaves both texts empty.
    const int gain = su.channel_gain[s][kind];
    if (kind == GROUP_C) {
        r.value = format("%5.2f Ohm ", u);
        r.delta = format(gain < 3 ? "%5.2f Ohm" : "%4.1f Ohm", d);
    } else if (gain == 0) {
        r.value = format("%5.2f  V ", u);
        r.delta = format("%5.2f  V", d);
    } else if (gain >= 1 && gain <= 9) {
        r.value = format("%6.2f V  ", u);
        r.delta = format("%6.2f V", d);
    } else if (gain >= 10) {
        r.value = format("%6.2f mV ", u * 2000);
        r.delta = format("%6.2f mV", u * 2000 - unit(kind, ref) * 2000);
    }
    return r;
}

// Fields are placed back from readout_right in widths of the widest character, so they hold still
// as digits change. With a width of 8 and a right edge of 600, the change starts at 328, the
// frequency at 416 and the value at 504.
void draw_cursor_readout(const LoadedType& loaded, Canvas& dc, int point, int kind, int value,
                         int chain_step) {
    const bool white = white_scheme();
    TextColours keep(dc, white ? colour_paper : colour_dark_grey,
                     white ? g_background_colour : colour_paper);
    const int w = dc.max_char_width();
    const ReadoutTexts r = cursor_readout_texts(loaded, point, kind, value, chain_step);
    dc.text_out(g_graph.readout_right - 23 * w, 1, r.frequency);
    // The old value is blanked in paper colour first, since a shorter or empty new text would
    // leave its remains. The dark scheme then returns to grey for the text itself; the white
    // scheme keeps paper.
    dc.set_bk_colour(colour_paper);
    dc.text_out(g_graph.readout_right - 12 * w, 1, "           ");
    if (g_graph.delta_mode == 0) dc.text_out(g_graph.readout_right - 34 * w, 1, "          ");
    if (!white) dc.set_bk_colour(colour_dark_grey);
    if (!r.value.empty()) dc.text_out(g_graph.readout_right - 12 * w, 1, r.value);
    if (g_graph.delta_mode == 1 && !r.delta.empty())
        dc.text_out(g_graph.readout_right - 34 * w, 1, r.delta);
}

// Both values are converted as kind 0 and then subtracted. Unlike in cursor_readout_texts,
// chain_step is passed on unclamped, and the dark colours apply in either scheme.
void draw_level_readout(const LoadedType& loaded, Canvas& dc, int value_a, int value_b,
                        int chain_step) {
    TextColours keep(dc, colour_dark_grey, colour_paper);
    const short s = get_active_system_slot();
    auto u = [&](int x) {
        return curve_value_to_unit(loaded, 0, static_cast<short>(x), s, chain_step);
    };
    std::string text;
    if (loaded.setup.lin_log[s][0] == 0) {
        text = format("%5.2f dBV", u(value_a) - u(value_b));
    } else {
        const int gain = loaded.setup.channel_gain[s][0];
        if (gain == 0)
            text = format("%5.2f  V ", u(value_a) - u(value_b));
        else if (gain >= 1 && gain <= 9)
            text = format("%6.2f V ", u(value_a) - u(value_b));
        else if (gain >= 10)
            text = format("%6.2f mV", u(value_a) * 2000 - u(value_b) * 2000);
    }
    // With a negative gain there is no text, and whatever stood in the field remains.
    if (!text.empty()) dc.text_out(g_graph.readout_right - 35 * dc.max_char_width(), 1, text);
}

void draw_curve_legend(const LoadedType& loaded, Canvas& dc, int code, int group, int system,
                       int chain_step) {
    const bool white = white_scheme();
    TextColours keep(dc, white ? colour_paper : colour_dark_grey,
                     white ? g_background_colour : colour_paper);
    const std::string text = curve_legend_text(loaded, code, group, system, chain_step);
    // An empty legend text draws nothing and does not clear the previous legend.
    if (!text.empty()) dc.text_out(1, 1, text);
}
