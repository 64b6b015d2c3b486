#include "typedb/s_ave_table.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "typedb/globals.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"

namespace {

// Field names in layout order; the FieldDefs point into this list.
const std::vector<std::string>& names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v{"TYPE"};
        auto add = [&](const char* stem, int count, const char* suffix) {
            for (int i = 1; i <= count; ++i) v.push_back(stem + std::to_string(i) + suffix);
        };
        add("SEN_", 5, "");
        add("AVE_", 5, "A");
        add("AVE_", 5, "B");
        add("FREQ_", 5, "");
        add("UPPER_", 5, "");
        add("LOWER_", 5, "");
        v.insert(v.end(), {"UP_AVE_1", "UP_AVE_2", "LOW_AVE_1", "LOW_AVE_2"});
        add("SEN_OK_", 5, "");
        v.insert(v.end(), {"AVE_OK_1", "AVE_OK_2", "SLP_START", "SLP_END", "SLP_HZPTS", "SLP_SPAN",
                           "SLP_UPPER", "SLP_LOWER"});
        return v;
    }();
    return n;
}

int width_of(int i) {
    if (i == 0) return 12;
    if (i >= 16 && i <= 34) return 7;   // FREQ_ .. LOW_AVE_2
    if (i == 42 || i == 43) return 5;   // SLP_START, SLP_END
    if (i == 46 || i == 47) return 8;   // SLP_UPPER, SLP_LOWER
    return 1;
}

const std::array<FieldDef, S_AVE_FIELD_COUNT> kFields = [] {
    std::array<FieldDef, S_AVE_FIELD_COUNT> f{};
    for (int i = 0; i < S_AVE_FIELD_COUNT; ++i) {
        f[i] = {names()[i].c_str(), i == 0 ? 'C' : 'N', width_of(i), 0};
    }
    return f;
}();

// Where field i lives in the setup of step k, system s.
struct Member {
    std::int16_t* as_short = nullptr;
    std::int32_t* as_int = nullptr;
    double* as_double = nullptr;
    double scale = 1.0;
};

Member member(int i, int k, int s) {
    TypeSetup& t = g_setup;
    if (i >= 1 && i <= 5) return {&t.sen_select[k][s][i - 1]};
    if (i >= 6 && i <= 15) return {&t.ave_include[k][s][i - 6]};
    if (i >= 16 && i <= 20) return {nullptr, nullptr, &t.sen_freq[k][s][i - 16], 100.0};
    if (i >= 21 && i <= 25) return {nullptr, nullptr, &t.sen_upper[k][s][i - 21], 100.0};
    if (i >= 26 && i <= 30) return {nullptr, nullptr, &t.sen_lower[k][s][i - 26], 100.0};
    if (i == 31 || i == 32) return {nullptr, nullptr, &t.sen_upper[k][s][5 + i - 31], 100.0};
    if (i == 33 || i == 34) return {nullptr, nullptr, &t.sen_lower[k][s][5 + i - 33], 100.0};
    if (i >= 35 && i <= 41) return {&t.sen_ok[k][s][i - 35]};
    switch (i) {
    case 42: return {nullptr, &t.SLP_START[k][s]};
    case 43: return {nullptr, &t.SLP_END[k][s]};
    case 44: return {nullptr, &t.SLP_HZPTS[k][s]};
    case 45: return {nullptr, &t.SLP_SPAN[k][s]};
    case 46: return {nullptr, nullptr, &t.SLP_UPPER[k][s], 1000.0};
    default: return {nullptr, nullptr, &t.SLP_LOWER[k][s], 1000.0};
    }
}

}  // namespace

std::span<const FieldDef> s_ave_fields() { return kFields; }

void decode_s_ave_record(const RecordIn& r, int s, int k) {
    for (int i = 1; i < S_AVE_FIELD_COUNT; ++i) {
        auto v = r.number(kFields[i].name);
        if (!v) continue;
        Member m = member(i, k, s);
        if (m.as_short) *m.as_short = static_cast<std::int16_t>(*v);
        else if (m.as_int) *m.as_int = static_cast<std::int32_t>(*v);
        else *m.as_double = *v * (1.0 / m.scale);
    }
}

void encode_s_ave_record(RecordOut& w) {
    w.set_text("TYPE", g_type_name[0]);
    for (int i = 1; i < S_AVE_FIELD_COUNT; ++i) {
        Member m = member(i, 0, 0);
        long v = m.as_short ? *m.as_short : m.as_int ? *m.as_int : std::lround(*m.as_double * m.scale);
        w.set_number(kFields[i].name, v);
    }
}

void copy_s_ave_record(const RecordIn& source, RecordOut& target, std::string_view type_name) {
    target.set_text("TYPE", type_name);
    for (int i = 1; i < S_AVE_FIELD_COUNT; ++i) {
        const char* name = kFields[i].name;
        target.set_number(name, source.number(name, false).value_or(0));
    }
}

namespace {

bool s_ave_layout_current(dbase::Table* t) {
    return has_fields(t, {"SLP_START", "SLP_END", "SLP_HZPTS", "SLP_SPAN", "SLP_UPPER", "SLP_LOWER"});
}

void s_ave_copy(const RecordIn& source, RecordOut& target) {
    copy_s_ave_record(source, target, source.text("TYPE", false).value_or(""));
}

}  // namespace

const RefTableInfo& s_ave_table_info() {
    static const RefTableInfo info{"V7S_AVE", "V7SA", kFields, s_ave_layout_current, s_ave_copy,
                                   {&g_s_ave_context, &g_s_ave_table, &g_s_ave_index},
                                   {&g_log_s_ave_context, &g_log_s_ave_table, &g_log_s_ave_index}};
    return info;
}

std::int16_t write_s_ave_record(const char* type_name) {
    return write_type_record(g_s_ave_table, type_name, encode_s_ave_record);
}

std::int16_t read_s_ave_record(const char* type_name, std::int16_t s, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 7;
    if (!seek_type(g_s_ave_table, type_name)) return 7;
    decode_s_ave_record(TableRecord(g_s_ave_table), s, k);
    return 0;
}

std::int16_t delete_s_ave_record(const char* type_name) { return delete_type_record(g_s_ave_table, type_name); }

std::int16_t open_s_ave_table() { return open_table_for_use(s_ave_table_info(), false); }

std::int16_t close_s_ave_table() { return close_table_slot(s_ave_table_info().main); }

std::int16_t open_or_create_s_ave_table() {
    return prepare_table({.table = s_ave_table_info(), .reindex_after_test = true});
}

std::int16_t test_sen_ave_fields(std::int16_t selector) {
    return test_table_fields(s_ave_table_info(), selector, "-dbf9 1, ERROR in test_sen_ave_fields base select");
}

std::int16_t copy_s_ave_record_to_log(const char* type_name, const char* backup_name) {
    dbase::Table* source = g_s_ave_table;
    dbase::Table* target = g_log_s_ave_table;
    if (!source || source->record_count() < 1) return 1;
    dbase::Code c = source->seek(padded_type_name(type_name));
    if (c != dbase::Code::found) return static_cast<std::int16_t>(c);
    if (!target) return 1;
    target->append_start();
    target->blank();
    TableRecord from(source);
    TableRecord to(target);
    copy_s_ave_record(from, to, backup_name);
    target->append();
    return dbase::failed(target->flush()) ? 1 : 0;
}

std::int16_t open_log_s_ave_table() { return open_table_for_use(s_ave_table_info(), true); }

std::int16_t create_log_s_ave_table() {
    return prepare_table({.table = s_ave_table_info(), .log = true, .reindex_after_test = true});
}
