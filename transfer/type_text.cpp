/*
 * Writes one loaded type as lines of a quoted label, a separator and a value, ended by CR LF.
 * export_type_text has the sweep checked, then format_type_text plans it, clears some display
 * settings, lets the section writers append to one string in a fixed order and puts the settings
 * back. The plan has to come first, because point numbers become frequencies through the engine's
 * planned points. Stored integers are scaled to their units on the way out, and a value that is
 * off is commonly written as the word OFF.
 */
#include "transfer/type_text.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "app/boxes.h"
#include "curves/units.h"
#include "engine/engine_state.h"
#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "run/c2_current.h"
#include "run/run_state.h"
#include "settings/settings_state.h"
#include "typedb/field_words.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

// Formats into a stack buffer first and goes to a string of its own only when vsnprintf's return
// value, the full length needed, shows that the text was cut.
void append_format(std::string& out, const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // A negative count means the formatting failed; out is left as it was.
    if (n < 0) return;
    // A length equal to the buffer size is already too long, as the terminator takes one byte:
    // 1023 characters fit, 1024 do not.
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    // Only a text field (a path) can be this long.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again before the second.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    out.append(big.data(), static_cast<std::size_t>(n));
}

namespace type_text {

// Reads the engine's state of system 0 and not the type, so the sweep must have been planned for
// the loaded type before. A point outside 0..kMaxPoints-1 gives 0.
double point_frequency(int point) {
    if (point < 0 || point >= engine::kMaxPoints) return 0.0;
    return engine_state.point_frequencies[0][point];
}

double c2_correction() {
    return run_state.curve_unit_offset[0][4];
}

void text_line(std::string& o, char s, const char* label, std::string_view text) {
    append_format(o, "\"%s\"%c\"", label, s);
    // Appended directly instead of through the format, so the text may have any length and need
    // not end in a zero byte.
    o.append(text);
    o += "\"\r\n";
}

void off_line(std::string& o, char s, const char* label) {
    append_format(o, "\"%s\"%c\"OFF\"\r\n", label, s);
}

}  // namespace type_text

namespace {

using type_text::point_frequency;

using type_text::off_line;
using type_text::pick;
using type_text::text_line;

// A number line: the value already formatted.
void number_line(std::string& o, char s, const char* label, const char* number, const char* unit) {
    append_format(o, "\"%s\"%c%s%c\"%s\"\r\n", label, s, number, s, unit);
}
// Bounds kept in hundredths, written without a unit; OFF while the test is
// off or a bound is unset.
void hundredths_bounds(std::string& o, char s, bool on, const char* high_label,
                       const char* low_label, long high, long low) {
    // One unset bound turns both lines OFF, so a pair is written whole or not at all. A stored 45
    // comes out as 0.45.
    if (on && high > 0 && low > 0) {
        append_format(o, "\"%s\"%c%5.2f\r\n", high_label, s, high / 100.0);
        append_format(o, "\"%s\"%c%5.2f\r\n", low_label, s, low / 100.0);
    } else {
        off_line(o, s, high_label);
        off_line(o, s, low_label);
    }
}
// The format must take exactly one double. It is a variable here, and a wrong conversion would
// misread the argument at run time.
std::string num(const char* format, double v) {
    std::string r;
    append_format(r, format, v);
    return r;
}
std::string num_i(const char* format, long v) {
    std::string r;
    append_format(r, format, v);
    return r;
}

void header_section(const LoadedType& loaded, std::string& o, char s) {
    const TypeSetup& t = loaded.setup;
    constexpr int k = 0;
    text_line(o, s, "Type:", loaded.type_name[0]);
    text_line(o, s, "Description:", t.MEMO[0]);
    text_line(o, s, "Chain Type:", t.CHAIN[0]);
    // Comes from the global settings and not from the loaded type, so the line can change while
    // the type stays the same.
    text_line(o, s, "Chain status:", g_settings.global_settings[11]);
    text_line(o, s, "Help file name:", t.HELP_FILE[0]);
    number_line(o, s, "Start frequency:", num_i("%ld", t.START_FREQ[0]).c_str(), "Hz");
    number_line(o, s, "End frequency:", num_i("%ld", t.END_FREQ[0]).c_str(), "Hz");
    number_line(o, s, "Sweep time:", num("%2.1f", t.SWEEP_TIME[0] / 10.0).c_str(), "Sec");
    text_line(o, s, "Sweep format:", field_words::kSweepDirection[t.SWEEP_REV[0] == 1 ? 1 : 0]);
    // The second line under the same label. It must follow the direction line, because kWordLines
    // in type_values.cpp knows the speed as occurrence 2.
    text_line(o, s, "Sweep format:", field_words::kSweepSpeed[t.sweep_slow[0] != 0 ? 1 : 0]);
    number_line(o, s, "Delay time:", num_i("%ld", t.DELAY_TIME[0]).c_str(), "mSec");

    // The level is written twice, in volts and as hundredths of a dB with the sign turned: 600
    // gives -6.00 dB.
    const double volts = out_level_to_volts(t.OUT_LEVEL2[0]);
    append_format(o, "\"Output level:\"%c%2.4f%c\"V =>\"%c%3.2f%c\"dB\"\r\n", s, volts, s, s,
                  -t.OUT_LEVEL2[0] / 100.0, s);

    if (loaded.has_out_comp_curve[k][0] == 1) {
        const double m = loaded.out_comp_max[0];
        const int l = loaded.out_comp_lin_log[0];
        double v = m;
        // With code 0 the maximum is a linear share of 80 dB over 4096 steps, so 2048 gives 40.0.
        // With code 1 it is a ratio to 4096, so 2048 gives 6.0, and the logarithm is taken only
        // above zero. What fits neither case is written as held.
        if (l == 0)
            v = m * 80 / 4096;
        else if (l == 1 && m > 0)
            v = -20 * std::log10(m / 4096);
        number_line(o, s, "Compressor level:", num("%3.1f", v).c_str(), "db");
    } else {
        off_line(o, s, "Compressor level:");
    }
    text_line(o, s,
              "Compress ref. Channel:", pick(field_words::kCompressorReference, t.C_REF_CH[0]));
    text_line(o, s, "Output Channel:", pick(field_words::kOutputChannel, t.OUT_CH[0]));
    if (t.FREQ_MOVE[k][0] == 0)
        off_line(o, s, "Sentivity test:");
    else
        append_format(o, "\"Sentivity test:\"%c%d,\"Hz\"\r\n", s, t.SEN_FREQ[k][0]);

    const int pf = pulse_code(t.PULS_FREQ[k][0]);
    // An off test writes no position line, and its two lines end with a separator, unlike those of
    // off_line.
    if (t.PULS_ON[k][0] == 0) {
        append_format(o, "\"Polarity test:\"%c\"OFF\"%c\r\n", s, s);
        append_format(o, "\"Puls Polarity:\"%c\"OFF\"%c\r\n", s, s);
    } else {
        number_line(o, s, "Polarity test:", num_i("%ld", kPulseTextMs[pf]).c_str(), "mSec");
        text_line(o, s, "Puls Polarity:", pick(field_words::kPulsePolarity, t.PULS_PP[k][0]));
        text_line(o, s, "Puls Position:", pick(field_words::kPulsePosition, t.PULS_POS[k][0]));
    }
    // The marks count points within one pulse period: if a period of 10 ms had 200 points, a mark
    // at 50 would be written as 2.50 mSec. Both stay 0 when the pulse is off, the start is
    // negative or the end does not lie above the start.
    double w_start = 0, w_end = 0;
    const int ps = t.PULS_START[k][0], pe = t.PULS_END[k][0];
    if (t.PULS_ON[k][0] != 0 && ps >= 0 && ps < pe) {
        const double n = pulse_period_points(t.POINT[0]);
        w_start = kPulsePeriodMs[pf] * ps / n;
        w_end = kPulsePeriodMs[pf] * pe / n;
    }
    number_line(o, s, "Puls window Start:", num("%5.2f", w_start).c_str(), "mSec");
    number_line(o, s, "Puls window End  :", num("%5.2f", w_end).c_str(), "mSec");
    number_line(o, s, "Sync Delay:", num("%2.1f", t.S_DELAY[0] * 0.1).c_str(), "mSec");
    number_line(o, s, "Process Delay:", num("%3.1f", t.P_DELAY[0] * 0.1).c_str(), "mSec");
    text_line(o, s, "Process Output:", field_words::kProcessOutput[t.process_output[0] != 0]);
    // The type's own word at every station setting, so that its import
    // elsewhere keeps the mutes.
    using field_words::kMute;
    // Bits 2 and 4 of the word belong to the next two lines. A set bit selects the second word of
    // kMute, so a word of 6 does it for both.
    text_line(o, s, "Mute Out:", kMute[(t.OUT_MUTE[0] & 2) != 0]);
    text_line(o, s, "Mute Monitor:", kMute[(t.OUT_MUTE[0] & 4) != 0]);
    text_line(o, s, "WAS Sound:", kMute[t.was_sound[0] == 1]);
    // "Off" for an output that plays. A word with neither output bit, which
    // plays on the left, is written with neither, so that the import gives
    // the word back rather than one with the left bit.
    const int outputs = output_bits(t, t.OUT_MUTE[0]);
    // Bits 8 and 16 read the other way round from the mutes above: a set bit picks the first word.
    text_line(o, s, "Mute Left:", kMute[(outputs & 8) == 0]);
    text_line(o, s, "Mute Right:", kMute[(outputs & 16) == 0]);
    number_line(o, s, "Wakeup Time:", num("%3.1f", t.WAKEUP[0] * 0.1).c_str(), "mSec");
    append_format(o, "\"Test Points:\"%c%d\r\n", s, t.POINT[0]);
}

void resonance_section(const LoadedType& loaded, std::string& o, char s) {
    const TypeSetup& t = loaded.setup;
    constexpr int k = 0;
    o += "\r\n";
    // Point 0 is a valid mark, so only negative numbers mean unset. The test also needs the flag
    // of group 2, and without it the limits below go OFF whatever they hold.
    const bool on = t.RES_START[k][0] >= 0 && t.RES_END[k][0] >= 0 && t.group_enabled[0][2] == 1;
    if (on) {
        number_line(o, s,
                    "Res. test start:", num("%7.1f", point_frequency(t.RES_START[k][0])).c_str(),
                    "Hz");
        number_line(o, s, "Res. test end:", num("%7.1f", point_frequency(t.RES_END[k][0])).c_str(),
                    "Hz");
    } else {
        off_line(o, s, "Res. test start:");
        off_line(o, s, "Res. test end:");
    }
    if (on && t.F_TOL[k][0] != 0) {
        number_line(o, s, "Reference F:", num("%7.1f", t.F_VALUE[k][0] / 10.0).c_str(), "Hz");
        number_line(o, s, "F test value:", num_i("%3ld", t.F_TOL[k][0]).c_str(), "%");
    } else {
        off_line(o, s, "Reference F:");
        off_line(o, s, "F test value:");
    }
    if (on && t.F_HIGH[k][0] > 0 && t.F_LOW[k][0] > 0) {
        number_line(o, s, "F test high:", num("%6.1f", t.F_HIGH[k][0] / 10.0).c_str(), "Hz");
        number_line(o, s, "F test low:", num("%6.1f", t.F_LOW[k][0] / 10.0).c_str(), "Hz");
    } else {
        off_line(o, s, "F test high:");
        off_line(o, s, "F test low:");
    }
    // Here a code without a word drops the line instead of writing an empty value.
    if (const char* q = pick(field_words::kQType, t.Q_TYPE[k][0]); *q)
        text_line(o, s, "Q test type:", q);
    number_line(o, s, "Q test Re:", num("%5.2f", t.Q_RE[k][0]).c_str(), "Ohm");
    hundredths_bounds(o, s, on, "Q test high:", "Q test low:", t.Q_HIGH[k][0], t.Q_LOW[k][0]);
    if (const char* ebp = pick(field_words::kEbpType, t.EBP_TYPE[k][0]); *ebp)
        text_line(o, s, "EBP test type:", ebp);
    hundredths_bounds(o, s, on, "EBP test high:", "EBP test low:", t.EBP_HIGH[k][0],
                      t.EBP_LOW[k][0]);
}

void average_section(const LoadedType& loaded, std::string& o, char s) {
    const TypeSetup& t = loaded.setup;
    constexpr int k = 0;
    // Both limits at 0 mean off; a single 0 is a real limit of 0 dB.
    if (t.AVE_HIGH[k][0] == 0 && t.AVE_LOW[k][0] == 0) {
        off_line(o, s, "Ave test high:");
        off_line(o, s, "Ave test low:");
    } else {
        number_line(o, s, "Ave test high:", num("%6.1f", t.AVE_HIGH[k][0]).c_str(), "dB");
        number_line(o, s, "Ave test low:", num("%6.1f", t.AVE_LOW[k][0]).c_str(), "dB");
    }
    // The limits of the two averages follow those of the five frequencies in the same arrays, at
    // entries 5 and 6.
    for (int a = 0; a < 2; ++a) {
        const bool ok = t.sen_ok[k][0][5 + a] != 0;
        char label[32];
        for (int n = 0; n < 5; ++n) {
            std::snprintf(label, sizeof label, "Ave-%d no-%d:", a + 1, n + 1);
            // The ten flags lie in one row, five to each average: Ave-2 no-3 is entry 7. An
            // average that is off writes its five as off, whatever the flags hold.
            text_line(o, s, label,
                      field_words::kOnOffBare[ok && t.ave_include[k][0][a * 5 + n] == 1]);
        }
        std::snprintf(label, sizeof label, "Ave-%d test high:", a + 1);
        if (ok)
            number_line(o, s, label, num("%6.1f", t.sen_upper[k][0][5 + a]).c_str(), "dB");
        else
            off_line(o, s, label);
        std::snprintf(label, sizeof label, "Ave-%d test low:", a + 1);
        if (ok)
            number_line(o, s, label, num("%6.1f", t.sen_lower[k][0][5 + a]).c_str(), "dB");
        else
            off_line(o, s, label);
    }
    for (int n = 0; n < 5; ++n) {
        char label[32];
        const bool ok = t.sen_ok[k][0][n] != 0;
        std::snprintf(label, sizeof label, "Sen-%d freq:", n + 1);
        // A frequency without limits of its own is still written when either average uses it, so
        // that the average keeps it in the text.
        if (ok || t.ave_include[k][0][n] == 1 || t.ave_include[k][0][5 + n] == 1)
            number_line(o, s, label, num("%8.2f", t.sen_freq[k][0][n]).c_str(), "Hz");
        else
            off_line(o, s, label);
        std::snprintf(label, sizeof label, "Sen-%d test high:", n + 1);
        if (ok)
            number_line(o, s, label, num("%6.1f", t.sen_upper[k][0][n]).c_str(), "dB");
        else
            off_line(o, s, label);
        std::snprintf(label, sizeof label, "Sen-%d test low:", n + 1);
        if (ok)
            number_line(o, s, label, num("%6.1f", t.sen_lower[k][0][n]).c_str(), "dB");
        else
            off_line(o, s, label);
    }
}

// Has no off state: the four numbers are written for every type, and only the two word lines drop
// out when their code has no word.
void slope_section(const LoadedType& loaded, std::string& o, char s) {
    const TypeSetup& t = loaded.setup;
    constexpr int k = 0;
    o += "\r\n";
    number_line(o, s, "Slope test start freq.:", num_i("%5ld", t.SLP_START[k][0]).c_str(), "Hz");
    number_line(o, s, "Slope test end freq.:", num_i("%5ld", t.SLP_END[k][0]).c_str(), "Hz");
    number_line(o, s, "Slope test upper limit:", num("%8.4f", t.SLP_UPPER[k][0]).c_str(), "dB");
    number_line(o, s, "Slope test lower limit:", num("%8.4f", t.SLP_LOWER[k][0]).c_str(), "dB");
    if (const char* units = pick(field_words::kSlopeUnits, t.SLP_HZPTS[k][0]); *units)
        text_line(o, s, "Slope test units:", units);
    if (const char* span = pick(field_words::kSlopeSpan, t.SLP_SPAN[k][0]); *span)
        text_line(o, s, "Slope presentation:", span);
}

void loudness_section(const LoadedType& loaded, std::string& o, char s) {
    const TypeSetup& t = loaded.setup;
    constexpr int k = 0;
    o += "\r\n";
    if (t.LOUDNESS[k][0] == 0) {
        off_line(o, s, "Loudness test:");
        off_line(o, s, "Loud. ref. value:");
        off_line(o, s, "Loud. test value:");
    } else {
        text_line(o, s, "Loudness test:", pick(field_words::kLoudness, t.LOUDNESS[k][0]));
        append_format(o, "\"Loud. ref. value:\"%c%7.1f,\"db\"\r\n", s, t.LOUD_REF[k][0] / 10.0);
        append_format(o, "\"Loud. test value:\"%c%4.1f,\"%%\"\r\n", s, t.LOUD_TEST[k][0] / 10.0);
    }
    number_line(o, s, "IO switch setting:", num_i("%3ld", t.IO_8_15[0]).c_str(), "%");
    const int save = t.SAVE[0];
    using field_words::kOnOff;
    text_line(o, s, "Autosave dat Approve:", kOnOff[(save & 1) != 0]);
    text_line(o, s, "Autosave dat Reject:", kOnOff[(save & 2) != 0]);
    text_line(o, s, "Autosave stat Result:", kOnOff[(save & 4) != 0]);
    text_line(o, s, "Auto Data Path:", t.DAT_PATH[0]);
    text_line(o, s, "Auto Result Path:", t.STAT_PATH[0]);
}

void filter_sections(const LoadedType& loaded, std::string& o, char s) {
    const TypeSetup& t = loaded.setup;
    // Filter A has neither a gain nor a display entry here, so its slots are null and the loop may
    // read them only for f above 0.
    const std::int16_t* gains[] = {nullptr, &t.F2_GAIN[0][0], &t.F3_GAIN[0][0], &t.F4_GAIN[0][0]};
    const std::int16_t* disps[] = {nullptr, &t.F2_DISP[0], &t.F3_DISP[0], &t.F4_DISP[0]};
    for (int f = 0; f < 4; ++f) {
        const char L = static_cast<char>('A' + f);
        char label[40];
        o += "\r\n";
        const int type = t.filter_type[0][f];
        std::snprintf(label, sizeof label, "Filter %c - type:", L);
        text_line(o, s, label, pick(field_words::kFilterType, type));
        char har[40], fbw[40];
        std::snprintf(har, sizeof har, "Filter %c - Harmonic:", L);
        if (type != 0 && t.group_enabled[0][f] == 1) {
            // These types keep a frequency in Hz in filter_fbw; the rest keep a bandwidth in
            // harmonics there and have a harmonic number as well.
            const bool fixed = type == 3 || type == 5 || type == 6 || type == 8;
            if (fixed) {
                off_line(o, s, har);
                std::snprintf(fbw, sizeof fbw, "Filter %c - freq:", L);
                number_line(o, s, fbw, num("%5.0f", t.filter_fbw[0][f]).c_str(), "Hz");
            } else {
                append_format(o, "\"%s\"%c%2d\r\n", har, s, t.filter_har[0][f]);
                std::snprintf(fbw, sizeof fbw, "Filter %c - Bw:", L);
                number_line(o, s, fbw, num("%4.2f", t.filter_fbw[0][f]).c_str(), "Harmonic");
            }
            if (f > 0) {
                std::snprintf(label, sizeof label, "Filter %c - gain:", L);
                number_line(o, s, label, *gains[f] != 0 ? "20" : "0", "dB");
            }
        } else {
            off_line(o, s, har);
            std::snprintf(fbw, sizeof fbw, "Filter %c - freq:", L);
            off_line(o, s, fbw);
        }
        if (f > 0) {
            std::snprintf(label, sizeof label, "Filter %c - display:", L);
            text_line(o, s, label, pick(field_words::kDisplay, *disps[f]));
        }
    }
    o += "\r\n";
    static const int kLimits[] = {45, 22, 52, 34};
    const long b = t.F_LIMIT[0];
    const bool high_rate = max_frequency() == 50000;
    // The bits are tested from the top down, so the highest one set wins. For filter B, a number
    // of 9 holds bits 8 and 1 and gives 52 KHz when the maximum frequency is 50000, but 22 KHz
    // otherwise, where only the low bit counts.
    auto index = [&](long top, long mid, long low) {
        if (!high_rate) return (b & low) ? 1 : 0;
        return (b & top) ? 3 : (b & mid) ? 2 : (b & low) ? 1 : 0;
    };
    // Each filter has three bits of its own in the one number, and not in letter order: those of D
    // lie between those of B and C.
    number_line(o, s, "Filter B limit:", num_i("%ld", kLimits[index(16, 8, 1)]).c_str(), "KHz");
    number_line(o, s, "Filter C limit:", num_i("%ld", kLimits[index(256, 128, 4)]).c_str(), "KHz");
    number_line(o, s, "Filter D limit:", num_i("%ld", kLimits[index(64, 32, 2)]).c_str(), "KHz");
}

}  // namespace

std::string format_type_text(LoadedType& loaded, int first, char s, int line_length_choice) {
    // Planning comes first: the sections need the point frequencies, and a failure leaves before
    // the display settings are touched.
    if (init_osc_PC_setup(loaded, loaded.setup.START_FREQ[0], loaded.setup.END_FREQ[0],
                          loaded.setup.POINT[0], 0) != 0)
        return {};
    // The section writers take arrays of exactly 11, so this compiles only while GROUP_COUNT is
    // 11.
    std::int16_t range[GROUP_COUNT], window[GROUP_COUNT];
    for (int g = 0; g < GROUP_COUNT; ++g) {
        range[g] = loaded.setup.display_range[0][g];
        window[g] = loaded.setup.display_offset[0][g];
    }
    // The units and the sections below see these groups with range and window 0; the writers that
    // need the real values get them through the two copies. Nothing may return between here and
    // the restoring loop, or the type would keep the zeros.
    for (int g : {GROUP_A, GROUP_B, GROUP_C, GROUP_D, GROUP_C2, GROUP_PHASE, GROUP_THD, GROUP_BL,
                  GROUP_R23}) {
        loaded.setup.display_range[0][g] = 0;
        loaded.setup.display_offset[0][g] = 0;
    }
    const type_text::Units units = type_text::channel_units(loaded);
    set_c2_current_offset(loaded, 0);

    std::string o;
    if (first == 1) o += kTypeTextHeader;
    header_section(loaded, o, s);
    resonance_section(loaded, o, s);
    average_section(loaded, o, s);
    slope_section(loaded, o, s);
    loudness_section(loaded, o, s);
    filter_sections(loaded, o, s);
    type_text::write_channel_sections(loaded, o, s, units, range, window);
    type_text::write_test_sections(loaded, o, s, range, window);
    type_text::write_curve_blocks(loaded, o, s, line_length_choice);
    o += "\r\n\r\n\r\n";

    for (int g = 0; g < GROUP_COUNT; ++g) {
        loaded.setup.display_range[0][g] = range[g];
        loaded.setup.display_offset[0][g] = window[g];
    }
    return o;
}

bool export_type_text(LoadedType& loaded, int first, std::string& out, int delimiter_choice,
                      int line_length_choice) {
    // Asked before the text is built, so that a refusal leaves out untouched.
    if (refuse_unplanned_sweep(loaded, 0)) return false;
    out += format_type_text(loaded, first, delimiter_choice == 1 ? ';' : ',', line_length_choice);
    return true;
}
