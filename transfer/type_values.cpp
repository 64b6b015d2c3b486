/*
 * Ties the fields of the five type records to the lines of the type text and judges the values of
 * a loaded type. Two constant lists do the tying: one gives the scale and unit of numeric lines,
 * the other the words of coded lines, with the occurrence of the label and the bits of the field.
 * The checks run over the list of record tables, while a Station object supplies the settings that
 * two of them need. copy_refusals and import_refusal build on the same two checks, the first
 * listing what both report, the second stopping at one reason.
 */
#include "transfer/type_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "adaptive/tables.h"
#include "engine/sweep_plan.h"
#include "settings/settings_state.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/field_words.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

std::string number_text(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The compressor level as the export writes it from the curve's MAX.
double compressor_db(const LoadedType& loaded) {
    // A maximum of 2048 gives 40.0 on the linear scale and 6.0 on the logarithmic one. A maximum
    // of 0 or less has no logarithm and is passed through.
    const double m = loaded.out_comp_max[0];
    if (loaded.out_comp_lin_log[0] == 0) return m * 80 / 4096;
    return m > 0 ? -20 * std::log10(m / 4096) : m;
}

// What one stored unit is worth on the line: a SWEEP_TIME of 15 is 1.5 Sec and a Q_HIGH of 45 is
// 0.45. A scale of 0 in the list below marks a line with no such factor, for which written_refusal
// falls back to the plain description.
constexpr double kTenth = 0.1, kHundredth = 0.01, kThousandth = 0.001;
// A tolerance is a level code around 2047 (0 dB), written in dB.
constexpr double kDbPerCode = 80.0 / 4096;

// clang-format off
const TextNumber kTextNumbers[] = {
    {"V7SETUP", "START_FREQ", "Start frequency:", " Hz"},
    {"V7SETUP", "END_FREQ", "End frequency:", " Hz"},
    {"V7SETUP", "SWEEP_TIME", "Sweep time:", " Sec", kTenth},
    {"V7SETUP", "DELAY_TIME", "Delay time:", " mSec"},
    {"V7SETUP", "SEN_FREQ", "Sentivity test:", " Hz"},
    {"V7SETUP", "S_DELAY", "Sync Delay:", " mSec", kTenth},
    {"V7SETUP", "P_DELAY", "Process Delay:", " mSec", kTenth},
    {"PH_SETUP", "WAKEUP", "Wakeup Time:", " mSec", kTenth},
    {"V7SETUP", "POINT", "Test Points:", ""},
    {"V7SETUP", "F_VALUE", "Reference F:", " Hz", kTenth},
    {"V7SETUP", "F_TOL", "F test value:", " %"},
    {"V7SETUP", "F_HIGH", "F test high:", " Hz", kTenth},
    {"V7SETUP", "F_LOW", "F test low:", " Hz", kTenth},
    {"V7SETUP", "Q_RE", "Q test Re:", " Ohm", kHundredth},
    {"V7SETUP", "Q_HIGH", "Q test high:", "", kHundredth},
    {"V7SETUP", "Q_LOW", "Q test low:", "", kHundredth},
    {"V7SETUP", "EBP_HIGH", "EBP test high:", "", kHundredth},
    {"V7SETUP", "EBP_LOW", "EBP test low:", "", kHundredth},
    {"V7SETUP", "AVE_HIGH", "Ave test high:", " dB", kHundredth},
    {"V7SETUP", "AVE_LOW", "Ave test low:", " dB", kHundredth},
    {"V7S_AVE", "UP_AVE_1", "Ave-1 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOW_AVE_1", "Ave-1 test low:", " dB", kHundredth},
    {"V7S_AVE", "UP_AVE_2", "Ave-2 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOW_AVE_2", "Ave-2 test low:", " dB", kHundredth},
    {"V7S_AVE", "FREQ_1", "Sen-1 freq:", " Hz", kHundredth},
    {"V7S_AVE", "UPPER_1", "Sen-1 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOWER_1", "Sen-1 test low:", " dB", kHundredth},
    {"V7S_AVE", "FREQ_2", "Sen-2 freq:", " Hz", kHundredth},
    {"V7S_AVE", "UPPER_2", "Sen-2 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOWER_2", "Sen-2 test low:", " dB", kHundredth},
    {"V7S_AVE", "FREQ_3", "Sen-3 freq:", " Hz", kHundredth},
    {"V7S_AVE", "UPPER_3", "Sen-3 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOWER_3", "Sen-3 test low:", " dB", kHundredth},
    {"V7S_AVE", "FREQ_4", "Sen-4 freq:", " Hz", kHundredth},
    {"V7S_AVE", "UPPER_4", "Sen-4 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOWER_4", "Sen-4 test low:", " dB", kHundredth},
    {"V7S_AVE", "FREQ_5", "Sen-5 freq:", " Hz", kHundredth},
    {"V7S_AVE", "UPPER_5", "Sen-5 test high:", " dB", kHundredth},
    {"V7S_AVE", "LOWER_5", "Sen-5 test low:", " dB", kHundredth},
    {"V7S_AVE", "SLP_START", "Slope test start freq.:", " Hz"},
    {"V7S_AVE", "SLP_END", "Slope test end freq.:", " Hz"},
    {"V7S_AVE", "SLP_UPPER", "Slope test upper limit:", "", kThousandth},
    {"V7S_AVE", "SLP_LOWER", "Slope test lower limit:", "", kThousandth},
    {"V7SETUP", "LOUD_REF", "Loud. ref. value:", " dB", kTenth},
    {"V7SETUP", "LOUD_TEST", "Loud. test value:", " %", kTenth},
    {"V7SETUP", "IO_8_15", "IO switch setting:", ""},
    {"V7SETUP", "A_DISP_R", "Display A range:", ""},
    {"V7SETUP", "A_DISP_WIN", "Display A window:", ""},
    {"V7SETUP", "B_DISP_R", "Display B range:", ""},
    {"V7SETUP", "B_DISP_WIN", "Display B window:", ""},
    {"V7SETUP", "C_DISP_R", "Display C range:", ""},
    {"V7SETUP", "C_DISP_WIN", "Display C window:", ""},
    {"V7SETUP", "D_DISP_R", "Display D range:", ""},
    {"V7SETUP", "D_DISP_WIN", "Display D window:", ""},
    {"PH_SETUP", "C_DISP_R", "Display C2 range:", ""},
    {"PH_SETUP", "C_DISP_WIN", "Display C2 window:", ""},
    {"PH_SETUP", "P_OFFSET", "Phase offset:", " deg"},
    {"PH_SETUP", "P_DISP_R", "Phase display range:", ""},
    {"PH_SETUP", "P_DISP_WIN", "Phase display window:", ""},
    {"PH_SETUP", "T_DISP_R", "Thd display range:", ""},
    {"PH_SETUP", "T_DISP_WIN", "Thd display window:", ""},
    {"PH_SETUP", "N_IN", "Noise input:", ""},
    {"PH_SETUP", "B_DISP_R", "Bl display range:", ""},
    {"PH_SETUP", "B_DISP_WIN", "Bl display window:", ""},
    {"PH_SETUP", "H_LIMIT", "Hi2 limit range:", " dB"},
    {"PH_SETUP", "R23_IN", "R23 input:", ""},
    {"PH_SETUP", "R23_DISP_R", "R23 display range:", ""},
    {"PH_SETUP", "R23_DISP_W", "R23 display window:", ""},
    {"V7F_AVE", "TOL_1", "Average Tol.  1:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_2", "Average Tol.  2:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_3", "Average Tol.  3:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_4", "Average Tol.  4:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_5", "Average Tol.  5:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_6", "Average Tol.  6:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_7", "Average Tol.  7:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_8", "Average Tol.  8:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_9", "Average Tol.  9:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_10", "Average Tol. 10:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_11", "Average Tol. 11:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_12", "Average Tol. 12:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_13", "Average Tol. 13:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_14", "Average Tol. 14:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_15", "Average Tol. 15:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_16", "Average Tol. 16:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_17", "Average Tol. 17:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_18", "Average Tol. 18:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_19", "Average Tol. 19:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_20", "Average Tol. 20:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_21", "Average Tol. 21:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_22", "Average Tol. 22:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_23", "Average Tol. 23:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_24", "Average Tol. 24:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_25", "Average Tol. 25:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_26", "Average Tol. 26:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_27", "Average Tol. 27:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_28", "Average Tol. 28:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_29", "Average Tol. 29:", " dB", kDbPerCode, 2047},
    {"V7F_AVE", "TOL_30", "Average Tol. 30:", " dB", kDbPerCode, 2047},
    // Lines that write a field in a unit of their own.
    {"V7SETUP", "OUT_LEVEL2", "Output level:", "", 0},
    {"V7SETUP", "PULS_START", "Puls window Start:", "", 0},
    {"V7SETUP", "PULS_END", "Puls window End  :", "", 0},
    {"V7SETUP", "RES_START", "Res. test start:", "", 0},
    {"V7SETUP", "RES_END", "Res. test end:", "", 0},
    {"V7SETUP", "FAVE_START", "Average Start  :", "", 0},
    {"V7SETUP", "FAVE_END", "Average End    :", "", 0},
    {"V7SETUP", "FAVE_REF", "Average Ref.   :", "", 0},
    {"PH_SETUP", "P_DELAY", "Phase delay:", "", 0},
    {"PH_SETUP", "QR_HIGH", "QR tol high:", "", 0},
    {"PH_SETUP", "QR_LOW", "QR tol low:", "", 0},
    {"PH_SETUP", "R_HIGH", "R2 tol high:", "", 0},
    {"PH_SETUP", "R_LOW", "R2 tol low:", "", 0},
};
// clang-format on

// The words of the type text's lines, by the code each stores.
// Every word of a field's list, its code its place in the list.
template <std::size_t N>
constexpr std::array<TextWord, N> coded(const char* const (&words)[N], long first = 0) {
    // The index sequence unfolds the list at compile time, pairing words[0] with first, words[1]
    // with first + 1 and so on. A list whose codes do not begin at 0, such as the Bl gain, passes
    // its first code.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<TextWord, N>{TextWord{words[I], first + static_cast<long>(I)}...};
    }
    (std::make_index_sequence<N>{});
}
// The words of the codes a reader takes, of those the list holds.
template <std::size_t N, std::size_t M>
constexpr std::array<TextWord, M> codes_of(const char* const (&words)[N], const long (&codes)[M]) {
    // A code is at once the place in the source list and the code stored, so {1, 3} keeps words 1
    // and 3 under the codes 1 and 3. As the results are constexpr, a code past the end of the list
    // does not compile.
    std::array<TextWord, M> r{};
    for (std::size_t i = 0; i < M; ++i) r[i] = {words[codes[i]], codes[i]};
    return r;
}
// The words of a two-word list as the codes of a field's bit, in the list's
// order.
constexpr std::array<TextWord, 2> bit_words(const char* const (&words)[2], long first,
                                            long second) {
    // The codes are what remains of the field after the line's mask, not 0 and 1, so they have to
    // agree with the mask given in kWordLines.
    return {{{words[0], first}, {words[1], second}}};
}
namespace fw = field_words;
// These lists are numbered from 0 in the order of their words, so moving a word in field_words
// changes the code it stands for here.
constexpr auto kOnOff = coded(fw::kOnOff);
constexpr auto kOnOffBare = coded(fw::kOnOffBare);
constexpr auto kDirection = coded(fw::kSweepDirection);
constexpr auto kSpeed = coded(fw::kSweepSpeed);
// SWEEPSLOW carries two lines: bit 1 the speed, bit 2 this word. A stored 3 gives the second word
// in both.
constexpr auto kProcess = bit_words(fw::kProcessOutput, 0, 2);
constexpr auto kRefCh = coded(fw::kCompressorReference);
constexpr auto kOutCh = coded(fw::kOutputChannel);
constexpr auto kPolarity = coded(fw::kPulsePolarity);
constexpr auto kPosition = coded(fw::kPulsePosition);
// These three share OUT_MUTE, each under its own mask. A stored 6 selects the second word for the
// output and for the monitor, and the first for the WAS sound.
constexpr auto kMuteOut = bit_words(fw::kMute, 0, 2);
constexpr auto kMuteMonitor = bit_words(fw::kMute, 0, 4);
constexpr auto kWasSound = bit_words(fw::kMute, 0, 1);
// "Off" for an output that plays.
constexpr auto kMuteLeft = bit_words(fw::kMute, 8, 0);
constexpr auto kMuteRight = bit_words(fw::kMute, 16, 0);
constexpr auto kQType = coded(fw::kQType);
constexpr auto kEbpType = coded(fw::kEbpType);
constexpr auto kSlopeUnits = coded(fw::kSlopeUnits);
constexpr auto kSlopeSpan = coded(fw::kSlopeSpan);
constexpr auto kLoudness = coded(fw::kLoudness);
// An on/off word of a bit of a field.
constexpr auto kOnTwo = bit_words(fw::kOnOff, 0, 2);
constexpr auto kOnFour = bit_words(fw::kOnOff, 0, 4);
constexpr auto kFilterType = coded(fw::kFilterType);
// Filters B and D hold no type 4 to 7.
constexpr auto kFoldedType = codes_of(fw::kFilterType, {0, 1, 2, 3, 8});
constexpr auto kDisplay = coded(fw::kDisplay);
constexpr auto kSmoothing = coded(fw::kSmoothingFractions);
// The channels each reader takes, of those the fields hold.
constexpr auto kChAbcd = coded(fw::kChannel);
// Code 2 is left out, so held_word gives an empty text for a field that holds it.
constexpr auto kChAbd = codes_of(fw::kChannel, {0, 1, 3});
constexpr auto kChBd = codes_of(fw::kChannel, {1, 3});
// The blanks of no harmonic read back as the second: the line carries no
// word for code 0.
constexpr auto kHarmonics = codes_of(fw::kThdHarmonic, {1, 2, 3, 4});
constexpr auto kDetector = coded(fw::kThdDetector);
constexpr auto kBlGain = coded(fw::kBlGain, fw::kBlGainFirst);
constexpr auto kR2Mode = coded(fw::kR2Mode);

// clang-format off
const WordLine kWordLines[] = {
    {"", "p11", "Chain status:", kOnOff},
    {"V7SETUP", "SWEEP_REV", "Sweep format:", kDirection},
    {"V7SETUP", "SWEEPSLOW", "Sweep format:", kSpeed, 2, 1},
    {"V7SETUP", "C_REF_CH", "Compress ref. Channel:", kRefCh},
    {"V7SETUP", "OUT_CH", "Output Channel:", kOutCh},
    {"V7SETUP", "PULS_PP", "Puls Polarity:", kPolarity},
    {"V7SETUP", "PULS_POS", "Puls Position:", kPosition},
    {"V7SETUP", "SWEEPSLOW", "Process Output:", kProcess, 1, 2},
    {"V7SETUP", "OUT_MUTE", "Mute Out:", kMuteOut, 1, 2},
    {"V7SETUP", "OUT_MUTE", "Mute Monitor:", kMuteMonitor, 1, 4},
    {"V7SETUP", "OUT_MUTE", "WAS Sound:", kWasSound, 1, 1},
    {"V7SETUP", "OUT_MUTE", "Mute Left:", kMuteLeft, 1, 8},
    {"V7SETUP", "OUT_MUTE", "Mute Right:", kMuteRight, 1, 16},
    {"V7SETUP", "Q_TYPE", "Q test type:", kQType},
    {"V7SETUP", "EBP_TYPE", "EBP test type:", kEbpType},
    {"V7S_AVE", "AVE_1A", "Ave-1 no-1:", kOnOffBare},
    {"V7S_AVE", "AVE_2A", "Ave-1 no-2:", kOnOffBare},
    {"V7S_AVE", "AVE_3A", "Ave-1 no-3:", kOnOffBare},
    {"V7S_AVE", "AVE_4A", "Ave-1 no-4:", kOnOffBare},
    {"V7S_AVE", "AVE_5A", "Ave-1 no-5:", kOnOffBare},
    {"V7S_AVE", "AVE_1B", "Ave-2 no-1:", kOnOffBare},
    {"V7S_AVE", "AVE_2B", "Ave-2 no-2:", kOnOffBare},
    {"V7S_AVE", "AVE_3B", "Ave-2 no-3:", kOnOffBare},
    {"V7S_AVE", "AVE_4B", "Ave-2 no-4:", kOnOffBare},
    {"V7S_AVE", "AVE_5B", "Ave-2 no-5:", kOnOffBare},
    {"V7S_AVE", "SLP_HZPTS", "Slope test units:", kSlopeUnits},
    {"V7S_AVE", "SLP_SPAN", "Slope presentation:", kSlopeSpan},
    {"V7SETUP", "LOUDNESS", "Loudness test:", kLoudness},
    {"V7SETUP", "SAVE", "Autosave dat Approve:", kOnOff, 1, 1},
    {"V7SETUP", "SAVE", "Autosave dat Reject:", kOnTwo, 1, 2},
    {"V7SETUP", "SAVE", "Autosave stat Result:", kOnFour, 1, 4},
    {"V7SETUP", "F1_TYPE", "Filter A - type:", kFilterType},
    {"V7SETUP", "F2_TYPE", "Filter B - type:", kFoldedType},
    {"V7SETUP", "F2_DISP", "Filter B - display:", kDisplay},
    {"V7SETUP", "F3_TYPE", "Filter C - type:", kFilterType},
    {"V7SETUP", "F3_DISP", "Filter C - display:", kDisplay},
    {"V7SETUP", "F4_TYPE", "Filter D - type:", kFoldedType},
    {"V7SETUP", "F4_DISP", "Filter D - display:", kDisplay},
    {"V7SETUP", "D_SMOOTH_A", "Data smooth A:", kSmoothing},
    {"V7SETUP", "R_SMOOTH_A", "Ref. smooth A:", kSmoothing},
    {"V7SETUP", "D_SMOOTH_B", "Data smooth B:", kSmoothing},
    {"V7SETUP", "R_SMOOTH_B", "Ref. smooth B:", kSmoothing},
    {"V7SETUP", "D_SMOOTH_C", "Data smooth C:", kSmoothing},
    {"V7SETUP", "R_SMOOTH_C", "Ref. smooth C:", kSmoothing},
    {"V7SETUP", "D_SMOOTH_D", "Data smooth D:", kSmoothing},
    {"V7SETUP", "R_SMOOTH_D", "Ref. smooth D:", kSmoothing},
    {"V7SETUP", "D_SMOOTHC2", "Data smooth C2:", kSmoothing},
    {"V7SETUP", "R_SMOOTHC2", "Ref. smooth C2:", kSmoothing},
    {"PH_SETUP", "P_ON", "Phase test:", kOnOff},
    {"PH_SETUP", "P_CH", "Phase display:", kChAbd},
    {"PH_SETUP", "P_FILTER", "Phase noise filter:", kOnOff},
    {"PH_SETUP", "P_INV", "Phase data invert:", kOnOff},
    {"PH_SETUP", "P_SCALE", "Phase x2 scale:", kOnOff, 1, 1},
    {"PH_SETUP", "P_SCALE", "Phase x4 scale:", kOnTwo, 1, 2},
    {"PH_SETUP", "P_SMOOTH_D", "Phase data smooth:", kSmoothing},
    {"PH_SETUP", "P_SMOOTH_R", "Phase ref. smooth:", kSmoothing},
    {"PH_SETUP", "T_ON", "Thd test:", kOnOff},
    {"PH_SETUP", "T_CH", "Thd display:", kChBd},
    {"PH_SETUP", "T_IN", "Thd input:", kChAbd},
    {"PH_SETUP", "T_HAR", "Thd harmonic:", kHarmonics},
    {"PH_SETUP", "T_DET", "Thd detector:", kDetector},
    {"PH_SETUP", "T_DISP", "Thd display:", kDisplay, 2},
    {"PH_SETUP", "T_SMOOTH_D", "Thd data smooth:", kSmoothing},
    {"PH_SETUP", "T_SMOOTH_R", "Thd ref. smooth:", kSmoothing},
    {"PH_SETUP", "N_ON", "Noise check:", kOnOff},
    {"PH_SETUP", "N_CH", "Noise display:", kChBd},
    {"PH_SETUP", "N_SMOOTH_D", "Noise data smooth:", kSmoothing},
    {"PH_SETUP", "N_SMOOTH_R", "Noise ref. smooth:", kSmoothing},
    {"PH_SETUP", "B_ON", "Bl test:", kOnOff},
    {"PH_SETUP", "B_CH", "Bl display:", kChAbcd},
    {"PH_SETUP", "B_GAIN", "Bl gain:", kBlGain},
    {"PH_SETUP", "B_SMOOTH_D", "Bl data smooth:", kSmoothing},
    {"PH_SETUP", "B_SMOOTH_R", "Bl ref. smooth:", kSmoothing},
    {"PH_SETUP", "H_ON", "Hi2 test:", kOnOff},
    {"PH_SETUP", "H_CH", "Hi2 display:", kChAbd},
    {"PH_SETUP", "H_IN", "Hi2 input:", kChAbd},
    {"PH_SETUP", "H_SMOOTH_D", "Hi2 data smooth:", kSmoothing},
    {"PH_SETUP", "H_SMOOTH_R", "Hi2 ref. smooth:", kSmoothing},
    {"PH_SETUP", "R_MODE", "R2 mode:", kR2Mode},
    {"PH_SETUP", "R23_ON", "R23 test:", kOnOff},
    {"PH_SETUP", "R23_CH", "R23 display:", kChAbcd},
    {"PH_SETUP", "R23_IN", "R23 input:", kChAbd},
    {"PH_SETUP", "R23SMOOTHD", "R23 data smooth:", kSmoothing},
    {"PH_SETUP", "R23SMOOTHR", "R23 ref. smooth:", kSmoothing},
};
// clang-format on

std::span<const HeldTable> all_tables() {
    // The list is static, so spans of it and pointers to its entries, as in HeldFinding, stay
    // valid after the call. Its order is also the order of the record images, findings and
    // messages built below.
    static const HeldTable tables[] = {
        {MEDIA_DBS, "V7SETUP", setup_fields()},     {MEDIA_DBA, "V7F_AVE", fave_fields()},
        {MEDIA_DBN, "V7S_AVE", s_ave_fields()},     {MEDIA_DPS, "PH_SETUP", ph_setup_fields()},
        {MEDIA_DIS, "AI_SETUP", ai_setup_fields()},
    };
    return tables;
}

// What the rules of a table need of the station.
struct Station {
    SetupReadContext setup{max_frequency(), system_select_per_type()};
    int phase_base = phase_delay_base();

    // Returns an address inside this object, so the Station must live as long as the call that
    // uses it. The void pointer hides the type: a table's rules must expect what is handed out
    // here, a SetupReadContext for the setup and an int for PH_SETUP.
    const void* of(const HeldTable& t) const {
        if (t.record == MEDIA_DBS) return &setup;
        if (t.record == MEDIA_DPS) return &phase_base;
        return nullptr;
    }
};

}  // namespace

// Both names are needed, as field names recur across tables: P_DELAY is the process delay in
// V7SETUP and the phase delay in PH_SETUP. Names are compared exactly, and null means that the
// field has no numeric line.
const TextNumber* text_number(std::string_view table, std::string_view field) {
    for (const TextNumber& t : kTextNumbers)
        if (table == t.table && field == t.field) return &t;
    return nullptr;
}

std::string written_value(const TextNumber& line, long stored) {
    // Takes off the code that stands for zero, then scales. A tolerance of 2098 lies 51 codes
    // above 2047, which times 80/4096 is written as 1.00; a SWEEP_TIME of 320 becomes 32.0.
    const double v = (stored - line.offset) * line.scale;
    // As many places as a stored unit needs; a level in dB to a hundredth.
    const int places = line.offset != 0           ? 2
                       : line.scale >= 1          ? 0
                       : line.scale >= kTenth     ? 1
                       : line.scale >= kHundredth ? 2
                                                  : 3;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

// Puts a refused value into the units of its text line, so a SWEEP_TIME with the range 1..320 is
// refused as outside 0.1..32.0 Sec. Values that are no number, not in the list or too big for the
// field are sorted out first, and only the rest are explained by their bounds.
std::string written_refusal(const TextNumber& line, const FieldValue& v) {
    if (line.scale == 0) return describe(v);
    if (!v.no_number.empty()) return "the value is not a number";
    if (v.not_listed) return "the value is not one of " + v.domain;
    if (v.beyond || v.storage_range) return "the value does not fit its field";
    // The extreme values of a long stand for a missing bound: without an upper one the value can
    // only have missed the lower, and the other way round.
    const bool below = v.highest == LONG_MAX, above = v.lowest == LONG_MIN;
    std::string lo = written_value(line, v.lowest), hi = written_value(line, v.highest);
    // A negative scale turns the order round, so the lowest stored value is the highest written
    // one; the choice between below and above further down is turned with it.
    if (line.scale < 0) std::swap(lo, hi);
    std::string why = "the value lies outside " + lo + ".." + hi + line.unit;
    // A bound on one side only, in the line's direction.
    if (below || above)
        why = std::string("the value lies ") + ((below != (line.scale < 0)) ? "below " : "above ") +
              written_value(line, below ? v.lowest : v.highest) + line.unit;
    if (!v.domain.empty()) why += ", " + v.domain;
    return why;
}

std::span<const HeldTable> held_tables() {
    return all_tables();
}

// Encodes the type into one image per table, in the order of held_tables, so that one index serves
// both lists. stored_out_mute goes to the setup record alone; the other four are written straight
// from their field lists.
std::vector<RecordImage> held_records(LoadedType& loaded, std::optional<long> stored_out_mute) {
    std::vector<RecordImage> images;
    const Station station;
    for (const HeldTable& table : all_tables()) {
        // The reference is good only until the next emplace_back, which may move the images.
        RecordImage& image = images.emplace_back();
        if (table.record == MEDIA_DBS)
            encode_setup_record(loaded, image, stored_out_mute);
        else
            write_record(image, table.fields, {&loaded, 0, 0, station.of(table)});
    }
    return images;
}

std::span<const WordLine> word_lines() {
    return kWordLines;
}

// Two labels in the list occur twice, and nth tells which line is meant: the second "Sweep
// format:" is the speed, the second "Thd display:" the T_DISP field. The label must match exactly,
// colon and spaces included.
const WordLine* word_line(std::string_view label, int nth) {
    for (const WordLine& w : kWordLines)
        if (label == w.label && nth == w.nth) return &w;
    return nullptr;
}

// A field with several lines gives the first one in the list: OUT_MUTE leads to "Mute Out:",
// SWEEPSLOW to the speed and SAVE to "Autosave dat Approve:".
const WordLine* word_line_of(std::string_view table, std::string_view field) {
    for (const WordLine& w : kWordLines)
        if (table == w.table && field == w.field) return &w;
    return nullptr;
}

namespace {
std::string trimmed(std::string_view v) {
    // Looks for blanks only, not tabs. A text of nothing but blanks gives npos, which must not
    // reach substr, as that would throw. In " On " the marks are 1 and 2, which leaves two
    // characters.
    const std::size_t b = v.find_first_not_of(' '), e = v.find_last_not_of(' ');
    return std::string(b == std::string_view::npos ? std::string_view() : v.substr(b, e - b + 1));
}
std::string bare_word(std::string_view v) {
    std::string r = trimmed(v);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and a plain char above 127 may be one.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}
}  // namespace

// Case and outer blanks do not count, either in the value or in the list, so " ON " and "on" are
// taken alike.
bool is_line_word(const WordLine& line, std::string_view value) {
    const std::string v = bare_word(value);
    return std::any_of(line.words.begin(), line.words.end(),
                       [&](const TextWord& w) { return bare_word(w.text) == v; });
}

// Encodes the field the way its record would store it, keeps the line's bits and looks for the
// word of that code. The text comes back trimmed, and it is empty when the table lacks the field
// or the code has no word.
std::string held_word(LoadedType& loaded, const WordLine& line) {
    long code = 0;
    // An empty table name marks the line that comes from the global settings. Only "on", in
    // capitals or not, counts as 1; anything else is 0.
    if (*line.table == '\0') {
        code = bare_word(g_settings.global_settings[11]) == "on" ? 1 : 0;
    } else {
        const Station station;
        for (const HeldTable& table : all_tables()) {
            if (std::string_view(table.table) != line.table) continue;
            const FieldDef* f = find_field(table.fields, line.field);
            if (!f) return {};
            RecordImage image;
            // A span of one definition, so that just this field is encoded and not the whole
            // record.
            write_record(image, std::span(f, 1), {&loaded, 0, 0, station.of(table)});
            // The mask leaves one line's share of the number: a SWEEPSLOW of 3 gives 1 for the
            // speed and 2 for the process output.
            for (const auto& [name, value] : image.fields())
                if (name == line.field) code = value.number & line.mask;
        }
    }
    for (const TextWord& w : line.words)
        if (w.code == code) return trimmed(w.text);
    return {};
}

// Looks at the sweep and the compressor level and stops at the first fault. A start of 20 Hz with
// a stop of 10 Hz is reported on the end frequency line with the value 10. The compressor is
// tested only when an output compression curve is loaded; the message shows its level as the text
// would, while the test takes the MAX itself.
std::optional<ValueFault> type_value_fault(const LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    // The sweep is planned from the start, stop and points as their fields
    // take them: what keeps it from a plan is a stop below the start.
    if (!sweep_plans(t.START_FREQ[0], t.END_FREQ[0], t.POINT[0]))
        return ValueFault{"End frequency:", number_text("%.0f", t.END_FREQ[0]),
                          std::string(kStopBelowStart)};
    // A pulse window mark past the pulse's grid (kept when the points went
    // down to 250) is no fault: the polarity test looks to the pulse's end,
    // every load takes it, and the text carries it as it is.
    // The compressor level is the output compression record's MAX, which
    // takes any number its field can store.
    if (loaded.has_out_comp_curve[0][0] == 1)
        if (const FieldValue max =
                field_fit(*find_field(curve_fields(), "MAX"), loaded.out_comp_max[0]);
            max.refused())
            return ValueFault{"Compressor level:", number_text("%3.1f", compressor_db(loaded)),
                              describe(max)};
    return std::nullopt;
}

// Goes through the fields of all tables instead of stopping at the first fault. Findings that are
// not refusals are dropped, and each fault keeps its record kind so that copy_refusals can name
// the file it belongs to.
std::vector<FieldFault> type_field_faults(const LoadedType& loaded) {
    std::vector<FieldFault> faults;
    // The field locators hand out writable members; here they are only read.
    LoadedType& held = const_cast<LoadedType&>(loaded);
    const Station station;
    for (const HeldTable& table : all_tables())
        for (const FieldValue& v : held_faults(table.fields, {&held, 0, 0, station.of(table)}))
            if (v.refused()) faults.push_back({table.record, describe(v)});
    return faults;
}

// Works on the loaded type itself, table by table, and returns the findings of both passes with
// the table each came from. The list in only is handed unchanged to both.
std::vector<HeldFinding> repair_held_type(LoadedType& loaded,
                                          std::initializer_list<std::string_view> only) {
    std::vector<HeldFinding> found;
    const Station station;
    for (const HeldTable& table : all_tables()) {
        const RecordPlace place{&loaded, 0, 0, station.of(table)};
        // The text ranges are handled before the repair, so repair_held sees the values that this
        // pass leaves.
        for (const FieldValue& v : keep_text_ranges(table.fields, place, only))
            found.push_back({&table, v});
        for (const FieldValue& v : repair_held(table.fields, place, only))
            found.push_back({&table, v});
    }
    return found;
}

// Lists what stands against copying a type, each entry opening with the text that file gives for
// the record concerned. An empty list means that neither check found anything.
std::vector<std::string> copy_refusals(const LoadedType& read,
                                       const std::function<std::string(MediaKind)>& file) {
    std::vector<std::string> faults;
    // A sweep or compressor fault names a text line and no record, so it is put down to the
    // setup's file.
    if (const std::optional<ValueFault> f = type_value_fault(read))
        faults.push_back(file(MEDIA_DBS) + ": \"" + f->label + "\" " + f->value + ": " + f->why);
    // These run even after a fault above, so the reasons are reported together.
    for (const FieldFault& f : type_field_faults(read))
        faults.push_back(file(f.record) + ": " + f.what);
    return faults;
}

// Returns one reason only, where copy_refusals lists them. A sweep or compressor fault goes before
// those of single fields, and the fields are not examined at all if there is one.
std::optional<std::string> import_refusal(const LoadedType& loaded) {
    if (const std::optional<ValueFault> f = type_value_fault(loaded))
        return "\"" + f->label + "\" " + f->value + ": " + f->why;
    const std::vector<FieldFault> faults = type_field_faults(loaded);
    // The first in the order of all_tables, so a setup fault is named before one of a later table.
    if (!faults.empty()) return faults.front().what;
    return std::nullopt;
}
