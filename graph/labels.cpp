/*
 * Chooses the texts at the ends of a value axis, its unit and, for some tests, an extra text, and
 * writes them into an AxisTexts. For a channel the cases are tried in order: disabled, linear,
 * channel C, relative to channel A, and last the plain level axis. A test drawn over the channel
 * may then replace the result when the curve code is one of its own. The numbers come from a range
 * and an offset setting, and the spans they give have to agree with the division counts of
 * graph/grid.cpp.
 */
#include "graph/labels.h"

#include <algorithm>
#include <cstdio>

#include "curves/display.h"
#include "curves/limits.h"
#include "graph/graph_state.h"
#include "typedb/typedb_state.h"

namespace {

std::string four(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%4d", v);
    return b;
}

// The level tables step through the gain ladder x1, x2, x3.16, x5 per decade.
int gain_shift(int col) {
    // In dB the four factors are 0, 6, 10 and 14, so column 6 is 20 + 10 = 30 dB below column 0. A
    // negative column would index outside the table, so the label functions clamp it first.
    static constexpr int steps[4] = {0, 6, 10, 14};
    return 20 * (col / 4) + steps[col % 4];
}

int rel(int col) {
    if (col <= 17) return 120 - 10 * col;
    if (col <= 23) return 180 - 10 * (col - 18);
    return col == 24 ? -60 : -70;
}

int row_of(int v) {
    return std::clamp(v, 0, 7);
}

// Two neighbouring rows share a text because a percent axis moves by whole decades. The Fine
// tables hold the same axis ten times lower.
const char* const kPercentTop[8] = {"100", "100", " 10", " 10", "  1", "  1", "0.1", "0.1"};
const char* const kPercentTopFine[8] = {"10", "10", " 1", " 1", "0.1", "0.1", ".01", ".01"};
const char* const kPercentBottom[8] = {".01", ".01", "0.1", "0.1", "  1", "  1", " 10", " 10"};
const char* const kPercentBottomFine[8] = {".001", ".001", ".01 ", ".01 ",
                                           "0.1 ", "0.1 ", "  1",  "  1"};
const char* const kOhmTop[5] = {" 50", " 40", " 30", " 20", " 10"};
const char* const kOhmBottom[5] = {"   0", "  10", "  20", "  30", "  40"};
const char* const kDbrTop[5] = {"  50", "  40", "  30", "  20", "  10"};
const char* const kDbrBottom[5] = {"   0", "  10", "  20", "  30", "  40"};
const char* const kVoltTop[18] = {"100", " 50", " 31", " 20", " 10", "  5", "3.1", "  2", "  1",
                                  "500", "316", "200", "100", " 50", " 31", " 20", " 10", "3.1"};

int offset_of(const LoadedType& loaded, int s, int g) {
    return shown_offset(loaded, s, g);
}
int range_of(const LoadedType& loaded, int s, int g) {
    return shown_range(loaded, s, g);
}
int bottom_row(const LoadedType& loaded, int s, int g) {
    // The range counts the steps taken off the axis and the offset those taken off its top; the
    // difference is left for the bottom. Range 3 with offset 1 gives top row 1 and bottom row 2,
    // so a level axis in column 0 runs from 30 to -20, the 5 divisions of level_ladder(3).
    return std::max(range_of(loaded, s, g) - offset_of(loaded, s, g), 0);
}

void blank(AxisTexts& t) {
    t.top = "   ";
    t.bottom = "    ";
    t.unit = "   ";
}

void level(const LoadedType& loaded, AxisTexts& t, int col, int s, int g) {
    t.top = level_top_label(offset_of(loaded, s, g), col);
    t.bottom = level_bottom_label(bottom_row(loaded, s, g), col);
}
void relative(const LoadedType& loaded, AxisTexts& t, int col, int s, int g) {
    t.top = relative_top_label(offset_of(loaded, s, g), col);
    t.bottom = relative_bottom_label(bottom_row(loaded, s, g), col);
}
void spl(const LoadedType& loaded, AxisTexts& t, int col, int s, int g) {
    t.top = spl_top_label(offset_of(loaded, s, g), col);
    t.bottom = spl_bottom_label(bottom_row(loaded, s, g), col);
}
void percent(const LoadedType& loaded, AxisTexts& t, int s, int g, int cap, bool fine) {
    int o = std::clamp(std::min(offset_of(loaded, s, g), cap), 0, 7);
    int r = std::min(range_of(loaded, s, g), cap);
    int b = std::clamp(r - o, 0, 7);
    t.top = fine ? kPercentTopFine[o] : kPercentTop[o];
    t.bottom = fine ? kPercentBottomFine[b] : kPercentBottom[b];
}
void ohm_or_dbr(const LoadedType& loaded, AxisTexts& t, int s, bool ohm) {
    int o = std::clamp(offset_of(loaded, s, 2), 0, 4);
    // The tables have five rows, so the index stops at 4. Offset 1 and range 3 give 40 at the top
    // and 20 at the bottom, the 2 divisions of ohm_ladder(3).
    int b = std::clamp(std::max(range_of(loaded, s, 2) - offset_of(loaded, s, 2), 0), 0, 4);
    t.top = ohm ? kOhmTop[o] : kDbrTop[o];
    t.bottom = ohm ? kOhmBottom[b] : kDbrBottom[b];
}

int gain_of(const LoadedType& loaded, int s, int g) {
    return std::clamp<int>(loaded.setup.channel_gain[s][g], 0, 17);
}

bool bl_over(LoadedType& loaded, int s, int channel, int code, int step) {
    return loaded.setup.B_ON[step][s] == 1 && g_graph.bl_own_panel == 0 &&
           loaded.setup.B_CH[step][s] == channel && code >= 61 && code <= 68;
}

// Case 7 of the channel texts: a level axis in dBV, dB SPL or relative dB.
// slot is the spl_scale / spl_gain slot, g the group whose scale settings
// apply, gain_slot the group of the input gain.
void level_axis(const LoadedType& loaded, AxisTexts& t, int s, int slot, int g, int gain_slot,
                bool filter_gain, bool spectrum_a) {
    t.unit = loaded.setup.spl_scale[s][slot] == 1 ? "SPL" : "dBV";
    int spl_gain = loaded.setup.spl_gain[s][slot];
    if (spl_gain == 0 || loaded.setup.spl_scale[s][slot] == 1) {
        int col = gain_of(loaded, s, gain_slot);
        // Gain 17 is 3.16 mV full scale, or -50 dBV. In the gain ladder column 17 stands for 5 mV
        // and column 18 for 3.16 mV, where 40 - 90 gives the -50.
        if (col == 17) col = 18;
        if (loaded.setup.spl_scale[s][slot] == 1) {
            // filter_gain lowers the axis by 20 dB in both forms: 2 columns of 10 dB here, 4
            // ladder columns in the level branch below.
            spl(loaded, t,
                std::clamp(loaded.setup.spl_range[s][gain_slot] + (filter_gain ? 2 : 0), 0, 17), s,
                g);
        } else if (spectrum_a) {
            // Eight more columns at the bottom are 40 dB, so at range 0 the spectrum axis spans
            // 120 dB where a plain level axis spans 80.
            t.top = level_top_label(offset_of(loaded, s, 0), col);
            t.bottom = level_bottom_label(bottom_row(loaded, s, 0), col + 8);
        } else {
            level(loaded, t, col + (filter_gain ? 4 : 0), s, g);
        }
        return;
    }
    t.unit = " dB";
    int col = spl_gain - 1;
    if (filter_gain) {
        // Two columns further is 20 dB less, but the relative table is not in order, so its ends
        // are mapped one by one: column 16 (-40) goes to 24 (-60), 17 (-50) to 25 (-70) and 22
        // (140) to 0 (120).
        if (col >= 0 && col <= 15)
            col += 2;
        else if (col == 16)
            col = 24;
        else if (col == 17)
            col = 25;
        else if (col >= 18 && col <= 21)
            col += 2;
        else if (col == 22)
            col = 0;
        else if (col == 23)
            col = 1;
        else
            col = 0;
    }
    if (col < 0 || col > 25) col = 0;
    relative(loaded, t, col, s, g);
}

void c2_level(const LoadedType& loaded, AxisTexts& t, int s, int col) {
    level(loaded, t, col, s, GROUP_C2);
}

void channel_c_texts(LoadedType& loaded, AxisTexts& t, int s, int code, int step) {
    t.unit = "dBR";
    ohm_or_dbr(loaded, t, s, false);
    if (bl_over(loaded, s, 2, code, step)) make_bl_labels(t);
}

// The C2 axis as F3_DISP shows it relative to channel C (a level or a
// percentage); false when it shows C2 as measured.
bool c2_relative_axis(const LoadedType& loaded, AxisTexts& t, int s) {
    switch (loaded.setup.F3_DISP[s]) {
        case 1:
            t.unit = "dBI";
            c2_level(loaded, t, s, 8);
            return true;
        case 2:
            t.unit = " % ";
            percent(loaded, t, s, GROUP_C2, 7, false);
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string level_top_label(int row, int col) {
    return four(40 - 10 * row_of(row) - gain_shift(std::clamp(col, 0, 26)));
}
std::string level_bottom_label(int row, int col) {
    return four(-40 + 10 * row_of(row) - gain_shift(std::clamp(col, 0, 26)));
}
std::string relative_top_label(int row, int col) {
    return four(rel(std::clamp(col, 0, 25)) - 10 * row_of(row));
}
std::string relative_bottom_label(int row, int col) {
    return four(rel(std::clamp(col, 0, 25)) - 80 + 10 * row_of(row));
}
std::string spl_top_label(int row, int col) {
    return four(210 - 10 * std::clamp(col, 0, 17) - 10 * row_of(row));
}
std::string spl_bottom_label(int row, int col) {
    return four(130 - 10 * std::clamp(col, 0, 17) + 10 * row_of(row));
}

void make_channel_labels(LoadedType& loaded, AxisTexts& t, int channel, int spectrum_view, int code,
                         int step) {
    const int s = get_active_system_slot();
    const int g = channel == 4 ? 2 : std::clamp(channel, 0, 3);
    const auto& su = loaded.setup;
    // A disabled channel leaves before test labels are applied, so a test drawn over it gets no
    // texts here either. blank() does not touch t.extra.
    if (su.group_enabled[s][g] != 1) {
        blank(t);
        return;
    }
    if (su.lin_log[s][g] != 0) {
        if (g == 2) {
            t.unit = "Ohm";
            ohm_or_dbr(loaded, t, s, true);
        } else {
            // Entries of kVoltTop above index 8 are in millivolts: index 8 is 1 V and index 9 is
            // 500 mV.
            t.unit = su.channel_gain[s][g] > 8 ? " mV" : "  V";
            t.top = kVoltTop[gain_of(loaded, s, g)];
            t.bottom = "  0";
        }
        return;
    }
    const bool c2_code = code >= 35 && code <= 42;
    if (g == 2 && !c2_code) {
        channel_c_texts(loaded, t, s, code, step);
        return;
    }
    if (g == 2) {
        if (!c2_relative_axis(loaded, t, s)) {
            t.unit = "dBI";
            c2_level(loaded, t, s, su.F3_GAIN[step][s] == 1 && su.filter_type[s][2] != 0 ? 8 : 4);
        }
        return;
    }
    auto apply = [&] {
        if (g == 0) apply_test_labels_a(loaded, t, s, code, step);
        if (g == 1) apply_test_labels_b(loaded, t, s, code, step);
        if (g == 3) apply_test_labels_d(loaded, t, s, code, step);
    };
    if (g == 1 || g == 3) {
        const short disp = g == 1 ? su.F2_DISP[s] : su.F4_DISP[s];
        // A ratio to channel A needs the same MUX value on both channels and an enabled,
        // logarithmic A. Without that, the display setting has no effect and the channel gets its
        // own level axis.
        const bool relative_to_a = su.channel_options.MUX[s][0] == su.channel_options.MUX[s][g] &&
                                   su.lin_log[s][0] == 0 && su.group_enabled[s][0] == 1;
        const bool gain20 = (g == 1 ? su.F2_GAIN[step][s] : su.F4_GAIN[step][s]) == 1;
        if (relative_to_a && disp == 1) {
            t.unit = su.spl_scale[s][0] == 1 || su.spl_scale[s][g] == 1 ? " dB" : "dBV";
            // Column 8 is 40 dB down and puts 0 at the top for offset 0; the gain moves it to
            // column 12, with -20 at the top.
            level(loaded, t, gain20 ? 12 : 8, s, g);
            apply();
            return;
        }
        if (relative_to_a && disp == 2) {
            t.unit = " % ";
            // The cap of 3 keeps at least 3 decades on channel 3, while channel 1 can go down to a
            // single one.
            percent(loaded, t, s, g, g == 1 ? 7 : 3, gain20);
            apply();
            return;
        }
    }
    bool filter_gain = false;
    if (g == 1) filter_gain = su.F2_GAIN[step][s] == 1 && su.filter_type[s][1] != 0;
    if (g == 3) filter_gain = su.F4_GAIN[step][s] == 1 && su.filter_type[s][3] != 0;
    const bool spectrum_a = g == 0 && spectrum_view == 1;
    level_axis(loaded, t, s, g, g, g, filter_gain, spectrum_a);
    // The same condition picks the spectrum branch in level_axis, so the two must change together.
    // That longer axis stays even when a test is drawn over channel A.
    if (spectrum_a && su.spl_gain[s][0] == 0 && su.spl_scale[s][0] != 1) return;
    apply();
}

namespace {

void apply_tests(const LoadedType& loaded, AxisTexts& t, int s, int code, int step, int c) {
    const auto& su = loaded.setup;
    auto on = [&](const StepInt& enable, int own, const StepInt& channel) {
        return enable[step][s] == 1 && own == 0 && channel[step][s] == c;
    };
    // The code blocks of the tests do not overlap, so at most one of them replaces the texts; code
    // 47 can match just the phase test. The test must also be on at this step, sit on channel c
    // and have its panel flag at 0.
    if (on(su.P_ON, g_graph.phase_own_panel, su.P_CH) && code >= 43 && code <= 50)
        make_phase_labels(loaded, t, s, step);
    if (c != 0 && on(su.T_ON, g_graph.thd_own_panel, su.T_CH) && code >= 51 && code <= 58)
        make_thd_labels(loaded, t, s, step);
    if (on(su.N_ON, g_graph.noise_panel_hidden, su.N_CH) && code >= 59 && code <= 60)
        make_noise_labels(loaded, t, s, step);
    if (on(su.B_ON, g_graph.bl_own_panel, su.B_CH) && code >= 61 && code <= 68) make_bl_labels(t);
    if (on(su.H_ON, g_graph.hi2_own_panel, su.H_CH) && code >= 69 && code <= 72) make_hi2_labels(t);
    if (on(su.R23_ON, g_graph.r23_own_panel, su.R23_CH) && code >= 73 && code <= 80)
        make_r23_labels(loaded, t, s);
}

}  // namespace

void apply_test_labels_a(const LoadedType& loaded, AxisTexts& t, int system, int code, int step) {
    apply_tests(loaded, t, system, code, step, 0);
}
void apply_test_labels_b(const LoadedType& loaded, AxisTexts& t, int system, int code, int step) {
    apply_tests(loaded, t, system, code, step, 1);
}
void apply_test_labels_d(const LoadedType& loaded, AxisTexts& t, int system, int code, int step) {
    apply_tests(loaded, t, system, code, step, 3);
}

// Unlike make_channel_labels, this takes the system from the caller and checks neither the enabled
// flag nor the linear setting, so it writes logarithmic texts whatever those say.
void make_channel_c_labels(LoadedType& loaded, AxisTexts& t, int s, int code, int step) {
    const auto& su = loaded.setup;
    if (code < 35 || code > 42) {
        channel_c_texts(loaded, t, s, code, step);
        return;
    }
    if (c2_relative_axis(loaded, t, s)) return;
    const int gain = gain_of(loaded, s, 2);
    // Gain 4 starts at column 8 and adds 2. Column 10 is 50 dB down, so at range 0 the axis runs
    // from -10 to -90; the filter gain would move it 4 columns, or 20 dB, further.
    int col = gain <= 2 ? 4 : gain <= 5 ? 8 : 12;
    if (gain == 1 || gain == 4 || gain == 7) col += 2;
    if (gain == 2 || gain == 5 || gain == 8) col += 4;
    if (su.F3_GAIN[step][s] == 1 && su.filter_type[s][2] != 0) col += 4;
    t.unit = "dBI";
    c2_level(loaded, t, s, col);
}

void make_phase_labels(const LoadedType& loaded, AxisTexts& t, int s, int step) {
    const auto& su = loaded.setup;
    t.unit = "deg";
    t.top = " 360";
    t.bottom = "-360";
    t.extra = "    ";
    const int mode = su.P_SCALE[step][s];
    // A scale bit widens the axis once its point is not past the start point. Bit 2 is tested
    // last, so 1440 wins over 720 when both hold.
    if ((mode & 1) && su.P_ST2XPT[step][s] <= su.P_STARTPT[step][s]) {
        t.top = " 720";
        t.bottom = "-720";
    }
    if ((mode & 2) && su.P_ST4XPT[step][s] <= su.P_STARTPT[step][s]) {
        t.top = "1440";
        // -1440 does not fit the four characters of the text, so its minus sign goes into t.extra
        // and the two belong together.
        t.bottom = "1440";
        t.extra = "-   ";
    }
}

void make_thd_labels(const LoadedType& loaded, AxisTexts& t, int s, int step) {
    const auto& su = loaded.setup;
    t.extra = "   ";
    if (su.T_ON[step][s] != 1) {
        blank(t);
        return;
    }
    switch (su.T_DISP[step][s]) {
        case 1:
            t.unit = su.lin_log[s][0] == 1 || su.spl_scale[s][1] == 1 ? " dB" : "dBV";
            level(loaded, t, 8, s, GROUP_THD);
            return;
        case 2:
            t.unit = " % ";
            percent(loaded, t, s, GROUP_THD, 7, false);
            return;
        default:
            break;
    }
    // T_IN picks the channel whose input gain and SPL range apply, while slot 6 holds the SPL
    // settings of the test itself. T_GAIN alone brings the 20 dB shift, without the filter type
    // check that channels 1 and 3 have.
    const int input = std::clamp<int>(su.T_IN[step][s], 0, 6);
    level_axis(loaded, t, s, 6, GROUP_THD, input, su.T_GAIN[step][s] == 1, false);
}

void make_noise_labels(const LoadedType& loaded, AxisTexts& t, int s, int step) {
    t.extra = "    ";
    if (loaded.setup.N_ON[step][s] != 1) {
        blank(t);
        return;
    }
    t.unit = "dBV";
    // The gain is used directly as a ladder column; 26 is the last one, 130 dB down, with -90 at
    // the top for offset 0.
    level(loaded, t, std::clamp<int>(loaded.setup.N_GAIN[step][s], 0, 26), s, GROUP_NOISE);
}

void make_bl_labels(AxisTexts& t) {
    // This axis is fixed and depends on no setting; the 8 divisions of GROUP_BL make 25 % each.
    t.unit = "  %";
    t.top = " 100";
    t.bottom = "-100";
    t.extra = "   %";
}

void make_hi2_labels(AxisTexts& t) {
    t.unit = "db ";
    t.top = " 10 ";
    t.bottom = "-70 ";
    t.extra = "    ";
}

void make_r23_labels(const LoadedType& loaded, AxisTexts& t, int s) {
    t.unit = "db ";
    level(loaded, t, 0, s, GROUP_R23);
    t.extra = "    ";
}
