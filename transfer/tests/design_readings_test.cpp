// Every numeric field of the type's tables read as the design's words read
// it, written here apart from the declarations: what a read takes a stored
// number as (as it stands, limited, or another value for one outside), what
// it refuses (an obvious fault the design names, or a number the member
// cannot hold), and what Setup's mend makes of a refused one: the reading of
// the digits its characters begin with, or of the asterisks that stand for a
// number past the field's width, and otherwise nothing, for the user to
// choose. Each value goes through the table read, the mending load and the
// save of what was read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adaptive/tables.h"
#include "transfer/field_domains.h"
#include "typedb/as_read.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/tests/record_map.h"
#include "typedb/typedb_state.h"

namespace {

// What a read takes a stored number as; none where it refuses it.
using Reading = std::optional<long> (*)(long stored);

std::optional<long> stored(long v) {
    return v;
}
template <long Lo, long Hi>
std::optional<long> limited(long v) {
    return std::clamp(v, Lo, Hi);
}
// Outside Lo..Hi: Else.
template <long Lo, long Hi, long Else>
std::optional<long> or_else(long v) {
    return v < Lo || v > Hi ? std::optional<long>(Else) : v;
}
template <long Lo>
std::optional<long> at_least(long v) {
    return v < Lo ? std::nullopt : std::optional<long>(v);
}
std::optional<long> start_frequency(long v) {
    return std::max(v, 5L);
}
// At 48 kHz.
std::optional<long> end_frequency(long v) {
    return std::min(v, 30000L);
}
std::optional<long> sweep_time(long v) {
    return v < 1 ? 42 : v;
}
std::optional<long> harmonic(long v) {
    return v < 0 || v > 12 ? 5 : v;
}
std::optional<long> folded_filter(long v) {
    return v == 3 || v == 5 || v == 6 ? 3 : v == 4 || v == 7 ? 2 : v;
}
// 2 and above: the tone burst, written back as 2.
std::optional<long> pulse_position(long v) {
    return std::min(v, 2L);
}
// Below 192 kHz each filter keeps one bit, its 22 kHz one: set for 34 kHz,
// or for 22 kHz without 52 kHz.
std::optional<long> low_pass_bits(long v) {
    const long bits[3][3] = {{0x01, 0x08, 0x10}, {0x04, 0x80, 0x100}, {0x02, 0x20, 0x40}};
    long out = 0;
    for (const auto& b : bits)
        if ((v & b[2]) || ((v & b[0]) && !(v & b[1]))) out |= b[0];
    return out;
}
// Ohm in hundredths: 0 is 0.01 ohm.
std::optional<long> q_re(long v) {
    return v == 0 ? 1 : v;
}
// 1 slow, 2 process output, 3 both; any other neither.
std::optional<long> sweep_speed(long v) {
    return v < 0 || v > 3 ? 0 : v;
}
std::optional<long> on_off(long v) {
    return v < 0 || v > 1 ? 0 : v;
}
// A display channel of B or D: above 3 is 3, then below 1 or 2 is 1.
std::optional<long> b_or_d(long v) {
    v = std::min(v, 3L);
    return v < 1 || v == 2 ? 1 : v;
}
// A source of A, B or D: outside, or 2, is Else.
template <long Else>
std::optional<long> a_b_or_d(long v) {
    return v < 0 || v > 3 || v == 2 ? Else : v;
}
std::optional<long> hi2_limit(long v) {
    return v > 18 ? 18 : v < 0 ? 12 : v;
}
std::optional<long> not_negative(long v) {
    return std::max(v, 0L);
}

struct DesignField {
    const char* table;
    const char* field;
    Reading read;
    // What its asterisks stand for, where the design says: 0 (an older
    // table's upgrade left them for -1).
    bool stars_off = false;
};

// The fields as the design reads them; the test points of the phase table
// against a type of 500 points (the last 499).
const DesignField kFields[] = {
    {"V7SETUP", "POINT", limited<10, 500>},
    {"V7SETUP", "START_FREQ", start_frequency},
    {"V7SETUP", "END_FREQ", end_frequency},
    {"V7SETUP", "SWEEP_TIME", sweep_time},
    // No sweep starts after a delay below 0.
    {"V7SETUP", "DELAY_TIME", at_least<0>},
    {"V7SETUP", "OUT_LEVEL2", stored},
    {"V7SETUP", "OUT_CH", stored},
    {"V7SETUP", "A_VALID", stored},
    // The instrument keeps its code-3 state for a code outside 4..17.
    {"V7SETUP", "A_GAIN", or_else<0, 17, 3>},
    {"V7SETUP", "A_LIN_LOG", stored},
    {"V7SETUP", "A_THAU", stored},
    {"V7SETUP", "A_PRIM_SEC", stored},
    {"V7SETUP", "A_FILTER", stored},
    {"V7SETUP", "A_MUX", stored},
    {"V7SETUP", "A_DISP_R", stored},
    {"V7SETUP", "A_DISP_WIN", stored},
    {"V7SETUP", "B_VALID", stored},
    {"V7SETUP", "B_GAIN", or_else<0, 17, 3>},
    {"V7SETUP", "B_LIN_LOG", stored},
    {"V7SETUP", "B_THAU", stored},
    {"V7SETUP", "B_PRIM_SEC", stored},
    {"V7SETUP", "B_FILTER", stored},
    {"V7SETUP", "B_MUX", stored},
    {"V7SETUP", "B_DISP_R", stored},
    {"V7SETUP", "B_DISP_WIN", stored},
    {"V7SETUP", "C_VALID", stored},
    {"V7SETUP", "C_GAIN", or_else<0, 17, 3>},
    {"V7SETUP", "C_LIN_LOG", stored},
    {"V7SETUP", "C_THAU", stored},
    {"V7SETUP", "C_PRIM_SEC", stored},
    {"V7SETUP", "C_FILTER", stored},
    {"V7SETUP", "C_MUX", stored},
    {"V7SETUP", "C_DISP_R", stored},
    {"V7SETUP", "C_DISP_WIN", stored},
    {"V7SETUP", "D_VALID", stored},
    {"V7SETUP", "D_GAIN", or_else<0, 17, 3>},
    {"V7SETUP", "D_LIN_LOG", stored},
    {"V7SETUP", "D_THAU", stored},
    {"V7SETUP", "D_PRIM_SEC", stored},
    {"V7SETUP", "D_FILTER", stored},
    {"V7SETUP", "D_MUX", stored},
    {"V7SETUP", "D_DISP_R", stored},
    {"V7SETUP", "D_DISP_WIN", stored},
    {"V7SETUP", "F1_TYPE", stored},
    {"V7SETUP", "F1_HAR", harmonic},
    {"V7SETUP", "F1_FBW", stored},
    {"V7SETUP", "F2_TYPE", folded_filter},
    {"V7SETUP", "F2_HAR", harmonic},
    {"V7SETUP", "F2_FBW", stored},
    {"V7SETUP", "F3_TYPE", stored},
    {"V7SETUP", "F3_HAR", harmonic},
    {"V7SETUP", "F3_FBW", stored},
    {"V7SETUP", "F4_TYPE", folded_filter},
    {"V7SETUP", "F4_HAR", harmonic},
    {"V7SETUP", "F4_FBW", stored},
    {"V7SETUP", "PULS_ON", stored},
    // A pulse time not listed is the 75 ms of code 0.
    {"V7SETUP", "PULS_FREQ", or_else<0, 5, 0>},
    {"V7SETUP", "PULS_PP", stored},
    {"V7SETUP", "PULS_POS", pulse_position},
    {"V7SETUP", "D_SMOOTH_A", stored},
    {"V7SETUP", "D_SMOOTH_B", stored},
    {"V7SETUP", "D_SMOOTH_C", stored},
    {"V7SETUP", "D_SMOOTHC2", stored},
    {"V7SETUP", "D_SMOOTH_D", stored},
    {"V7SETUP", "R_SMOOTH_A", stored},
    {"V7SETUP", "R_SMOOTH_B", stored},
    {"V7SETUP", "R_SMOOTH_C", stored},
    {"V7SETUP", "R_SMOOTHC2", stored},
    {"V7SETUP", "R_SMOOTH_D", stored},
    {"V7SETUP", "FREQ_MOVE", stored},
    {"V7SETUP", "SEN_FREQ", stored},
    {"V7SETUP", "RES_START", stored},
    {"V7SETUP", "RES_END", stored},
    {"V7SETUP", "F_VALUE", stored},
    {"V7SETUP", "F_TOL", stored},
    {"V7SETUP", "C_REF_CH", stored},
    {"V7SETUP", "F2_DISP", stored},
    {"V7SETUP", "F3_DISP", stored},
    {"V7SETUP", "F4_DISP", stored},
    {"V7SETUP", "F_LIMIT", low_pass_bits},
    {"V7SETUP", "SPL_GAIN_A", stored},
    {"V7SETUP", "SPL_GAIN_B", stored},
    {"V7SETUP", "SPL_GAIN_D", stored},
    {"V7SETUP", "SPL_OLD_A", stored},
    {"V7SETUP", "SPL_OLD_B", stored},
    {"V7SETUP", "SPL_OLD_D", stored},
    {"V7SETUP", "LOUDNESS", stored},
    {"V7SETUP", "LOUD_REF", stored},
    {"V7SETUP", "LOUD_TEST", stored},
    // The pulse's scan reads up to its last point, 499.
    {"V7SETUP", "PULS_START", limited<LONG_MIN, 499>},
    {"V7SETUP", "PULS_END", limited<LONG_MIN, 499>},
    {"V7SETUP", "IO_8_15", stored},
    {"V7SETUP", "FAVE_START", stored},
    {"V7SETUP", "FAVE_END", stored},
    {"V7SETUP", "FAVE_REF", stored},
    {"V7SETUP", "F2_GAIN", stored},
    {"V7SETUP", "F3_GAIN", stored},
    {"V7SETUP", "F4_GAIN", stored},
    {"V7SETUP", "Q_HIGH", stored},
    {"V7SETUP", "Q_LOW", stored},
    {"V7SETUP", "Q_TYPE", stored},
    {"V7SETUP", "Q_RE", q_re},
    {"V7SETUP", "F_HIGH", stored},
    {"V7SETUP", "F_LOW", stored},
    {"V7SETUP", "MOVE_CUR_A", stored},
    {"V7SETUP", "MOVE_CUR_B", stored},
    {"V7SETUP", "MOVE_CUR_C", stored},
    {"V7SETUP", "MOVE_CUR_D", stored},
    {"V7SETUP", "SAVE", or_else<0, 7, 0>},
    {"V7SETUP", "AVE_HIGH", stored},
    {"V7SETUP", "AVE_LOW", stored},
    {"V7SETUP", "SWEEP_REV", stored},
    {"V7SETUP", "EBP_HIGH", stored},
    {"V7SETUP", "EBP_LOW", stored},
    {"V7SETUP", "EBP_TYPE", stored},
    {"V7SETUP", "SWEEPSLOW", sweep_speed},
    {"V7SETUP", "P_DELAY", stored},
    {"V7SETUP", "S_DELAY", stored},
    // The computer output, the mutes and the outputs; a word past them is 24.
    {"V7SETUP", "OUT_MUTE", or_else<0, 31, 24>},

    {"V7CURVE", "LIN_LOG", stored},
    {"V7CURVE", "MAX", stored},

    {"V7F_AVE", "TOL_1", stored},
    {"V7F_AVE", "TOL_2", stored},
    {"V7F_AVE", "TOL_3", stored},
    {"V7F_AVE", "TOL_4", stored},
    {"V7F_AVE", "TOL_5", stored},
    {"V7F_AVE", "TOL_6", stored},
    {"V7F_AVE", "TOL_7", stored},
    {"V7F_AVE", "TOL_8", stored},
    {"V7F_AVE", "TOL_9", stored},
    {"V7F_AVE", "TOL_10", stored},
    {"V7F_AVE", "TOL_11", stored},
    {"V7F_AVE", "TOL_12", stored},
    {"V7F_AVE", "TOL_13", stored},
    {"V7F_AVE", "TOL_14", stored},
    {"V7F_AVE", "TOL_15", stored},
    {"V7F_AVE", "TOL_16", stored},
    {"V7F_AVE", "TOL_17", stored},
    {"V7F_AVE", "TOL_18", stored},
    {"V7F_AVE", "TOL_19", stored},
    {"V7F_AVE", "TOL_20", stored},
    {"V7F_AVE", "TOL_21", stored},
    {"V7F_AVE", "TOL_22", stored},
    {"V7F_AVE", "TOL_23", stored},
    {"V7F_AVE", "TOL_24", stored},
    {"V7F_AVE", "TOL_25", stored},
    {"V7F_AVE", "TOL_26", stored},
    {"V7F_AVE", "TOL_27", stored},
    {"V7F_AVE", "TOL_28", stored},
    {"V7F_AVE", "TOL_29", stored},
    {"V7F_AVE", "TOL_30", stored},

    // No range check and no default: every value as stored.
    {"V7S_AVE", "SEN_1", stored},
    {"V7S_AVE", "SEN_2", stored},
    {"V7S_AVE", "SEN_3", stored},
    {"V7S_AVE", "SEN_4", stored},
    {"V7S_AVE", "SEN_5", stored},
    {"V7S_AVE", "AVE_1A", stored},
    {"V7S_AVE", "AVE_2A", stored},
    {"V7S_AVE", "AVE_3A", stored},
    {"V7S_AVE", "AVE_4A", stored},
    {"V7S_AVE", "AVE_5A", stored},
    {"V7S_AVE", "AVE_1B", stored},
    {"V7S_AVE", "AVE_2B", stored},
    {"V7S_AVE", "AVE_3B", stored},
    {"V7S_AVE", "AVE_4B", stored},
    {"V7S_AVE", "AVE_5B", stored},
    {"V7S_AVE", "FREQ_1", stored},
    {"V7S_AVE", "FREQ_2", stored},
    {"V7S_AVE", "FREQ_3", stored},
    {"V7S_AVE", "FREQ_4", stored},
    {"V7S_AVE", "FREQ_5", stored},
    {"V7S_AVE", "UPPER_1", stored},
    {"V7S_AVE", "UPPER_2", stored},
    {"V7S_AVE", "UPPER_3", stored},
    {"V7S_AVE", "UPPER_4", stored},
    {"V7S_AVE", "UPPER_5", stored},
    {"V7S_AVE", "LOWER_1", stored},
    {"V7S_AVE", "LOWER_2", stored},
    {"V7S_AVE", "LOWER_3", stored},
    {"V7S_AVE", "LOWER_4", stored},
    {"V7S_AVE", "LOWER_5", stored},
    {"V7S_AVE", "UP_AVE_1", stored},
    {"V7S_AVE", "UP_AVE_2", stored},
    {"V7S_AVE", "LOW_AVE_1", stored},
    {"V7S_AVE", "LOW_AVE_2", stored},
    {"V7S_AVE", "SEN_OK_1", stored},
    {"V7S_AVE", "SEN_OK_2", stored},
    {"V7S_AVE", "SEN_OK_3", stored},
    {"V7S_AVE", "SEN_OK_4", stored},
    {"V7S_AVE", "SEN_OK_5", stored},
    {"V7S_AVE", "AVE_OK_1", stored},
    {"V7S_AVE", "AVE_OK_2", stored},
    {"V7S_AVE", "SLP_START", stored},
    {"V7S_AVE", "SLP_END", stored},
    {"V7S_AVE", "SLP_HZPTS", stored},
    {"V7S_AVE", "SLP_SPAN", stored},
    {"V7S_AVE", "SLP_UPPER", stored},
    {"V7S_AVE", "SLP_LOWER", stored},

    {"PH_SETUP", "P_ON", on_off},
    {"PH_SETUP", "P_CH", or_else<0, 3, 3>},
    {"PH_SETUP", "P_DELAY", limited<0, 1920>},
    {"PH_SETUP", "P_OFFSET", limited<-180, 180>},
    {"PH_SETUP", "P_FILTER", on_off},
    {"PH_SETUP", "P_SCALE", or_else<0, 3, 3>},
    {"PH_SETUP", "P_INV", or_else<0, 3, 3>},
    {"PH_SETUP", "P_ST2XPT", limited<0, 499>},
    {"PH_SETUP", "P_ST4XPT", limited<0, 499>},
    {"PH_SETUP", "P_STARTPT", limited<0, 499>},
    {"PH_SETUP", "P_ENDPT", limited<0, 499>},
    {"PH_SETUP", "P_SMOOTH_D", stored},
    {"PH_SETUP", "P_SMOOTH_R", stored},
    {"PH_SETUP", "P_DISP_R", stored},
    {"PH_SETUP", "P_DISP_WIN", stored},
    {"PH_SETUP", "T_ON", on_off},
    {"PH_SETUP", "T_CH", b_or_d},
    {"PH_SETUP", "T_IN", a_b_or_d<0>},
    {"PH_SETUP", "T_DET", on_off},
    {"PH_SETUP", "T_HAR", limited<1, 4>},
    {"PH_SETUP", "T_LIMIT", on_off},
    {"PH_SETUP", "T_GAIN", on_off},
    {"PH_SETUP", "T_DISP", or_else<0, 3, 0>},
    {"PH_SETUP", "T_SMOOTH_D", stored},
    {"PH_SETUP", "T_SMOOTH_R", stored},
    {"PH_SETUP", "T_DISP_R", stored},
    {"PH_SETUP", "T_DISP_WIN", stored},
    {"PH_SETUP", "C_DISP_R", stored},
    {"PH_SETUP", "C_DISP_WIN", stored},
    {"PH_SETUP", "N_ON", on_off},
    {"PH_SETUP", "N_CH", b_or_d},
    {"PH_SETUP", "N_IN", or_else<11, 23, 22>},
    {"PH_SETUP", "N_GAIN", limited<0, 17>},
    {"PH_SETUP", "N_SMOOTH_D", stored},
    {"PH_SETUP", "N_SMOOTH_R", stored},
    {"PH_SETUP", "B_ON", on_off},
    {"PH_SETUP", "B_CH", or_else<0, 3, 2>},
    {"PH_SETUP", "B_SMOOTH_D", stored},
    {"PH_SETUP", "B_SMOOTH_R", stored},
    {"PH_SETUP", "B_DISP_R", stored},
    {"PH_SETUP", "B_DISP_WIN", stored},
    {"PH_SETUP", "B_STARTPT", limited<0, 499>},
    {"PH_SETUP", "B_ENDPT", limited<0, 499>},
    {"PH_SETUP", "B_GAIN", stored},
    {"PH_SETUP", "H_ON", on_off},
    {"PH_SETUP", "H_CH", a_b_or_d<1>},
    {"PH_SETUP", "H_SMOOTH_D", stored},
    {"PH_SETUP", "H_SMOOTH_R", stored},
    {"PH_SETUP", "H_LIMIT", hi2_limit},
    {"PH_SETUP", "R_START", stored},
    {"PH_SETUP", "R_END", stored},
    {"PH_SETUP", "R_HIGH", stored},
    {"PH_SETUP", "R_LOW", stored},
    {"PH_SETUP", "R_MODE", stored},
    {"PH_SETUP", "H_IN", or_else<0, 3, 0>},
    {"PH_SETUP", "R23_ON", on_off, true},
    {"PH_SETUP", "R23_CH", or_else<0, 3, 1>, true},
    {"PH_SETUP", "R23_IN", a_b_or_d<0>},
    {"PH_SETUP", "R23SMOOTHD", stored},
    {"PH_SETUP", "R23SMOOTHR", stored},
    {"PH_SETUP", "R23_START", limited<0, 499>},
    {"PH_SETUP", "R23_END", limited<0, 499>},
    {"PH_SETUP", "R23_DISP_R", stored},
    {"PH_SETUP", "R23_DISP_W", stored},
    {"PH_SETUP", "QR_HIGH", stored},
    {"PH_SETUP", "QR_LOW", stored},
    {"PH_SETUP", "WAKEUP", stored},

    {"AI_SETUP", "AI_ON", on_off},
    // Counts and flags: a negative value is 0.
    {"AI_SETUP", "AI_NX0", not_negative},
    {"AI_SETUP", "AI_NR0", not_negative},
    {"AI_SETUP", "AI_C0X", not_negative},
    {"AI_SETUP", "AI_C0R", not_negative},
    {"AI_SETUP", "AI_NX1", not_negative},
    {"AI_SETUP", "AI_NR1", not_negative},
    {"AI_SETUP", "AI_C1X", not_negative},
    {"AI_SETUP", "AI_C1R", not_negative},
    {"AI_SETUP", "AI_NX2", not_negative},
    {"AI_SETUP", "AI_NR2", not_negative},
    {"AI_SETUP", "AI_C2X", not_negative},
    {"AI_SETUP", "AI_C2R", not_negative},
    {"AI_SETUP", "AI_NX3", not_negative},
    {"AI_SETUP", "AI_NR3", not_negative},
    {"AI_SETUP", "AI_C3X", not_negative},
    {"AI_SETUP", "AI_C3R", not_negative},
    {"AI_SETUP", "AI_NX4", not_negative},
    {"AI_SETUP", "AI_NR4", not_negative},
    {"AI_SETUP", "AI_C4X", not_negative},
    {"AI_SETUP", "AI_C4R", not_negative},
    {"AI_SETUP", "AI_NX5", not_negative},
    {"AI_SETUP", "AI_NR5", not_negative},
    {"AI_SETUP", "AI_C5X", not_negative},
    {"AI_SETUP", "AI_C5R", not_negative},
    {"AI_SETUP", "AI_NX6", not_negative},
    {"AI_SETUP", "AI_NR6", not_negative},
    {"AI_SETUP", "AI_C6X", not_negative},
    {"AI_SETUP", "AI_C6R", not_negative},
    {"AI_SETUP", "AI_NX8", not_negative},
    {"AI_SETUP", "AI_NR8", not_negative},
    {"AI_SETUP", "AI_C8X", not_negative},
    {"AI_SETUP", "AI_C8R", not_negative},
    {"AI_SETUP", "AI_NX9", not_negative},
    {"AI_SETUP", "AI_NR9", not_negative},
    {"AI_SETUP", "AI_C9X", not_negative},
    {"AI_SETUP", "AI_C9R", not_negative},
};

// The largest number `width` characters hold.
long widest(int width) {
    long v = 0;
    for (int i = 0; i < width; ++i) v = v * 10 + 9;
    return v;
}

// What a trial value should come to: read as `value` (stored units, as the
// save writes it back), or refused, with the mend's reading of it (none:
// the user chooses).
struct Verdict {
    bool refused = false;
    long value = 0;
    std::optional<long> mend;
};

class DesignReadings : public ::testing::Test {
  protected:
    void SetUp() override {
        set_setup_start_values(loaded_->setup);
        loaded_->setup.POINT[0] = MAX_POINTS;
    }

    const void* station(std::string_view table) const {
        if (table == "V7SETUP") return &setup_;
        if (table == "PH_SETUP") return &phase_base_;
        return nullptr;
    }
    RecordPlace place(std::string_view table) const {
        return {loaded_.get(), 0, 0, station(table)};
    }

    // What the member holds of the field: its stored units.
    bool member_holds(const FieldDef& f, long v) const {
        if (!f.member || f.read_hook || f.convert) return true;
        const auto [lo, hi] = f.member(place("")).bounds();
        return v >= lo && v <= hi;
    }

    // The design's verdict of the characters `text`, `number` where they
    // say one whole.
    Verdict expected(const DesignField& d, const FieldDef& f, const std::string& text,
                     std::optional<long> number) const {
        auto taken = [&](long v) -> std::optional<long> {
            const std::optional<long> r = d.read(v);
            return r && member_holds(f, *r) ? r : std::nullopt;
        };
        if (number) {
            const std::optional<long> r = taken(*number);
            return r ? Verdict{false, *r, {}} : Verdict{true, 0, std::nullopt};
        }
        const bool stars = text.find_first_not_of('*') == std::string::npos;
        if (stars && d.stars_off) return {false, *taken(0), {}};
        if (stars) {
            const std::optional<long> above = taken(widest(f.length) + 1);
            const std::optional<long> below = taken(-widest(f.length - 1) - 1);
            return {true, 0, above && below && *above == *below ? above : std::nullopt};
        }
        // The digits the characters begin with.
        std::size_t end = 0;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end == 0) return {true, 0, std::nullopt};
        return {true, 0, taken(std::stol(text.substr(0, end)))};
    }

    // The trial values of a field its width holds, as characters.
    static std::vector<std::pair<std::string, std::optional<long>>> trials(const FieldDef& f) {
        const long lo = -widest(f.length - 1), hi = widest(f.length);
        std::set<long> numbers{lo, hi};
        for (long v :
             {-181L, -9L,    -5L,    -2L,    -1L,    0L,     1L,     2L,          3L,
              4L,    5L,     6L,     7L,     8L,     9L,     10L,    11L,         12L,
              13L,   17L,    18L,    19L,    22L,    23L,    24L,    31L,         32L,
              40L,   99L,    180L,   181L,   256L,   499L,   500L,   501L,        1920L,
              1921L, 30000L, 30001L, 32767L, 32768L, 50000L, 99999L, 2147483647L, 2147483648L})
            if (v >= lo && v <= hi) numbers.insert(v);
        std::vector<std::pair<std::string, std::optional<long>>> out;
        for (long v : numbers) out.emplace_back(std::to_string(v), v);
        out.emplace_back(std::string(static_cast<std::size_t>(f.length), '*'), std::nullopt);
        out.emplace_back(std::string("x"), std::nullopt);
        if (f.length >= 2) out.emplace_back(std::string("7x").substr(0, 2), std::nullopt);
        if (f.length >= 4) out.emplace_back(std::string("12ab"), std::nullopt);
        out.emplace_back(std::string(static_cast<std::size_t>(f.length), ' '), 0);
        return out;
    }

    const SetupReadContext setup_{24000, false};
    const int phase_base_ = 0;
    std::unique_ptr<LoadedType> loaded_ = std::make_unique<LoadedType>();
};

std::span<const FieldDef> layout_of(std::string_view table) {
    for (const RefTableInfo* info : type_table_infos())
        if (table == info->name) return info->fields;
    return {};
}

// Every numeric field a read takes is in the table above: a field added or
// read anew is written down with the design's reading of it.
TEST_F(DesignReadings, EveryReadNumberIsWrittenDown) {
    for (const RefTableInfo* info : type_table_infos()) {
        for (const FieldDef& f : info->fields) {
            if (f.type != 'N' || !f.read || (!f.member && !f.read_hook)) continue;
            const bool listed = std::any_of(std::begin(kFields), std::end(kFields), [&](auto& d) {
                return info->name == std::string_view(d.table) &&
                       f.name == std::string_view(d.field);
            });
            EXPECT_TRUE(listed) << info->name << " " << f.name;
        }
    }
}

// Each value of each field is taken, refused or mended as the design reads
// it, and what the read took the save writes back.
TEST_F(DesignReadings, TheReadTheMendAndTheSaveFollowTheDesign) {
    for (const DesignField& d : kFields) {
        const std::span<const FieldDef> layout = layout_of(d.table);
        const FieldDef* f = find_field(layout, d.field);
        ASSERT_TRUE(f) << d.table << " " << d.field;
        // The curve records' switch and top are read by their own reader.
        const bool by_record = f->read && (f->member || f->read_hook);
        for (const auto& [text, number] : trials(*f)) {
            SCOPED_TRACE(std::string(d.table) + " " + d.field + " \"" + text + "\"");
            const Verdict want = expected(d, *f, text, number);
            RecordMap record(layout);
            record.widths[d.field] = f->length;
            record.values[d.field] = text;
            // The phase table's points are judged against a type of 500 points.
            loaded_->setup.POINT[0] = MAX_POINTS;
            const RecordPlace at = place(d.table);
            FieldValue judged = judge_number(*f, record.number(d.field).value_or(0), record, at);
            judged.no_number = not_a_number(text).value_or("");
            if (f->stars_meaning && text.find_first_not_of('*') == std::string::npos)
                judged.no_number.clear();
            ASSERT_EQ(judged.refused(), want.refused) << describe(judged);
            if (!by_record) {
                if (!want.refused) {
                    EXPECT_EQ(judged.read, want.value);
                }
                continue;
            }
            TypeAsRead mend;
            mend.mending = true;
            loaded_->as_read = &mend;
            EXPECT_FALSE(read_record(record, layout, at).has_value());
            loaded_->as_read = nullptr;
            const auto noted =
                std::find_if(mend.mends.begin(), mend.mends.end(),
                             [&](const MendedValue& m) { return m.field == d.field; });
            ASSERT_EQ(noted != mend.mends.end(), want.refused);
            if (want.refused) {
                EXPECT_EQ(noted->read, want.mend);
            }
            // The save writes what was read, or what the mend read.
            const std::optional<long> written =
                want.refused ? want.mend : std::optional<long>(want.value);
            if (!written) continue;
            RecordMap saved(layout);
            write_record(saved, layout, at);
            EXPECT_EQ(saved.number(d.field), *written);
        }
    }
}

}  // namespace
