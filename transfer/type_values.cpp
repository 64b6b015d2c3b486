#include "transfer/type_values.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "adaptive/tables.h"
#include "engine/sweep_plan.h"
#include "typedb/fave_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/record.h"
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

struct Ranged {
    const char* label;
    // The setup field a media set's type is judged on as stored, before the
    // reader's repairs, as the import takes the value as written; none where
    // the import bounds the value into range as the reader does.
    const char* field;
    long low, high;
    double scale;  // the held value times `scale` is the value as written
    const char* format;
    const char* unit;
    long (*held)(const TypeSetup&);
};

// The setup editor's bounds; the start at most half the highest end.
const Ranged kRanged[] = {
    {"Start frequency:", "START_FREQ", 5, 25000, 1, "%.0f", " Hz",
     [](const TypeSetup& t) -> long { return t.START_FREQ[0]; }},
    {"End frequency:", "END_FREQ", 10, 50000, 1, "%.0f", " Hz",
     [](const TypeSetup& t) -> long { return t.END_FREQ[0]; }},
    {"Test Points:", nullptr, 10, 500, 1, "%.0f", "",
     [](const TypeSetup& t) -> long { return t.POINT[0]; }},
    {"Sweep time:", "SWEEP_TIME", 1, 320, 0.1, "%.1f", " Sec",
     [](const TypeSetup& t) -> long { return t.SWEEP_TIME[0]; }},
    {"Delay time:", "DELAY_TIME", 0, 9999, 1, "%.0f", " mSec",
     [](const TypeSetup& t) -> long { return t.DELAY_TIME[0]; }},
    {"Output level:", nullptr, 0, 9000, -0.01, "%.2f", " dB",
     [](const TypeSetup& t) -> long { return t.OUT_LEVEL2[0]; }},
};

std::string range_text(const Ranged& r) {
    double a = r.low * r.scale, b = r.high * r.scale;
    if (a > b) std::swap(a, b);
    return "the value lies outside " + number_text(r.format, a) + ".." + number_text(r.format, b) +
           r.unit;
}

// The compressor level as the export writes it from the curve's MAX.
double compressor_db(const LoadedType& loaded) {
    const double m = loaded.out_comp_max[0];
    if (loaded.out_comp_lin_log[0] == 0) return m * 80 / 4096;
    return m > 0 ? -20 * std::log10(m / 4096) : m;
}

std::optional<ValueFault> ranged_fault(const TypeSetup& t, std::span<const Ranged> ranged) {
    for (const Ranged& r : ranged) {
        const long v = r.held(t);
        if (v < r.low || v > r.high)
            return ValueFault{r.label, number_text(r.format, v * r.scale), range_text(r)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ValueFault> sweep_range_fault(const LoadedType& loaded) {
    return ranged_fault(loaded.setup, std::span(kRanged).first(2));
}

std::optional<ValueFault> type_value_fault(const LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    if (auto f = ranged_fault(t, kRanged)) return f;
    // Start and points lie in their ranges here: what keeps the sweep from
    // a plan is a stop below the start.
    if (!sweep_plans(t.START_FREQ[0], t.END_FREQ[0], t.POINT[0]))
        return ValueFault{"End frequency:", number_text("%.0f", t.END_FREQ[0]),
                          std::string(kStopBelowStart)};
    // A pulse window mark past the pulse's grid (kept when the points went
    // down to 250) is no fault: the polarity test looks to the pulse's end,
    // every load takes it, and the text carries it as it is.
    if (loaded.has_out_comp_curve[0][0] == 1 &&
        (loaded.out_comp_max[0] < 0 || loaded.out_comp_max[0] > CURVE_MAX))
        return ValueFault{"Compressor level:", number_text("%3.1f", compressor_db(loaded)),
                          "the value lies beyond the scale of the output compression"};
    // A tolerance is a step of the 12-bit scale around 2047; -1 is none.
    for (int i = 0; i < 30; ++i) {
        const int raw = t.tol[0][0][i];
        if (raw >= -1 && raw <= 4095) continue;
        char label[24];
        std::snprintf(label, sizeof label, "Average Tol. %2d:", i + 1);
        return ValueFault{label, number_text("%6.2f", (raw - 2047) * 80.0 / 4096),
                          "the value lies outside -40.00..40.00 dB"};
    }
    return std::nullopt;
}

std::vector<FieldFault> type_field_faults(const LoadedType& loaded) {
    std::vector<FieldFault> faults;
    // The field locators hand out writable members; here they are only read.
    LoadedType& held = const_cast<LoadedType&>(loaded);
    const SetupReadContext cx{max_frequency(), system_select_per_type()};
    const int base = phase_delay_base();
    const struct {
        MediaKind record;
        std::span<const FieldDef> fields;
        const void* station;
    } tables[] = {{MEDIA_DBS, setup_fields(), &cx},
                  {MEDIA_DBA, fave_fields(), nullptr},
                  {MEDIA_DBN, s_ave_fields(), nullptr},
                  {MEDIA_DPS, ph_setup_fields(), &base},
                  {MEDIA_DIS, ai_setup_fields(), nullptr}};
    for (const auto& table : tables)
        for (const FieldValue& v : held_faults(table.fields, {&held, 0, 0, table.station}))
            faults.push_back({table.record, describe(v)});
    return faults;
}

std::optional<FieldValue> stored_value_fault(const RecordIn& setup) {
    for (const Ranged& r : kRanged) {
        if (!r.field) continue;
        const std::optional<long> v = setup.number(r.field, false);
        if (v && (*v < r.low || *v > r.high)) return FieldValue{r.field, *v, *v, r.low, r.high};
    }
    return std::nullopt;
}

std::vector<std::string> copy_refusals(const RecordIn& setup, const LoadedType& read,
                                       const std::function<std::string(MediaKind)>& file) {
    std::vector<std::string> faults;
    if (const std::optional<FieldValue> v = stored_value_fault(setup))
        faults.push_back(file(MEDIA_DBS) + ": " + describe(*v));
    else if (const std::optional<ValueFault> f = type_value_fault(read))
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
