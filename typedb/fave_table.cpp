/*
 * Describes the V7F_AVE table, whose records hold a type name and thirty bounds, and ties it to
 * the shared table routines. Decoding, encoding and the table's description all take their fields
 * from fave_fields(), so a change of layout reaches them together. Bounds travel between the table
 * in g_typedb.tables and the tol member of g_typedb.loaded.
 */
#include "typedb/fave_table.h"

#include <array>
#include <string>
#include <utility>

#include "typedb/setup_members.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

constexpr const char* kTolNames[30] = {
    "TOL_1",  "TOL_2",  "TOL_3",  "TOL_4",  "TOL_5",  "TOL_6",  "TOL_7",  "TOL_8",
    "TOL_9",  "TOL_10", "TOL_11", "TOL_12", "TOL_13", "TOL_14", "TOL_15", "TOL_16",
    "TOL_17", "TOL_18", "TOL_19", "TOL_20", "TOL_21", "TOL_22", "TOL_23", "TOL_24",
    "TOL_25", "TOL_26", "TOL_27", "TOL_28", "TOL_29", "TOL_30",
};

// TOL_1..TOL_30 into tol[k][s][0..29]; an older layout has only the first 14.
// A bound the table lacks is none (-1), as in a type without a record.
template <int... I>
constexpr std::array<FieldDef, FAVE_FIELD_COUNT> fave_layout(std::integer_sequence<int, I...>) {
    // The pack expands once for each I, tying TOL_1 to element 0 and TOL_30 to element 29, so the
    // order of kTolNames matters. In this scale a bound of +10 dB is 2047 + 512 = 2559.
    return {text("TYPE", 12, type_name_of, "the type name").write_only(),
            num(kTolNames[I], 4, at_step_index<&TypeSetup::tol, I>)
                .as_stored()
                .missing_as(-1)
                .upgrade_as(-1)
                .typed(0, 4095)
                .in("curve code around 2047 (0 dB, 51.2 a dB), below 0 not set")...};
}

}  // namespace

std::span<const FieldDef> fave_fields() {
    // Static because the returned span only points at the array; a plain local one would be gone
    // on return.
    static constexpr auto fields = fave_layout(std::make_integer_sequence<int, 30>());
    return fields;
}

std::optional<FieldValue> decode_fave_record(LoadedType& loaded, const RecordIn& r, int s, int k) {
    return read_record(r, fave_fields(), {&loaded, s, k});
}

void encode_fave_record(LoadedType& loaded, RecordOut& w) {
    // No system or step is given, so both stay at their defaults, while decoding takes them from
    // the caller.
    write_record(w, fave_fields(), {&loaded});
}

namespace {

bool fave_layout_current(dbase::Table* t) {
    // TOL_15 is the first field that the older layout lacks, so finding it is enough to tell the
    // two apart.
    return has_fields(t, {"TOL_15"});
}

}  // namespace

const RefTableInfo& fave_table_info() {
    static const RefTableInfo info{"V7F_AVE",
                                   "V7F",
                                   fave_fields(),
                                   fave_layout_current,
                                   slot_of(g_typedb.tables.f_ave),
                                   slot_of(g_typedb.tables.log_f_ave)};
    return info;
}

std::int16_t write_fave_record(const char* type_name) {
    return write_type_record(
        g_typedb.tables.f_ave.table, type_name,
        [](RecordOut& w) { encode_fave_record(g_typedb.loaded, w); }, g_typedb.loaded.as_read);
}

std::int16_t read_fave_record(const char* type_name, std::int16_t s, int k) {
    return read_type_record(
        g_typedb.tables.f_ave.table, type_name, s, k,
        [](const RecordIn& r, int s, int k) {
            return decode_fave_record(g_typedb.loaded, r, s, k);
        },
        fave_fields());
}

std::int16_t delete_fave_record(const char* type_name) {
    return delete_type_record(g_typedb.tables.f_ave.table, type_name);
}

std::int16_t open_fave_table() {
    return open_table_for_use(fave_table_info(), false);
}

std::int16_t close_fave_table() {
    // Passes on only the main slot, so the log table's slot is not closed by this call.
    return close_table_slot(fave_table_info().main);
}

std::int16_t open_or_create_fave_table() {
    return prepare_table({.table = fave_table_info(), .reindex_after_test = true});
}
