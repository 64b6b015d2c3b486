#include "transfer/type_values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "adaptive/tables.h"
#include "engine/sweep_plan.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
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
    const double m = loaded.out_comp_max[0];
    if (loaded.out_comp_lin_log[0] == 0) return m * 80 / 4096;
    return m > 0 ? -20 * std::log10(m / 4096) : m;
}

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

std::span<const HeldTable> all_tables() {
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

    const void* of(const HeldTable& t) const {
        if (t.record == MEDIA_DBS) return &setup;
        if (t.record == MEDIA_DPS) return &phase_base;
        return nullptr;
    }
};

}  // namespace

std::span<const TextNumber> text_numbers() {
    return kTextNumbers;
}

const TextNumber* text_number(std::string_view table, std::string_view field) {
    for (const TextNumber& t : kTextNumbers)
        if (table == t.table && field == t.field) return &t;
    return nullptr;
}

std::string written_value(const TextNumber& line, long stored) {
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

std::string written_refusal(const TextNumber& line, const FieldValue& v) {
    if (line.scale == 0) return describe(v);
    if (!v.no_number.empty()) return "the value is not a number";
    if (v.not_listed) return "the value is not one of " + v.domain;
    if (v.beyond || v.storage_range) return "the value does not fit its field";
    const bool below = v.highest == LONG_MAX, above = v.lowest == LONG_MIN;
    std::string lo = written_value(line, v.lowest), hi = written_value(line, v.highest);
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

std::vector<RecordImage> held_records(LoadedType& loaded, std::optional<long> stored_out_mute) {
    std::vector<RecordImage> images;
    const Station station;
    for (const HeldTable& table : all_tables()) {
        RecordImage& image = images.emplace_back();
        if (table.record == MEDIA_DBS)
            encode_setup_record(loaded, image, stored_out_mute);
        else
            write_record(image, table.fields, {&loaded, 0, 0, station.of(table)});
    }
    return images;
}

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

std::vector<HeldFinding> repair_held_type(LoadedType& loaded,
                                          std::initializer_list<std::string_view> only) {
    std::vector<HeldFinding> found;
    const Station station;
    for (const HeldTable& table : all_tables()) {
        const RecordPlace place{&loaded, 0, 0, station.of(table)};
        for (const FieldValue& v : keep_text_ranges(table.fields, place, only))
            found.push_back({&table, v});
        for (const FieldValue& v : repair_held(table.fields, place, only))
            found.push_back({&table, v});
    }
    return found;
}

std::vector<std::string> copy_refusals(const LoadedType& read,
                                       const std::function<std::string(MediaKind)>& file) {
    std::vector<std::string> faults;
    if (const std::optional<ValueFault> f = type_value_fault(read))
        faults.push_back(file(MEDIA_DBS) + ": \"" + f->label + "\" " + f->value + ": " + f->why);
    for (const FieldFault& f : type_field_faults(read))
        faults.push_back(file(f.record) + ": " + f.what);
    return faults;
}

std::optional<std::string> import_refusal(const LoadedType& loaded) {
    if (const std::optional<ValueFault> f = type_value_fault(loaded))
        return "\"" + f->label + "\" " + f->value + ": " + f->why;
    const std::vector<FieldFault> faults = type_field_faults(loaded);
    if (!faults.empty()) return faults.front().what;
    return std::nullopt;
}
