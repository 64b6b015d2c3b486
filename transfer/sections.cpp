// The channel and test sections of the type text.

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "curves/units.h"
#include "settings/settings_state.h"
#include "transfer/type_text.h"
#include "typedb/field_words.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

// The leading index into the arrays of the setup and curve flags. The sections here read entry 0
// only, whether through this name or through a literal 0.
constexpr int k = 0;

using type_text::off_line;
using type_text::pick;
using type_text::text_line;

const char* on_off(long v) {
    return pick(field_words::kOnOff, v);
}
const char* channel_name(long v) {
    return pick(field_words::kChannel, v);
}
// One smoothing value goes through two look-ups: this one gives its fraction, smooth_word the word
// written beside it.
const char* smooth_fraction(long v) {
    return pick(field_words::kSmoothingFractions, v);
}
const char* smooth_word(long v) {
    return field_words::smoothing_word(v);
}

// A number line; `format` converts a double or a long as `v` is.
template <typename V>
void number_line(std::string& o, char s, const char* label, const char* format, V v,
                 std::string_view unit) {
    // Label and unit are quoted, the number stands bare, and the separator goes between all three.
    // With ';' a phase offset of 12 comes out as "Phase offset:";  12;"deg", its number padded by
    // the caller's format.
    append_format(o, "\"%s\"%c", label, s);
    // The format is handed on as it is, so its conversion must fit V: an f conversion for a
    // double, %ld for a long. Nothing here checks that.
    append_format(o, format, v);
    append_format(o, "%c\"", s);
    o.append(unit);
    o += "\"\r\n";
}
// Widens the value to long so that it fits the %ld of its format. An int or a 16-bit field handed
// straight to number_line with such a format would be undefined behaviour.
template <typename V>
void int_line(std::string& o, char s, const char* label, const char* format, V v,
              std::string_view unit) {
    number_line(o, s, label, format, static_cast<long>(v), unit);
}
// Two columns only: the number ends the line, without the quoted unit that number_line adds.
void bare_line(std::string& o, char s, const char* label, long v) {
    append_format(o, "\"%s\"%c%ld\r\n", label, s, v);
}
void two_texts(std::string& o, char s, const char* label, const char* a, const char* b) {
    append_format(o, "\"%s\"%c\"%s\"%c\"%s\"\r\n", label, s, a, s, b);
}
// The data and reference smoothing lines of a group.
void smoothing(const LoadedType& loaded, std::string& o, char s, const char* data_label,
               const char* ref_label, int g, bool ref_word_own) {
    const TypeSetup& t = loaded.setup;
    const int d = t.smooth_d[k][0][g], r = t.smooth_r[k][0][g];
    two_texts(o, s, data_label, smooth_fraction(d), smooth_word(d));
    // The reference line shows the fraction of its own value, but the word of the data value
    // unless ref_word_own is set. Channel D and C2 set it; all other groups share the data's word.
    two_texts(o, s, ref_label, smooth_fraction(r), smooth_word(ref_word_own ? r : d));
}
// The group index g goes into both arrays unchecked, so it must lie in 0..10. Taking the arrays by
// reference makes the compiler refuse any other length than 11.
void display_lines(std::string& o, char s, const char* range_label, const char* window_label, int g,
                   const std::int16_t (&range)[11], const std::int16_t (&window)[11]) {
    bare_line(o, s, range_label, range[g]);
    bare_line(o, s, window_label, window[g]);
}

// The number written depends on the program's settings as well as on the type: swap_inputs counts
// only when it is exactly 1.
long mux_input(std::int16_t held) {
    return mux_input_number(held, g_settings.swap_inputs == 1);
}

// Writes the lines of channel A, B or D, with c as 0, 1 or 3. Channel C (index 2) goes through
// channel_c instead, because its move is scaled by 50 rather than 80 and it has sense resistor
// lines in place of the multiplexer and relative level lines.
void channel_abd(const LoadedType& loaded, std::string& o, char s, int c, const std::string& unit,
                 const std::int16_t (&range)[11], const std::int16_t (&window)[11]) {
    const TypeSetup& t = loaded.setup;
    const char L = static_cast<char>('A' + c);
    const bool linear = t.lin_log[0][c] == 1;
    const bool spl = t.spl_scale[0][c] == 1;
    const int gain = t.channel_gain[0][c];
    char label[48], label2[48];
    std::snprintf(label, sizeof label, "Channel %c:", L);
    // Decimals enough to tell a linear range from its neighbours: 3.16 V is
    // not 3.2 V (the range of 5 V), nor 0.0316 V 0.0 V.
    const double scale = channel_range_text(gain, linear);
    // Adds decimals until the value times that power of ten is whole. 3.16 stops at 2, since 31.6
    // is not whole but 316 is; 0.0316 needs 4; 40 keeps 1. The tolerance of 1e-6 absorbs binary
    // rounding, and the limit of 5 ends the search for a value that never becomes whole.
    int decimals = 1;
    while (decimals < 5 && std::fabs(scale * std::pow(10.0, decimals) -
                                     std::round(scale * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    // This line alone takes its unit from channel_line_unit, which may add " SPL"; the other lines
    // of the channel use the plain unit passed in.
    append_format(o, "\"%s\"%c%7.*f%c\"%s\"\r\n", label, s, decimals, scale, s,
                  type_text::channel_line_unit(loaded, c).c_str());
    // The label buffers are refilled for line after line. That works because each writer copies
    // the text into o before it returns, so fill a label just before the line that uses it.
    std::snprintf(label, sizeof label, "Multiplex %c:", L);
    int_line(o, s, label, "%2ld", mux_input(t.channel_options.MUX[0][c]), "Selected");
    std::snprintf(label, sizeof label, "Data smooth %c:", L);
    std::snprintf(label2, sizeof label2, "Ref. smooth %c:", L);
    smoothing(loaded, o, s, label, label2, c, c == 3);
    const int spl_gain = t.spl_gain[0][c];
    std::snprintf(label, sizeof label, "Relative %c scale:", L);
    std::snprintf(label2, sizeof label2, "Relative %c gain:", L);
    // A relative gain of 0 or an SPL scale switches both relative lines off together; they are
    // still written, so the section keeps its number of lines.
    if (spl_gain == 0 || spl) {
        off_line(o, s, label);
        off_line(o, s, label2);
    } else {
        number_line(o, s, label, "%7.1f", relative_scale_level(spl_gain), unit);
        // The gain is the relative level less the channel's range, plus the held offset turned
        // into dB, 4096 steps being 80 dB. With a level of 100, a range of 40 and an offset of 512
        // steps, it is 100 - 40 + 10 = 70.00.
        number_line(o, s, label2, "%7.2f",
                    relative_scale_level(spl_gain) - channel_range_text(gain, linear) +
                        80.0 * t.channel_options.SPL_OLD[0][c] / 4096,
                    unit);
    }
    // The three curve lines exist for channel A only, so its section is longer than those of B and
    // D.
    if (c == 0) {
        text_line(o, s, "Compensation A:", loaded.has_comp_curve[k][0] == 1 ? "USED" : "OFF");
        text_line(o, s, "Master Curve A:", loaded.has_master_curve[0][0] == 1 ? "PRESENT" : "NONE");
        text_line(o, s, "Master CO-Curve:", loaded.has_master_comp[k][0] == 1 ? "USED" : "NONE");
    }
    const int move = t.channel_options.MOVE_CUR[0][c];
    std::snprintf(label, sizeof label, "Move %c Data:", L);
    // The move is a shift in dB, so a linear channel has none to write. 512 steps give 80.0 * 512
    // / 4096 = 10.0; the 80.0 keeps the division out of integers.
    if (move == 0 || linear)
        off_line(o, s, label);
    else
        number_line(o, s, label, "%5.1f", 80.0 * move / 4096, unit);
    std::snprintf(label, sizeof label, "Display %c range:", L);
    std::snprintf(label2, sizeof label2, "Display %c window:", L);
    display_lines(o, s, label, label2, c, range, window);
}

void channel_c(const LoadedType& loaded, std::string& o, char s, const std::string& unit,
               const std::int16_t (&range)[11], const std::int16_t (&window)[11]) {
    const TypeSetup& t = loaded.setup;
    const bool linear = t.lin_log[0][2] == 1;
    number_line(o, s, "Channel C:", "%7.1f", channel_c_range_text(t.channel_gain[0][2], linear),
                unit);
    // The sense resistance is a constant of the text, the external one a program setting; neither
    // comes from the type.
    number_line(o, s, "R Sense:", "%5.2f", 0.05, "Ohm");
    number_line(o, s, "Ext Sense:", "%5.2f", g_settings.ext_amp_rs, "Ohm");
    smoothing(loaded, o, s, "Data smooth C:", "Ref. smooth C:", GROUP_C, false);
    const int move = t.channel_options.MOVE_CUR[0][2];
    // Any value of lin_log other than 0 turns the move off here, while the range line above counts
    // only 1 as linear. The full scale of C is 50, so 1024 steps are written as 12.5.
    if (move == 0 || t.lin_log[0][2] != 0)
        off_line(o, s, "Move C Data:");
    else
        number_line(o, s, "Move C Data:", "%5.1f", 50.0 * move / 4096, unit);
    display_lines(o, s, "Display C range:", "Display C window:", GROUP_C, range, window);
}

}  // namespace

namespace type_text {

// Derives the unit texts from the group switches and the linear/log choice. A channel whose switch
// is not exactly 1 gets "OFF" in place of a unit, and that text then stands in the unit column of
// its lines.
Units channel_units(const LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    Units u;
    auto abd = [&](int c) -> std::string {
        if (t.group_enabled[0][c] != 1) return "OFF";
        return t.lin_log[0][c] == 1 ? "V" : "db";
    };
    u.a = abd(0);
    u.b = abd(1);
    u.d = abd(3);
    const int cv = t.group_enabled[0][2];
    u.c = cv != 1 ? "OFF" : t.lin_log[0][2] == 1 ? "ohm" : "db";
    // C2 has a unit only while C is on, has a filter type of at least 1 and is logarithmic.
    // Otherwise the column holds the on/off word of C's switch: with C on but linear, the word for
    // 1.
    u.c2 = cv == 1 && t.filter_type[0][2] >= 1 && t.lin_log[0][2] == 0 ? "db" : on_off(cv);
    return u;
}

std::string channel_line_unit(const LoadedType& loaded, int channel) {
    const Units u = channel_units(loaded);
    // Channel C returns before the SPL test, so its unit never gets the suffix. Any index other
    // than 0, 1 or 2 is taken as D; a logarithmic A on the SPL scale gives "db SPL".
    if (channel == 2) return u.c;
    const std::string& unit = channel == 0 ? u.a : channel == 1 ? u.b : u.d;
    return loaded.setup.spl_scale[0][channel] == 1 ? unit + " SPL" : unit;
}

// Appends the sections in the order A, B, C, D, C2, each after a blank line and with none after
// the last. The units in u should be those channel_units gives for the same type, since the
// channel lines work theirs out anew from loaded.
void write_channel_sections(const LoadedType& loaded, std::string& o, char s, const Units& u,
                            const std::int16_t (&range)[11], const std::int16_t (&window)[11]) {
    o += "\r\n";
    channel_abd(loaded, o, s, 0, u.a, range, window);
    o += "\r\n";
    channel_abd(loaded, o, s, 1, u.b, range, window);
    o += "\r\n";
    channel_c(loaded, o, s, u.c, range, window);
    o += "\r\n";
    channel_abd(loaded, o, s, 3, u.d, range, window);
    o += "\r\n";
    number_line(o, s, "Channel C2:", "%3.2f", c2_correction(), u.c2);
    smoothing(loaded, o, s, "Data smooth C2:", "Ref. smooth C2:", GROUP_C2, true);
    display_lines(o, s, "Display C2 range:", "Display C2 window:", GROUP_C2, range, window);
}

// Appends the test sections to o, each after a blank line. Besides the type it reads the program
// settings for the phase delay base and the microphone sensitivities, so the same type can give
// different text under other settings.
void write_test_sections(const LoadedType& loaded, std::string& o, char s,
                         const std::int16_t (&range)[11], const std::int16_t (&window)[11]) {
    const TypeSetup& t = loaded.setup;
    const long base = g_settings.phase_delay_base;
    o += "\r\n";
    text_line(o, s, "Phase test:", on_off(t.P_ON[k][0]));
    text_line(o, s, "Phase display:", channel_name(t.P_CH[k][0]));
    text_line(o, s, "Phase noise filter:", on_off(t.P_FILTER[k][0]));
    text_line(o, s, "Phase data invert:", on_off(t.P_INV[k][0]));
    // The held delay counts 96 steps to the millisecond from the base in the settings: 48 steps
    // above the base is 0.50, and a value below it comes out negative.
    number_line(o, s, "Phase delay:", "%1.2f", (t.PH_P_DELAY[k][0] - base) / 96.0, "mSec");
    number_line(o, s, "Phase start:", "%5.1f", point_frequency(t.P_STARTPT[k][0]), "Hz");
    number_line(o, s, "Phase end:", "%5.1f", point_frequency(t.P_ENDPT[k][0]), "Hz");
    int_line(o, s, "Phase offset:", "%4ld", t.P_OFFSET[k][0], "deg");
    // Two independent bits: 1 is the x2 scale and 2 the x4 scale, so 3 writes both as on. Each
    // masked bit is turned into 0 or 1 for the word look-up, and the begin lines are written even
    // when their scale is off.
    text_line(o, s, "Phase x2 scale:", on_off((t.P_SCALE[k][0] & 1) ? 1 : 0));
    number_line(o, s, "Phase x2 begin:", "%5.1f", point_frequency(t.P_ST2XPT[k][0]), "Hz");
    text_line(o, s, "Phase x4 scale:", on_off((t.P_SCALE[k][0] & 2) ? 1 : 0));
    number_line(o, s, "Phase x4 begin:", "%5.1f", point_frequency(t.P_ST4XPT[k][0]), "Hz");
    smoothing(loaded, o, s, "Phase data smooth:", "Phase ref. smooth:", GROUP_PHASE, false);
    display_lines(o, s, "Phase display range:", "Phase display window:", GROUP_PHASE, range,
                  window);

    o += "\r\n";
    text_line(o, s, "Thd test:", on_off(t.T_ON[k][0]));
    text_line(o, s, "Thd display:", channel_name(t.T_CH[k][0]));
    text_line(o, s, "Thd input:", channel_name(t.T_IN[k][0]));
    text_line(o, s, "Thd harmonic:", pick(field_words::kThdHarmonic, t.T_HAR[k][0]));
    text_line(o, s, "Thd detector:", pick(field_words::kThdDetector, t.T_DET[k][0]));
    // Both fields are two-way choices in which everything but 1 takes the second value: gain 20 or
    // 0, limit 22 or 45.
    int_line(o, s, "Thd gain:", "%ld", t.T_GAIN[k][0] == 1 ? 20 : 0, "db");
    int_line(o, s, "Thd limit:", "%ld", t.T_LIMIT[k][0] == 1 ? 22 : 45, "khz");
    text_line(o, s, "Thd display:", pick(field_words::kDisplay, t.T_DISP[k][0]));
    smoothing(loaded, o, s, "Thd data smooth:", "Thd ref. smooth:", GROUP_THD, false);
    display_lines(o, s, "Thd display range:", "Thd display window:", GROUP_THD, range, window);

    o += "\r\n";
    text_line(o, s, "Noise check:", on_off(t.N_ON[k][0]));
    text_line(o, s, "Noise display:", channel_name(t.N_CH[k][0]));
    // Written directly because the number is padded to two places and has no unit column, which
    // neither bare_line nor number_line offers.
    append_format(o, "\"Noise input:\"%c%2d\r\n", s, t.N_IN[k][0]);
    // The false asks for the logarithmic range whatever the display channel's own scale is, to
    // match the fixed "db".
    number_line(o, s, "Noise gain:", "%7.1f", channel_range_text(t.N_GAIN[k][0], false), "db");
    smoothing(loaded, o, s, "Noise data smooth:", "Noise ref. smooth:", GROUP_NOISE, false);

    o += "\r\n";
    text_line(o, s, "Bl test:", on_off(t.B_ON[k][0]));
    text_line(o, s, "Bl display:", channel_name(t.B_CH[k][0]));
    number_line(o, s, "Bl start:", "%5.1f", point_frequency(t.B_STARTPT[k][0]), "Hz");
    number_line(o, s, "Bl end:", "%5.1f", point_frequency(t.B_ENDPT[k][0]), "Hz");
    // The held gain counts from kBlGainFirst, so that is taken off to index the words: a gain
    // equal to it picks entry 0.
    text_line(o, s,
              "Bl gain:", pick(field_words::kBlGain, t.B_GAIN[k][0] - field_words::kBlGainFirst));
    smoothing(loaded, o, s, "Bl data smooth:", "Bl ref. smooth:", GROUP_BL, false);
    display_lines(o, s, "Bl display range:", "Bl display window:", GROUP_BL, range, window);

    o += "\r\n";
    text_line(o, s, "Hi2 test:", on_off(t.H_ON[k][0]));
    text_line(o, s, "Hi2 display:", channel_name(t.H_CH[k][0]));
    text_line(o, s, "Hi2 input:", channel_name(t.H_IN[k][0]));
    smoothing(loaded, o, s, "Hi2 data smooth:", "Hi2 ref. smooth:", GROUP_HI2, false);
    int_line(o, s, "Hi2 limit range:", "%ld", t.H_LIMIT[k][0], "db");

    o += "\r\n";
    const bool c_valid = t.group_enabled[0][2] == 1;
    // Point 0 is a valid start, so only a negative point means unset. One unset end, or channel C
    // switched off, turns both lines off.
    if (t.R_START[k][0] >= 0 && t.R_END[k][0] >= 0 && c_valid) {
        number_line(o, s, "R2 test start:", "%7.1f", point_frequency(t.R_START[k][0]), "Hz");
        number_line(o, s, "R2 test end:", "%7.1f", point_frequency(t.R_END[k][0]), "Hz");
    } else {
        off_line(o, s, "R2 test start:");
        off_line(o, s, "R2 test end:");
    }
    // The tolerances are held in tenths, 15 being written as 1.5, and here 0 already means unset.
    if (t.R_HIGH[k][0] > 0 && t.R_LOW[k][0] > 0 && c_valid) {
        number_line(o, s, "R2 tol high:", "%7.1f", t.R_HIGH[k][0] * 0.1, "Hz");
        number_line(o, s, "R2 tol low:", "%7.1f", t.R_LOW[k][0] * 0.1, "Hz");
    } else {
        off_line(o, s, "R2 tol high:");
        off_line(o, s, "R2 tol low:");
    }
    // The table is indexed directly, without pick, so every non-zero mode is first brought to 1 to
    // stay inside it.
    text_line(o, s, "R2 mode:", field_words::kR2Mode[t.R_MODE[k][0] != 0 ? 1 : 0]);

    o += "\r\n";
    text_line(o, s, "R23 test:", on_off(t.R23_ON[k][0]));
    text_line(o, s, "R23 display:", channel_name(t.R23_CH[k][0]));
    text_line(o, s, "R23 input:", channel_name(t.R23_IN[k][0]));
    number_line(o, s, "R23 start:", "%5.1f", point_frequency(t.R23_START[k][0]), "Hz");
    number_line(o, s, "R23 end:", "%5.1f", point_frequency(t.R23_END[k][0]), "Hz");
    smoothing(loaded, o, s, "R23 data smooth:", "R23 ref. smooth:", GROUP_R23, false);
    display_lines(o, s, "R23 display range:", "R23 display window:", GROUP_R23, range, window);

    o += "\r\n";
    // The QR state is derived, not stored: both tolerances must be positive and channel C on. The
    // tolerances are written in either case.
    const bool qr = t.QR_HIGH[k][0] > 0 && t.QR_LOW[k][0] > 0 && c_valid;
    text_line(o, s, "QR test:", qr ? "ON" : "OFF");
    number_line(o, s, "QR tol high:", "%7.1f", t.QR_HIGH[k][0], "ohm");
    number_line(o, s, "QR tol low:", "%7.1f", t.QR_LOW[k][0], "ohm");

    o += "\r\n";
    // The order must stay that of mic_sensitivity, which is indexed by the same i.
    static const char* const kInputs[] = {"11", "12", "13", "21", "22", "23"};
    for (int i = 0; i < 6; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "SPL Sensitivity %s:", kInputs[i]);
        // The sign is turned round for the text: a held -40 is written as 40.00.
        number_line(o, s, label, "%6.2f", -g_settings.mic_sensitivity[i], "dB");
    }
    o += "\r\n";
}

}  // namespace type_text
