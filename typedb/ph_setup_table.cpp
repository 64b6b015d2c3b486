#include "typedb/ph_setup_table.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdint>
#include <string>

#include "typedb/globals.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"

namespace {

constexpr FieldDef kFields[PH_SETUP_FIELD_COUNT] = {
    {"TYPE", 'C', 12, 0},       {"P_ON", 'N', 1, 0},        {"P_CH", 'N', 1, 0},
    {"P_DELAY", 'N', 6, 0},     {"P_OFFSET", 'N', 4, 0},    {"P_FILTER", 'N', 1, 0},
    {"P_SCALE", 'N', 1, 0},     {"P_INV", 'N', 1, 0},       {"P_ST2XPT", 'N', 3, 0},
    {"P_ST4XPT", 'N', 3, 0},    {"P_STARTPT", 'N', 3, 0},   {"P_ENDPT", 'N', 3, 0},
    {"P_SMOOTH_D", 'N', 1, 0},  {"P_SMOOTH_R", 'N', 1, 0},  {"P_DISP_R", 'N', 1, 0},
    {"P_DISP_WIN", 'N', 1, 0},  {"T_ON", 'N', 1, 0},        {"T_CH", 'N', 1, 0},
    {"T_IN", 'N', 1, 0},        {"T_DET", 'N', 1, 0},       {"T_HAR", 'N', 1, 0},
    {"T_LIMIT", 'N', 1, 0},     {"T_GAIN", 'N', 1, 0},      {"T_DISP", 'N', 1, 0},
    {"T_SMOOTH_D", 'N', 1, 0},  {"T_SMOOTH_R", 'N', 1, 0},  {"T_DISP_R", 'N', 1, 0},
    {"T_DISP_WIN", 'N', 1, 0},  {"C_DISP_R", 'N', 1, 0},    {"C_DISP_WIN", 'N', 1, 0},
    {"N_ON", 'N', 1, 0},        {"N_CH", 'N', 1, 0},        {"N_IN", 'N', 2, 0},
    {"N_GAIN", 'N', 3, 0},      {"N_SMOOTH_D", 'N', 1, 0},  {"N_SMOOTH_R", 'N', 1, 0},
    {"B_ON", 'N', 1, 0},        {"B_CH", 'N', 1, 0},        {"B_SMOOTH_D", 'N', 1, 0},
    {"B_SMOOTH_R", 'N', 1, 0},  {"B_DISP_R", 'N', 1, 0},    {"B_DISP_WIN", 'N', 1, 0},
    {"B_STARTPT", 'N', 3, 0},   {"B_ENDPT", 'N', 3, 0},     {"B_GAIN", 'N', 2, 0},
    {"H_ON", 'N', 1, 0},        {"H_CH", 'N', 1, 0},        {"H_SMOOTH_D", 'N', 1, 0},
    {"H_SMOOTH_R", 'N', 1, 0},  {"H_LIMIT", 'N', 2, 0},     {"R_START", 'N', 5, 0},
    {"R_END", 'N', 5, 0},       {"R_HIGH", 'N', 5, 0},      {"R_LOW", 'N', 5, 0},
    {"R_MODE", 'N', 1, 0},      {"H_IN", 'N', 1, 0},        {"R23_ON", 'N', 1, 0},
    {"R23_CH", 'N', 1, 0},      {"R23_IN", 'N', 2, 0},      {"R23SMOOTHD", 'N', 1, 0},
    {"R23SMOOTHR", 'N', 1, 0},  {"R23_START", 'N', 5, 0},   {"R23_END", 'N', 5, 0},
    // Spelled so in the creation list; the engine keeps names in upper case.
    {"R23_DiSP_R", 'N', 1, 0},  {"R23_DiSP_W", 'N', 1, 0},  {"QR_HIGH", 'N', 6, 0},
    {"QR_LOW", 'N', 6, 0},      {"WAKEUP", 'N', 4, 0},
};

enum class Rule {
    None,
    OnOff,       // above 1 or below 0: 0
    Channel3,    // above 3 or below 0: 3
    Delay,       // 0..1920, then the base
    Offset,      // -180..180
    Limit,       // 0..point limit
    ChBD,        // above 3: 3; then below 1 or 2: 1
    Input013,    // above 3, below 0 or 2: 0
    Har,         // 1..4
    Disp,        // above 3 or below 0: 0
    NoiseIn,     // outside 11..23: 22
    Gain17,      // 0..17
    BlCh,        // above 3 or below 0: 2
    HiCh,        // above 3, 2, or below 0: 1
    HiLimit,     // above 18: 18; below 0: 12
    In03,        // above 3 or below 0: 0
    R23Ch,       // above 3 or below 0: 1
};

struct Slot {
    std::int32_t* i32 = nullptr;
    std::int16_t* i16 = nullptr;
    double* real = nullptr;
};

// The member of field `name` at step k, system s.
Slot slot(std::string_view name, int s, int k) {
    TypeSetup& t = g_setup;
    struct Map {
        const char* name;
        std::int32_t (TypeSetup::*m)[CHAIN_STEPS][SYSTEM_COUNT];
    };
    static const Map step_ints[] = {
        {"P_ON", &TypeSetup::P_ON},         {"P_CH", &TypeSetup::P_CH},
        {"P_DELAY", &TypeSetup::PH_P_DELAY}, {"P_OFFSET", &TypeSetup::P_OFFSET},
        {"P_FILTER", &TypeSetup::P_FILTER}, {"P_SCALE", &TypeSetup::P_SCALE},
        {"P_INV", &TypeSetup::P_INV},       {"P_ST2XPT", &TypeSetup::P_ST2XPT},
        {"P_ST4XPT", &TypeSetup::P_ST4XPT}, {"P_STARTPT", &TypeSetup::P_STARTPT},
        {"P_ENDPT", &TypeSetup::P_ENDPT},   {"T_ON", &TypeSetup::T_ON},
        {"T_CH", &TypeSetup::T_CH},         {"T_IN", &TypeSetup::T_IN},
        {"T_DET", &TypeSetup::T_DET},       {"T_HAR", &TypeSetup::T_HAR},
        {"T_LIMIT", &TypeSetup::T_LIMIT},   {"T_GAIN", &TypeSetup::T_GAIN},
        {"T_DISP", &TypeSetup::T_DISP},     {"N_ON", &TypeSetup::N_ON},
        {"N_CH", &TypeSetup::N_CH},         {"N_IN", &TypeSetup::N_IN},
        {"N_GAIN", &TypeSetup::N_GAIN},     {"B_ON", &TypeSetup::B_ON},
        {"B_CH", &TypeSetup::B_CH},         {"B_STARTPT", &TypeSetup::B_STARTPT},
        {"B_ENDPT", &TypeSetup::B_ENDPT},   {"B_GAIN", &TypeSetup::B_GAIN},
        {"H_ON", &TypeSetup::H_ON},         {"H_CH", &TypeSetup::H_CH},
        {"H_LIMIT", &TypeSetup::H_LIMIT},   {"R_HIGH", &TypeSetup::R_HIGH},
        {"R_LOW", &TypeSetup::R_LOW},       {"R_MODE", &TypeSetup::R_MODE},
        {"H_IN", &TypeSetup::H_IN},         {"R23_ON", &TypeSetup::R23_ON},
        {"R23_CH", &TypeSetup::R23_CH},     {"R23_IN", &TypeSetup::R23_IN},
        {"R23_START", &TypeSetup::R23_START}, {"R23_END", &TypeSetup::R23_END},
    };
    for (const Map& m : step_ints) {
        if (name == m.name) return {&(t.*m.m)[k][s]};
    }
    struct Group {
        const char* name;
        int group;
        int kind;  // 0 smooth_d, 1 smooth_r, 2 display_range, 3 display_offset
    };
    static const Group groups[] = {
        {"P_SMOOTH_D", GROUP_PHASE, 0}, {"P_SMOOTH_R", GROUP_PHASE, 1}, {"P_DISP_R", GROUP_PHASE, 2},
        {"P_DISP_WIN", GROUP_PHASE, 3}, {"T_SMOOTH_D", GROUP_THD, 0},   {"T_SMOOTH_R", GROUP_THD, 1},
        {"T_DISP_R", GROUP_THD, 2},     {"T_DISP_WIN", GROUP_THD, 3},   {"C_DISP_R", GROUP_C2, 2},
        {"C_DISP_WIN", GROUP_C2, 3},    {"N_SMOOTH_D", GROUP_NOISE, 0}, {"N_SMOOTH_R", GROUP_NOISE, 1},
        {"B_SMOOTH_D", GROUP_BL, 0},    {"B_SMOOTH_R", GROUP_BL, 1},    {"B_DISP_R", GROUP_BL, 2},
        {"B_DISP_WIN", GROUP_BL, 3},    {"H_SMOOTH_D", GROUP_HI2, 0},   {"H_SMOOTH_R", GROUP_HI2, 1},
        {"R23SMOOTHD", GROUP_R23, 0},   {"R23SMOOTHR", GROUP_R23, 1},   {"R23_DISP_R", GROUP_R23, 2},
        {"R23_DISP_W", GROUP_R23, 3},
    };
    for (const Group& g : groups) {
        if (name != g.name) continue;
        switch (g.kind) {
        case 0: return {nullptr, &t.smooth_d[k][s][g.group]};
        case 1: return {nullptr, &t.smooth_r[k][s][g.group]};
        case 2: return {nullptr, &t.display_range[s][g.group]};
        default: return {nullptr, &t.display_offset[s][g.group]};
        }
    }
    if (name == "R_START") return {nullptr, &t.R_START[k][s]};
    if (name == "R_END") return {nullptr, &t.R_END[k][s]};
    if (name == "QR_HIGH") return {nullptr, nullptr, &t.QR_HIGH[k][s]};
    if (name == "QR_LOW") return {nullptr, nullptr, &t.QR_LOW[k][s]};
    return {&t.WAKEUP[s]};  // WAKEUP
}

Rule rule_of(std::string_view name) {
    struct R {
        const char* name;
        Rule rule;
    };
    static const R rules[] = {
        {"P_ON", Rule::OnOff},      {"P_CH", Rule::Channel3},   {"P_DELAY", Rule::Delay},
        {"P_OFFSET", Rule::Offset}, {"P_FILTER", Rule::OnOff},  {"P_SCALE", Rule::Channel3},
        {"P_INV", Rule::Channel3},  {"P_ST2XPT", Rule::Limit},  {"P_ST4XPT", Rule::Limit},
        {"P_STARTPT", Rule::Limit}, {"P_ENDPT", Rule::Limit},   {"T_ON", Rule::OnOff},
        {"T_CH", Rule::ChBD},       {"T_IN", Rule::Input013},   {"T_DET", Rule::OnOff},
        {"T_HAR", Rule::Har},       {"T_LIMIT", Rule::OnOff},   {"T_GAIN", Rule::OnOff},
        {"T_DISP", Rule::Disp},     {"N_ON", Rule::OnOff},      {"N_CH", Rule::ChBD},
        {"N_IN", Rule::NoiseIn},    {"N_GAIN", Rule::Gain17},   {"B_ON", Rule::OnOff},
        {"B_CH", Rule::BlCh},       {"B_STARTPT", Rule::Limit}, {"B_ENDPT", Rule::Limit},
        {"H_ON", Rule::OnOff},      {"H_CH", Rule::HiCh},       {"H_LIMIT", Rule::HiLimit},
        {"H_IN", Rule::In03},       {"R23_ON", Rule::OnOff},    {"R23_CH", Rule::R23Ch},
        {"R23_IN", Rule::Input013}, {"R23_START", Rule::Limit}, {"R23_END", Rule::Limit},
    };
    for (const R& r : rules) {
        if (name == r.name) return r.rule;
    }
    return Rule::None;
}

long apply(Rule rule, long v, long point_limit) {
    switch (rule) {
    case Rule::None: return v;
    case Rule::OnOff: return v > 1 || v < 0 ? 0 : v;
    case Rule::Channel3: return v > 3 || v < 0 ? 3 : v;
    case Rule::Delay: return std::clamp(v, 0L, 1920L);
    case Rule::Offset: return std::clamp(v, -180L, 180L);
    case Rule::Limit: return v > point_limit ? point_limit : v < 0 ? 0 : v;
    case Rule::ChBD:
        if (v > 3) v = 3;
        return v < 1 || v == 2 ? 1 : v;
    case Rule::Input013: return v > 3 || v < 0 || v == 2 ? 0 : v;
    case Rule::Har: return v > 4 ? 4 : v < 1 ? 1 : v;
    case Rule::Disp: return v > 3 || v < 0 ? 0 : v;
    case Rule::NoiseIn: return v > 23 || v < 11 ? 22 : v;
    case Rule::Gain17: return std::clamp(v, 0L, 17L);
    case Rule::BlCh: return v > 3 || v < 0 ? 2 : v;
    case Rule::HiCh: return v > 3 || v == 2 || v < 0 ? 1 : v;
    case Rule::HiLimit: return v > 18 ? 18 : v < 0 ? 12 : v;
    case Rule::In03: return v > 3 || v < 0 ? 0 : v;
    case Rule::R23Ch: return v > 3 || v < 0 ? 1 : v;
    }
    return v;
}

// The upper-case name every routine addresses a field by.
std::string upper(const char* name) {
    std::string n(name);
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

// Fields 31..68 of a record an older layout lacks, with the values the copy
// gives them.
long copy_default(std::string_view name) {
    struct D {
        const char* name;
        long value;
    };
    static const D defaults[] = {
        {"N_CH", 1}, {"N_IN", 22}, {"N_GAIN", 4}, {"B_CH", 1}, {"H_IN", 1}, {"H_CH", 1},
        {"R_START", -1}, {"R_END", -1},
    };
    for (const D& d : defaults) {
        if (name == d.name) return d.value;
    }
    if (name == "B_ENDPT") return g_setup.POINT[0] - 1;
    return 0;  // R23_ON and R23_CH included: -1 in one digit would read back as 0
}

}  // namespace

std::span<const FieldDef> ph_setup_fields() { return kFields; }

void preset_ph_setup(int s, int k) {
    TypeSetup& t = g_setup;
    const int last = t.POINT[s] - 1;
    const int limit = t.POINT[s] <= 250 ? 249 : 499;
    t.P_ON[k][s] = 0;
    t.P_CH[k][s] = 3;
    t.PH_P_DELAY[k][s] = 60;
    t.P_OFFSET[k][s] = t.P_FILTER[k][s] = t.P_SCALE[k][s] = t.P_INV[k][s] = 0;
    t.P_ST2XPT[k][s] = 0;
    t.P_ST4XPT[k][s] = limit;
    t.P_STARTPT[k][s] = 0;
    t.P_ENDPT[k][s] = last;
    t.T_ON[k][s] = 0;
    t.T_CH[k][s] = 1;
    t.T_IN[k][s] = t.T_DET[k][s] = 0;
    t.T_HAR[k][s] = 4;
    t.T_LIMIT[k][s] = t.T_GAIN[k][s] = t.T_DISP[k][s] = 0;
    t.N_ON[k][s] = t.N_CH[k][s] = 0;
    t.N_IN[k][s] = 21;
    t.N_GAIN[k][s] = 4;
    t.B_ON[k][s] = 0;
    t.B_CH[k][s] = 2;
    t.B_STARTPT[k][s] = 0;
    t.B_ENDPT[k][s] = last;
    t.B_GAIN[k][s] = 0;
    t.H_ON[k][s] = 0;
    t.H_CH[k][s] = 1;
    t.H_LIMIT[k][s] = 12;
    t.H_IN[k][s] = 0;
    t.R_START[k][s] = t.R_END[k][s] = -1;
    t.R_HIGH[k][s] = t.R_LOW[k][s] = t.R_MODE[k][s] = 0;
    t.R23_ON[k][s] = 0;
    t.R23_CH[k][s] = 1;
    t.R23_IN[k][s] = t.R23_START[k][s] = 0;
    t.R23_END[k][s] = last;
    for (int g : {GROUP_NOISE, GROUP_BL, GROUP_HI2, GROUP_R23}) t.smooth_d[k][s][g] = 0;
}

void decode_ph_setup_record(const RecordIn& r, int s, int k, int phase_delay_base) {
    TypeSetup& t = g_setup;
    const long point_limit = t.POINT[s] <= 250 ? 249 : 499;
    for (int i = 1; i < PH_SETUP_FIELD_COUNT; ++i) {
        const std::string name = upper(kFields[i].name);
        Slot m = slot(name, s, k);
        const Rule rule = rule_of(name);
        std::optional<long> stored = r.number(name);
        if (name == "QR_HIGH" || name == "QR_LOW") {
            *m.real = stored ? *stored * 0.1 : 0.0;
            continue;
        }
        long v;
        if (stored) {
            v = *stored;
        } else if (rule != Rule::None) {
            v = m.i32 ? *m.i32 : *m.i16;  // the preset goes through the rule
        } else if (name == "R_START" || name == "R_END") {
            v = -1;
        } else {
            v = 0;
        }
        v = apply(rule, v, point_limit);
        if (rule == Rule::Delay) v += phase_delay_base;
        if (m.i32) *m.i32 = static_cast<std::int32_t>(v);
        else *m.i16 = static_cast<std::int16_t>(v);

        if (name == "T_DET") t.spl_scale[s][6] = t.T_DET[k][s] == 1 ? 1 : 0;
        if (name == "T_DISP_WIN") t.spl_gain[s][6] = t.spl_gain[s][t.T_IN[k][s]];
    }
}

void encode_ph_setup_record(RecordOut& w, int phase_delay_base) {
    w.set_text("TYPE", g_type_name[0]);
    for (int i = 1; i < PH_SETUP_FIELD_COUNT; ++i) {
        const std::string name = upper(kFields[i].name);
        Slot m = slot(name, 0, 0);
        long v;
        if (name == "P_DELAY") v = std::clamp<long>(g_setup.PH_P_DELAY[0][0] - phase_delay_base, 0, 1920);
        else if (m.real) v = static_cast<long>(*m.real * 10.0);
        else v = m.i32 ? *m.i32 : *m.i16;
        w.set_number(name, v);
    }
}

void copy_ph_setup_record(const RecordIn& source, RecordOut& target) {
    target.set_text("TYPE", source.text("TYPE", false).value_or(""));
    for (int i = 1; i < PH_SETUP_FIELD_COUNT; ++i) {
        const std::string name = upper(kFields[i].name);
        auto v = source.number(name, false);
        target.set_number(name, v ? *v : copy_default(name));
    }
}

namespace {

bool ph_layout_current(dbase::Table* t) {
    for (int i = 30; i < PH_SETUP_FIELD_COUNT; ++i) {
        if (!has_fields(t, {upper(kFields[i].name).c_str()})) return false;
    }
    return true;
}

void ph_copy(const RecordIn& source, RecordOut& target) { copy_ph_setup_record(source, target); }

void encode_with_base(RecordOut& record) { encode_ph_setup_record(record, phase_delay_base()); }

}  // namespace

const RefTableInfo& ph_setup_table_info() {
    static const RefTableInfo info{"PH_SETUP", "PHS", kFields, ph_layout_current, ph_copy,
                                   {&g_ph_setup_context, &g_ph_setup_table, &g_ph_setup_index},
                                   {&g_log_ph_setup_context, &g_log_ph_setup_table, &g_log_ph_setup_index}};
    return info;
}

std::int16_t open_ph_setup_table() { return open_table_for_use(ph_setup_table_info(), false); }

std::int16_t prepare_ph_setup_table() {
    return prepare_table({.table = ph_setup_table_info(),
                          .question = "Do you want to create PH_SETUP data files in subdir: %s",
                          .stale_rule = true});
}

std::int16_t read_ph_setup_record(const char* type_name, int s, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 7;
    preset_ph_setup(s, k);
    if (!seek_type(g_ph_setup_table, type_name)) return 7;
    decode_ph_setup_record(TableRecord(g_ph_setup_table), s, k, phase_delay_base());
    return 0;
}

std::int16_t write_ph_setup_record(const char* type_name) {
    return write_type_record(g_ph_setup_table, type_name, encode_with_base);
}

std::int16_t test_setup_C5fields(int selector) {
    return test_table_fields(ph_setup_table_info(), selector, "-dbfm 1, ERROR in test_setup_C5fields base select");
}
