#include "typedb/ph_setup_table.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "typedb/setup_members.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

using TS = TypeSetup;

// The read rules: what a stored value out of its range becomes.
long on_off(long v, const RecordPlace&) {
    return v > 1 || v < 0 ? 0 : v;
}
long three_outside_0_3(long v, const RecordPlace&) {
    return v > 3 || v < 0 ? 3 : v;
}
long zero_outside_0_3(long v, const RecordPlace&) {
    return v > 3 || v < 0 ? 0 : v;
}
long offset_degrees(long v, const RecordPlace&) {
    return std::clamp(v, -180L, 180L);
}
long harmonic_1_4(long v, const RecordPlace&) {
    return std::clamp(v, 1L, 4L);
}
long gain_0_17(long v, const RecordPlace&) {
    return std::clamp(v, 0L, 17L);
}
long noise_input(long v, const RecordPlace&) {
    return v > 23 || v < 11 ? 22 : v;
}
// THD and noise check measure on channel B or D.
long channel_b_or_d(long v, const RecordPlace&) {
    if (v > 3) v = 3;
    return v < 1 || v == 2 ? 1 : v;
}
long input_0_1_3(long v, const RecordPlace&) {
    return v > 3 || v < 0 || v == 2 ? 0 : v;
}
long bl_channel(long v, const RecordPlace&) {
    return v > 3 || v < 0 ? 2 : v;
}
long hi2_channel(long v, const RecordPlace&) {
    return v > 3 || v == 2 || v < 0 ? 1 : v;
}
long hi2_limit(long v, const RecordPlace&) {
    return v > 18 ? 18 : v < 0 ? 12 : v;
}
long r23_channel(long v, const RecordPlace&) {
    return v > 3 || v < 0 ? 1 : v;
}

// The last point a test may use: 249 up to 250 points, else 499.
long point_limit(const LoadedType& loaded, int s) {
    return loaded.setup.POINT[s] <= 250 ? 249 : 499;
}
// The type's points, its POINT read before this record.
// None until the type's points are known.
std::optional<std::pair<long, long>> within_points(const RecordIn&, const RecordPlace& p) {
    if (!p.loaded || loaded_of(p).setup.POINT[p.s] < 1) return std::nullopt;
    return std::pair{0L, point_limit(loaded_of(p), p.s)};
}

// The place's station is the hardware phase delay base (an int).
int base_of(const RecordPlace& p) {
    return p.station ? *static_cast<const int*>(p.station) : 0;
}
long with_base(long v, const RecordPlace& p) {
    return v + base_of(p);
}
long phase_delay_written(const RecordPlace& p) {
    return std::clamp<long>(loaded_of(p).setup.PH_P_DELAY[p.k][p.s] - base_of(p), 0, 1920);
}

constexpr const char* kOutsideZero = "outside: 0";
constexpr const char* kPoints = "a test point: up to 249, above 250 test points 499";

template <auto M>
constexpr FieldDef limited(const char* name, int width, ReadRule r, const char* says) {
    return num(name, width, at_step<M>).rule(r, says).missing_held();
}
template <auto M>
constexpr FieldDef on_off_field(const char* name) {
    return limited<M>(name, 1, on_off, kOutsideZero).within(0, 1);
}
template <auto M>
constexpr FieldDef point_field(const char* name, int width) {
    return num(name, width, at_step<M>)
        .bounded_by(within_points, kPoints, true)
        .missing_held()
        .in("test point");
}
template <auto M, int G>
constexpr FieldDef smoothing(const char* name) {
    return num(name, 1, at_step_index<M, G>)
        .as_stored("smoothing: 0 off, 1..7 1/48 .. 3/3; any other value above 0 1/48, below 0 off");
}
template <auto M, int G>
constexpr FieldDef display(const char* name, const char* holds) {
    return num(name, 1, at_system_index<M, G>).as_stored().in(holds);
}
constexpr const char* kRange = "display range code";
constexpr const char* kWindow = "display window, steps down from the top";

constexpr long kBOrD[] = {1, 3};
constexpr long kAbd[] = {0, 1, 3};
constexpr long kNoiseInputs[] = {11, 12, 13, 21, 22, 23};

// A field with a read rule that the table lacks reads as its preset through
// the rule; one without, as 0 (R_START and R_END as -1). Fields after
// C_DISP_WIN are missing from older layouts.
// clang-format off
constexpr FieldDef kFields[PH_SETUP_FIELD_COUNT] = {
    text("TYPE", 12, type_name_of, "the type name").write_only(),
    on_off_field<&TS::P_ON>("P_ON"),
    limited<&TS::P_CH>("P_CH", 1, three_outside_0_3, "outside: 3").within(0, 3).in("display channel: 0 A, 1 B, 3 D"),
    num("P_DELAY", 6, at_step<&TS::PH_P_DELAY>).clamped<0, 1920>().typed(0, 1920).text_nearer(0, 1920).converted(with_base).missing_held().hooks(nullptr, phase_delay_written).in("1/96 ms, held with the hardware phase delay base added"),
    limited<&TS::P_OFFSET>("P_OFFSET", 4, offset_degrees, "outside: the nearer bound").within(-180, 180).typed(-180, 180).in("degrees"),
    on_off_field<&TS::P_FILTER>("P_FILTER"),
    limited<&TS::P_SCALE>("P_SCALE", 1, three_outside_0_3, "outside: 3").within(0, 3).in("bits: 1 x2 scale, 2 x4 scale"),
    limited<&TS::P_INV>("P_INV", 1, three_outside_0_3, "outside: 3").within(0, 3),
    point_field<&TS::P_ST2XPT>("P_ST2XPT", 3),
    point_field<&TS::P_ST4XPT>("P_ST4XPT", 3),
    point_field<&TS::P_STARTPT>("P_STARTPT", 3),
    point_field<&TS::P_ENDPT>("P_ENDPT", 3),
    smoothing<&TS::smooth_d, GROUP_PHASE>("P_SMOOTH_D"),
    smoothing<&TS::smooth_r, GROUP_PHASE>("P_SMOOTH_R"),
    display<&TS::display_range, GROUP_PHASE>("P_DISP_R", kRange).text_kept(0, 7, 0),
    display<&TS::display_offset, GROUP_PHASE>("P_DISP_WIN", kWindow).text_kept(0, 7, 0),
    on_off_field<&TS::T_ON>("T_ON"),
    limited<&TS::T_CH>("T_CH", 1, channel_b_or_d, "above 3: 3, then below 1 or 2: 1").one_of(kBOrD).in("display channel: 1 B, 3 D"),
    limited<&TS::T_IN>("T_IN", 1, input_0_1_3, "outside, or 2: 0").one_of(kAbd).in("source channel: 0 A, 1 B, 3 D"),
    on_off_field<&TS::T_DET>("T_DET"),
    limited<&TS::T_HAR>("T_HAR", 1, harmonic_1_4, "outside: the nearer bound").within(1, 4).in("harmonics: 1 2nd, 2 3rd, 3 both, 4 all"),
    on_off_field<&TS::T_LIMIT>("T_LIMIT"),
    on_off_field<&TS::T_GAIN>("T_GAIN"),
    limited<&TS::T_DISP>("T_DISP", 1, zero_outside_0_3, kOutsideZero).within(0, 3).in("0 absolute, 1 relative, 2 relative %"),
    smoothing<&TS::smooth_d, GROUP_THD>("T_SMOOTH_D"),
    smoothing<&TS::smooth_r, GROUP_THD>("T_SMOOTH_R"),
    display<&TS::display_range, GROUP_THD>("T_DISP_R", kRange).text_kept(0, 7, 0),
    display<&TS::display_offset, GROUP_THD>("T_DISP_WIN", kWindow).text_kept(0, 7, 0),
    display<&TS::display_range, GROUP_C2>("C_DISP_R", kRange).text_kept(0, 7, 0),
    display<&TS::display_offset, GROUP_C2>("C_DISP_WIN", kWindow).text_kept(0, 7, 0),
    on_off_field<&TS::N_ON>("N_ON"),
    limited<&TS::N_CH>("N_CH", 1, channel_b_or_d, "above 3: 3, then below 1 or 2: 1").one_of(kBOrD).in("display channel: 1 B, 3 D"),
    limited<&TS::N_IN>("N_IN", 2, noise_input, "outside 11..23: 22").within(11, 23).text_one_of(kNoiseInputs, 12).in("input code: 12, 22 channel B; 13, 23 channel D; any other channel A"),
    limited<&TS::N_GAIN>("N_GAIN", 3, gain_0_17, "outside: the nearer bound").within(0, 17).in("input gain step"),
    smoothing<&TS::smooth_d, GROUP_NOISE>("N_SMOOTH_D"),
    smoothing<&TS::smooth_r, GROUP_NOISE>("N_SMOOTH_R"),
    on_off_field<&TS::B_ON>("B_ON"),
    limited<&TS::B_CH>("B_CH", 1, bl_channel, "outside: 2").within(0, 3).in("display channel 0..3 (A..D)"),
    smoothing<&TS::smooth_d, GROUP_BL>("B_SMOOTH_D"),
    smoothing<&TS::smooth_r, GROUP_BL>("B_SMOOTH_R"),
    display<&TS::display_range, GROUP_BL>("B_DISP_R", kRange).text_kept(0, 8, 0),
    display<&TS::display_offset, GROUP_BL>("B_DISP_WIN", kWindow).text_kept(-8, 8, 0),
    point_field<&TS::B_STARTPT>("B_STARTPT", 3),
    point_field<&TS::B_ENDPT>("B_ENDPT", 3),
    num("B_GAIN", 2, at_step<&TS::B_GAIN>).as_stored().in("gain step: -2 x0.2 .. 0 x1.0 .. 4 x20; any other value x1.0"),
    on_off_field<&TS::H_ON>("H_ON"),
    limited<&TS::H_CH>("H_CH", 1, hi2_channel, "outside, or 2: 1").one_of(kAbd).in("display channel: 0 A, 1 B, 3 D"),
    smoothing<&TS::smooth_d, GROUP_HI2>("H_SMOOTH_D"),
    smoothing<&TS::smooth_r, GROUP_HI2>("H_SMOOTH_R"),
    limited<&TS::H_LIMIT>("H_LIMIT", 2, hi2_limit, "above 18: 18; below 0: 12").within(0, 18).text_kept(0, 18, 0).in("dB below the reference"),
    num("R_START", 5, at_step<&TS::R_START>).as_stored().missing_as(-1).in("test point, below 0 none (a window past the points is searched up to the last point)"),
    num("R_END", 5, at_step<&TS::R_END>).as_stored().missing_as(-1).in("test point, 0 or below none (a window past the points is searched up to the last point)"),
    num("R_HIGH", 5, at_step<&TS::R_HIGH>).as_stored().in("0.1 Hz, 0 off"),
    num("R_LOW", 5, at_step<&TS::R_LOW>).as_stored().in("0.1 Hz, 0 off"),
    num("R_MODE", 1, at_step<&TS::R_MODE>).as_stored().in("0 Max; any other value Min"),
    limited<&TS::H_IN>("H_IN", 1, zero_outside_0_3, kOutsideZero).within(0, 3).in("input channel: 0 A, 1 B, 3 D"),
    // An older table's upgrade left "*" (a -1 the one digit cannot hold) in
    // these two: R-23 off, display channel 0.
    on_off_field<&TS::R23_ON>("R23_ON").stars_read_as(0),
    limited<&TS::R23_CH>("R23_CH", 1, r23_channel, "outside: 1").within(0, 3).stars_read_as(0).in("display channel"),
    limited<&TS::R23_IN>("R23_IN", 2, input_0_1_3, "outside, or 2: 0").one_of(kAbd).text_one_of(kAbd, 0).in("source channel: 0 A, 1 B, 3 D"),
    smoothing<&TS::smooth_d, GROUP_R23>("R23SMOOTHD"),
    smoothing<&TS::smooth_r, GROUP_R23>("R23SMOOTHR"),
    point_field<&TS::R23_START>("R23_START", 5),
    point_field<&TS::R23_END>("R23_END", 5),
    // The creation list spells these R23_DiSP_R and R23_DiSP_W; the engine
    // stores every name in upper case.
    display<&TS::display_range, GROUP_R23>("R23_DISP_R", kRange).text_kept(0, 8, 0),
    display<&TS::display_offset, GROUP_R23>("R23_DISP_W", kWindow).text_kept(-8, 8, 0),
    num("QR_HIGH", 6, at_step<&TS::QR_HIGH>).times(10).truncated().as_stored().in("0.1 ohm, 0 or below off"),
    num("QR_LOW", 6, at_step<&TS::QR_LOW>).times(10).truncated().as_stored().in("0.1 ohm, 0 or below off"),
    num("WAKEUP", 4, at_system<&TS::WAKEUP>).as_stored().typed(0, 5000).text_kept(0, 10000, 0).in("0.1 ms, 0 or below none"),
};
// clang-format on
constexpr int kFirstNewerField = 30;  // N_ON

// A value that a phase-family member takes without a stored one.
struct Default {
    enum Kind { none, value, last_point, point_limit } kind = none;
    long v = 0;
};
constexpr Default v(long x) {
    return {Default::value, x};
}
constexpr Default kLast{Default::last_point};    // POINT of the system - 1
constexpr Default kLimit{Default::point_limit};  // 249 up to 250 points, else 499
constexpr Default kNot{};                        // left as it is

// The three places that give phase-family members values without reading
// them, side by side: a type without a PH_SETUP record (the preset, before
// the read rules of the fields the table lacks), a new type
// (set_setup_defaults; its smoothing and display come with the channels'),
// and the copy of a record from an older layout, which lacks the fields from
// N_ON on (every other field the copy gives 0).
struct PhaseDefault {
    const char* field;
    Default no_record;
    Default new_type;
    Default older_layout;
};
// clang-format off
constexpr PhaseDefault kPhaseDefaults[] = {
    //  field        no record   new type  older layout
    {"P_ON",         v(0),       v(0),     kNot},
    {"P_CH",         v(3),       v(0),     kNot},
    {"P_DELAY",      v(60),      v(60),    kNot},
    {"P_OFFSET",     v(0),       v(0),     kNot},
    {"P_FILTER",     v(0),       v(1),     kNot},
    {"P_SCALE",      v(0),       v(0),     kNot},
    {"P_INV",        v(0),       v(0),     kNot},
    {"P_ST2XPT",     v(0),       v(0),     kNot},
    {"P_ST4XPT",     kLimit,     kLast,    kNot},
    {"P_STARTPT",    v(0),       v(0),     kNot},
    {"P_ENDPT",      kLast,      kLast,    kNot},
    {"T_ON",         v(0),       v(0),     kNot},
    {"T_CH",         v(1),       v(1),     kNot},
    {"T_IN",         v(0),       v(0),     kNot},
    {"T_DET",        v(0),       v(0),     kNot},
    {"T_HAR",        v(4),       v(4),     kNot},
    {"T_LIMIT",      v(0),       v(0),     kNot},
    {"T_GAIN",       v(0),       v(0),     kNot},
    {"T_DISP",       v(0),       v(0),     kNot},
    {"N_ON",         v(0),       v(0),     v(0)},
    {"N_CH",         v(0),       v(1),     v(1)},
    {"N_IN",         v(21),      v(13),    v(22)},
    {"N_GAIN",       v(4),       v(4),     v(4)},
    {"N_SMOOTH_D",   v(0),       kNot,     v(0)},
    {"B_ON",         v(0),       v(0),     v(0)},
    {"B_CH",         v(2),       v(2),     v(1)},
    {"B_SMOOTH_D",   v(0),       kNot,     v(0)},
    {"B_STARTPT",    v(0),       v(0),     v(0)},
    // The copy takes the type's own POINT from V7SETUP beside the table.
    {"B_ENDPT",      kLast,      kLast,    kLast},
    {"B_GAIN",       v(0),       kNot,     v(0)},
    {"H_ON",         v(0),       v(0),     v(0)},
    {"H_CH",         v(1),       v(1),     v(1)},
    {"H_SMOOTH_D",   v(0),       kNot,     v(0)},
    {"H_LIMIT",      v(12),      v(12),    v(0)},
    {"H_IN",         v(0),       kNot,     v(1)},
    {"R_START",      v(-1),      v(-1),    v(-1)},
    {"R_END",        v(-1),      v(-1),    v(-1)},
    {"R_HIGH",       v(0),       v(0),     v(0)},
    {"R_LOW",        v(0),       v(0),     v(0)},
    {"R_MODE",       v(0),       kNot,     v(0)},
    // Designed as -1 in the copy, which a one-digit field stores as "*" and
    // reads back as 0; the copy writes the 0 itself.
    {"R23_ON",       v(0),       v(0),     v(0)},
    {"R23_CH",       v(1),       v(1),     v(0)},
    {"R23_IN",       v(0),       v(0),     v(0)},
    {"R23SMOOTHD",   v(0),       kNot,     v(0)},
    {"R23_START",    v(0),       v(0),     v(0)},
    {"R23_END",      kLast,      kLast,    v(0)},
};
// clang-format on

constexpr bool every_default_names_a_field() {
    for (const PhaseDefault& d : kPhaseDefaults) {
        bool found = false;
        for (const FieldDef& f : kFields) found = found || std::string_view(f.name) == d.field;
        if (!found) return false;
    }
    return true;
}
static_assert(every_default_names_a_field());

long resolve(const LoadedType& loaded, Default d, int s) {
    switch (d.kind) {
        case Default::last_point:
            return loaded.setup.POINT[s] - 1;
        case Default::point_limit:
            return point_limit(loaded, s);
        default:
            return d.v;
    }
}

void apply_defaults(LoadedType& loaded, Default PhaseDefault::*column, int s, int k) {
    for (const PhaseDefault& d : kPhaseDefaults) {
        const Default value = d.*column;
        if (value.kind == Default::none) continue;
        find_field(kFields, d.field)->member({&loaded, s, k}).set_number(resolve(loaded, value, s));
    }
}

// The last point of the record's own type as its V7SETUP record reads;
// a new type's without one.
long last_point_of_own_type(const RecordIn&, const RecordIn* type_setup) {
    const std::optional<std::int16_t> points =
        type_setup ? point_count_of(*type_setup) : std::nullopt;
    return points.value_or(MAX_POINTS) - 1;
}

Fallback older_layout_value(const FieldDef& f) {
    for (const PhaseDefault& d : kPhaseDefaults) {
        if (std::string_view(d.field) != f.name) continue;
        if (d.older_layout.kind == Default::last_point)
            return {Fallback::Kind::computed, 0, last_point_of_own_type};
        if (d.older_layout.kind == Default::value) return {Fallback::Kind::value, d.older_layout.v};
    }
    return {Fallback::Kind::value, 0};
}

}  // namespace

std::span<const FieldDef> ph_setup_fields() {
    return kFields;
}

void preset_ph_setup(LoadedType& loaded, int s, int k) {
    apply_defaults(loaded, &PhaseDefault::no_record, s, k);
}

void set_ph_setup_defaults(LoadedType& loaded) {
    apply_defaults(loaded, &PhaseDefault::new_type, 0, 0);
}

namespace {

void preset_place(const RecordPlace& p) {
    preset_ph_setup(*p.loaded, p.s, p.k);
}

// The THD group's SPL flag and gain follow T_DET and T_IN.
void derive_thd_scale(LoadedType& loaded, int s, int k) {
    TypeSetup& t = loaded.setup;
    t.spl_scale[s][6] = t.T_DET[k][s] == 1 ? 1 : 0;
    t.spl_gain[s][6] = t.spl_gain[s][t.T_IN[k][s]];
}

}  // namespace

std::optional<FieldValue> decode_ph_setup_record(LoadedType& loaded, const RecordIn& r, int s,
                                                 int k, int phase_delay_base) {
    if (auto refused = read_record(r, kFields, {&loaded, s, k, &phase_delay_base}, preset_place))
        return refused;
    derive_thd_scale(loaded, s, k);
    return std::nullopt;
}

void encode_ph_setup_record(LoadedType& loaded, RecordOut& w, int phase_delay_base) {
    write_record(w, kFields, {&loaded, 0, 0, &phase_delay_base});
}

namespace {

bool ph_layout_current(dbase::Table* t) {
    for (int i = kFirstNewerField; i < PH_SETUP_FIELD_COUNT; ++i) {
        if (!has_fields(t, {kFields[i].name})) return false;
    }
    return true;
}

void encode_with_base(RecordOut& record) {
    encode_ph_setup_record(g_typedb.loaded, record, phase_delay_base());
}

}  // namespace

const RefTableInfo& ph_setup_table_info() {
    static const RefTableInfo info{"PH_SETUP",
                                   "PHS",
                                   kFields,
                                   ph_layout_current,
                                   slot_of(g_typedb.tables.ph_setup),
                                   slot_of(g_typedb.tables.log_ph_setup),
                                   older_layout_value,
                                   true};
    return info;
}

std::int16_t open_ph_setup_table() {
    return open_table_for_use(ph_setup_table_info(), false);
}

std::int16_t prepare_ph_setup_table() {
    return prepare_table({.table = ph_setup_table_info(),
                          .question = "Do you want to create PH_SETUP data files in subdir: %s",
                          .stale_rule = true});
}

std::int16_t read_ph_setup_record(const char* type_name, int s, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 7;
    dbase::Table* table = g_typedb.tables.ph_setup.table;
    if (!seek_type(table, type_name)) {
        // The preset, and what the table's other fields read as without it:
        // nothing stays of the type read before.
        preset_ph_setup(g_typedb.loaded, s, k);
        read_absent_record(kFields, {&g_typedb.loaded, s, k});
        derive_thd_scale(g_typedb.loaded, s, k);
        return 7;
    }
    // The setup read judged the record and named its repairs; a refused
    // number is said here only to a reader called on its own.
    const int base = phase_delay_base();
    if (auto refused = decode_ph_setup_record(g_typedb.loaded, TableRecord(table), s, k, base)) {
        report_refused_record(table, type_name, *refused);
        return 1;
    }
    return 0;
}

std::int16_t write_ph_setup_record(const char* type_name) {
    return write_type_record(g_typedb.tables.ph_setup.table, type_name, encode_with_base,
                             g_typedb.loaded.as_read);
}
