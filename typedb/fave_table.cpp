#include "typedb/fave_table.h"

#include <array>
#include <string>

#include "typedb/globals.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"

namespace {

const std::array<FieldDef, FAVE_FIELD_COUNT> kFields = [] {
    static const std::array<std::string, 30> names = [] {
        std::array<std::string, 30> n;
        for (int i = 0; i < 30; ++i) n[i] = "TOL_" + std::to_string(i + 1);
        return n;
    }();
    std::array<FieldDef, FAVE_FIELD_COUNT> f{};
    f[0] = {"TYPE", 'C', 12, 0};
    for (int i = 0; i < 30; ++i) f[i + 1] = {names[i].c_str(), 'N', 4, 0};
    return f;
}();

}  // namespace

std::span<const FieldDef> fave_fields() { return kFields; }

void decode_fave_record(const RecordIn& r, int s, int k) {
    for (int i = 0; i < 30; ++i) {
        if (auto v = r.number(kFields[i + 1].name)) g_setup.tol[k][s][i] = static_cast<std::int16_t>(*v);
    }
}

void encode_fave_record(RecordOut& w) {
    w.set_text("TYPE", g_type_name[0]);
    for (int i = 0; i < 30; ++i) w.set_number(kFields[i + 1].name, g_setup.tol[0][0][i]);
}

void copy_fave_record(const RecordIn& source, RecordOut& target, std::string_view type_name) {
    target.set_text("TYPE", type_name);
    for (int i = 0; i < 30; ++i) {
        const char* name = kFields[i + 1].name;
        target.set_number(name, source.number(name, false).value_or(-1));
    }
}

namespace {

bool fave_layout_current(dbase::Table* t) { return has_fields(t, {"TOL_15"}); }

void fave_copy(const RecordIn& source, RecordOut& target) {
    copy_fave_record(source, target, source.text("TYPE", false).value_or(""));
}

}  // namespace

const RefTableInfo& fave_table_info() {
    static const RefTableInfo info{"V7F_AVE", "V7F", kFields, fave_layout_current, fave_copy,
                                   {&g_f_ave_context, &g_f_ave_table, &g_f_ave_index},
                                   {&g_log_f_ave_context, &g_log_f_ave_table, &g_log_f_ave_index}};
    return info;
}

std::int16_t write_fave_record(const char* type_name) {
    return write_type_record(g_f_ave_table, type_name, encode_fave_record);
}

std::int16_t read_fave_record(const char* type_name, std::int16_t s, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 7;
    if (!seek_type(g_f_ave_table, type_name)) return 7;
    decode_fave_record(TableRecord(g_f_ave_table), s, k);
    return 0;
}

std::int16_t delete_fave_record(const char* type_name) {
    return delete_type_record(g_f_ave_table, type_name);
}

std::int16_t open_fave_table() { return open_table_for_use(fave_table_info(), false); }

std::int16_t close_fave_table() { return close_table_slot(fave_table_info().main); }

std::int16_t open_or_create_fave_table() {
    return prepare_table({.table = fave_table_info(), .reindex_after_test = true});
}

std::int16_t test_fave_fields(int selector) {
    return test_table_fields(fave_table_info(), selector, "-dbf9 1, ERROR in test_fave_fields base select");
}
