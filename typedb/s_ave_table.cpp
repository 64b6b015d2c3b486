/*
 * Maps one database table of the type store onto the members of the loaded type setup. A constant
 * list of field descriptions names each column, its width, its scale and the accessor that finds
 * its member; reading, writing and the table's own description share that list. The record
 * functions take the main table from the global state and hand a decode or encode step to common
 * helpers, which work by type name. The slot has to hold an open table before records are read,
 * written or deleted, so the open or create functions come first.
 */
#include "typedb/s_ave_table.h"

#include <climits>
#include <string>
#include <utility>

#include "typedb/setup_members.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

using TS = TypeSetup;

// The stored number is kept, so a stored 2 stays 2 and merely counts as not selected; code that
// tests these members has to compare with 1, not with nonzero.
constexpr const char* kSelected = "1 selected; any other value not";
constexpr const char* kActive = "1 active; any other value not";
// Goes with the fields declared with times(100): a limit of 85.5 units is held as 85.5 and stored
// as 8550.
constexpr const char* kLimit = "0.01 of the channel's display unit";

// The frequencies the station's tests take (the place's station is the
// setup record's SetupReadContext, none: below 192 kHz), in 0.01 Hz.
std::pair<long, long> tested_band(const RecordPlace& p) {
    // The default context, built once, stands in for a place without a station. Both decode and
    // encode below build such a place, since neither passes a fourth member.
    static const SetupReadContext below_192k;
    // The cast is unchecked. Whoever fills the station of a RecordPlace has to point it at a
    // SetupReadContext, because this function reads it as one.
    const auto* cx = p.station ? static_cast<const SetupReadContext*>(p.station) : &below_192k;
    // The limit is known in Hz while the field counts 0.01 Hz, hence the factor: 30000 Hz gives
    // 3000000, the figure named in kTestedBand, and 50000 Hz gives 5000000, the upper bound of
    // text_kept. The lower end stays open here because text_kept already sets it at 2000, which is
    // 20 Hz.
    return {LONG_MIN, 100 * highest_test_frequency(*cx)};
}
// The wording of the bound that tested_band computes. The number is spelled out by hand, so a
// change to the band has to be made in both places.
constexpr const char* kTestedBand = "at most 3000000 below 192 kHz";

// A field the table lacks (an older layout lacks the six slope fields) reads
// as a type without a record does: 0, the slope test's span 100..1000 Hz.
// clang-format off
constexpr FieldDef kFields[S_AVE_FIELD_COUNT] = {
    text("TYPE", 12, type_name_of, "the type name").write_only(),
    num("SEN_1", 1, at_step_index<&TS::sen_select, 0>).as_stored(kSelected).upgrade_as(0),
    num("SEN_2", 1, at_step_index<&TS::sen_select, 1>).as_stored(kSelected).upgrade_as(0),
    num("SEN_3", 1, at_step_index<&TS::sen_select, 2>).as_stored(kSelected).upgrade_as(0),
    num("SEN_4", 1, at_step_index<&TS::sen_select, 3>).as_stored(kSelected).upgrade_as(0),
    num("SEN_5", 1, at_step_index<&TS::sen_select, 4>).as_stored(kSelected).upgrade_as(0),
    num("AVE_1A", 1, at_step_index<&TS::ave_include, 0>).as_stored(kSelected).upgrade_as(0),
    num("AVE_2A", 1, at_step_index<&TS::ave_include, 1>).as_stored(kSelected).upgrade_as(0),
    num("AVE_3A", 1, at_step_index<&TS::ave_include, 2>).as_stored(kSelected).upgrade_as(0),
    num("AVE_4A", 1, at_step_index<&TS::ave_include, 3>).as_stored(kSelected).upgrade_as(0),
    num("AVE_5A", 1, at_step_index<&TS::ave_include, 4>).as_stored(kSelected).upgrade_as(0),
    num("AVE_1B", 1, at_step_index<&TS::ave_include, 5>).as_stored(kSelected).upgrade_as(0),
    num("AVE_2B", 1, at_step_index<&TS::ave_include, 6>).as_stored(kSelected).upgrade_as(0),
    num("AVE_3B", 1, at_step_index<&TS::ave_include, 7>).as_stored(kSelected).upgrade_as(0),
    num("AVE_4B", 1, at_step_index<&TS::ave_include, 8>).as_stored(kSelected).upgrade_as(0),
    num("AVE_5B", 1, at_step_index<&TS::ave_include, 9>).as_stored(kSelected).upgrade_as(0),
    num("FREQ_1", 7, at_step_index<&TS::sen_freq, 0>).times(100).as_stored().text_kept(2000, 5000000, 0).text_within(tested_band, kTestedBand).at_its_line().upgrade_as(0).in("0.01 Hz (one outside the sweep is tested at the sweep's nearer point)"),
    num("FREQ_2", 7, at_step_index<&TS::sen_freq, 1>).times(100).as_stored().text_kept(2000, 5000000, 0).text_within(tested_band, kTestedBand).at_its_line().upgrade_as(0).in("0.01 Hz (one outside the sweep is tested at the sweep's nearer point)"),
    num("FREQ_3", 7, at_step_index<&TS::sen_freq, 2>).times(100).as_stored().text_kept(2000, 5000000, 0).text_within(tested_band, kTestedBand).at_its_line().upgrade_as(0).in("0.01 Hz (one outside the sweep is tested at the sweep's nearer point)"),
    num("FREQ_4", 7, at_step_index<&TS::sen_freq, 3>).times(100).as_stored().text_kept(2000, 5000000, 0).text_within(tested_band, kTestedBand).at_its_line().upgrade_as(0).in("0.01 Hz (one outside the sweep is tested at the sweep's nearer point)"),
    num("FREQ_5", 7, at_step_index<&TS::sen_freq, 4>).times(100).as_stored().text_kept(2000, 5000000, 0).text_within(tested_band, kTestedBand).at_its_line().upgrade_as(0).in("0.01 Hz (one outside the sweep is tested at the sweep's nearer point)"),
    num("UPPER_1", 7, at_step_index<&TS::sen_upper, 0>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("UPPER_2", 7, at_step_index<&TS::sen_upper, 1>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("UPPER_3", 7, at_step_index<&TS::sen_upper, 2>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("UPPER_4", 7, at_step_index<&TS::sen_upper, 3>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("UPPER_5", 7, at_step_index<&TS::sen_upper, 4>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOWER_1", 7, at_step_index<&TS::sen_lower, 0>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOWER_2", 7, at_step_index<&TS::sen_lower, 1>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOWER_3", 7, at_step_index<&TS::sen_lower, 2>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOWER_4", 7, at_step_index<&TS::sen_lower, 3>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOWER_5", 7, at_step_index<&TS::sen_lower, 4>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("UP_AVE_1", 7, at_step_index<&TS::sen_upper, 5>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("UP_AVE_2", 7, at_step_index<&TS::sen_upper, 6>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOW_AVE_1", 7, at_step_index<&TS::sen_lower, 5>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("LOW_AVE_2", 7, at_step_index<&TS::sen_lower, 6>).times(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in(kLimit),
    num("SEN_OK_1", 1, at_step_index<&TS::sen_ok, 0>).as_stored(kActive).upgrade_as(0),
    num("SEN_OK_2", 1, at_step_index<&TS::sen_ok, 1>).as_stored(kActive).upgrade_as(0),
    num("SEN_OK_3", 1, at_step_index<&TS::sen_ok, 2>).as_stored(kActive).upgrade_as(0),
    num("SEN_OK_4", 1, at_step_index<&TS::sen_ok, 3>).as_stored(kActive).upgrade_as(0),
    num("SEN_OK_5", 1, at_step_index<&TS::sen_ok, 4>).as_stored(kActive).upgrade_as(0),
    num("AVE_OK_1", 1, at_step_index<&TS::sen_ok, 5>).as_stored(kActive).upgrade_as(0),
    num("AVE_OK_2", 1, at_step_index<&TS::sen_ok, 6>).as_stored(kActive).upgrade_as(0),
    num("SLP_START", 5, at_step<&TS::SLP_START>).as_stored().text_kept(5, 50000, 100).missing_as(100).upgrade_as(0).in("Hz"),
    num("SLP_END", 5, at_step<&TS::SLP_END>).as_stored().text_kept(5, 50000, 1000).missing_as(1000).upgrade_as(0).in("Hz"),
    num("SLP_HZPTS", 1, at_step<&TS::SLP_HZPTS>).as_stored().upgrade_as(0).in("0 dB/kHz, 1 dB/point, 2 dB/octave; any other value measures no slope"),
    num("SLP_SPAN", 1, at_step<&TS::SLP_SPAN>).as_stored().upgrade_as(0).in("1 span; any other value units"),
    num("SLP_UPPER", 8, at_step<&TS::SLP_UPPER>).times(1000).as_stored().upgrade_as(0).text_kept(-100000, 100000, 0).in("0.001 of the slope unit"),
    num("SLP_LOWER", 8, at_step<&TS::SLP_LOWER>).times(1000).as_stored().upgrade_as(0).text_kept(-100000, 100000, 0).in("0.001 of the slope unit"),
};
// clang-format on

}  // namespace

// The span views a constant array with static storage, so callers may keep it for the whole run.
std::span<const FieldDef> s_ave_fields() {
    return kFields;
}

// An empty result means the record was taken; a value is the field that was refused. The accessors
// index the setup arrays by k, then s, without a range check, so the caller has to pass a valid
// step and system.
std::optional<FieldValue> decode_s_ave_record(LoadedType& loaded, const RecordIn& r, int s, int k) {
    return read_record(r, kFields, {&loaded, s, k});
}

// The place given here names no system and no step. Values held for a later chain step or another
// system are therefore not reached by this call.
void encode_s_ave_record(LoadedType& loaded, RecordOut& w) {
    write_record(w, kFields, {&loaded});
}

namespace {

// The six slope columns tell the current layout from an older one. A column added to kFields later
// has to be named here as well, otherwise a table without it would still count as current.
bool s_ave_layout_current(dbase::Table* t) {
    return has_fields(t,
                      {"SLP_START", "SLP_END", "SLP_HZPTS", "SLP_SPAN", "SLP_UPPER", "SLP_LOWER"});
}

}  // namespace

// The description is built on the first call and then shared. The main slot and the log slot stand
// side by side in it with one field list and one layout check, so a change to kFields applies to
// both tables.
const RefTableInfo& s_ave_table_info() {
    static const RefTableInfo info{"V7S_AVE",
                                   "V7SA",
                                   kFields,
                                   s_ave_layout_current,
                                   slot_of(g_typedb.tables.s_ave),
                                   slot_of(g_typedb.tables.log_s_ave)};
    return info;
}

// The encoder fills TYPE from the name held in the loaded type, while type_name goes to the helper
// separately. The values come from g_typedb.loaded, so that setup must be complete before the
// call.
std::int16_t write_s_ave_record(const char* type_name) {
    return write_type_record(
        g_typedb.tables.s_ave.table, type_name,
        [](RecordOut& w) { encode_s_ave_record(g_typedb.loaded, w); }, g_typedb.loaded.as_read);
}

// The helper hands the record, system and step back to the lambda, whose own s and k hide the
// outer ones. The values land in g_typedb.loaded, replacing what that step held.
std::int16_t read_s_ave_record(const char* type_name, std::int16_t s, int k) {
    return read_type_record(
        g_typedb.tables.s_ave.table, type_name, s, k,
        [](const RecordIn& r, int s, int k) {
            return decode_s_ave_record(g_typedb.loaded, r, s, k);
        },
        kFields);
}

// Works on the main table; neither the log table nor the loaded setup is passed on.
std::int16_t delete_s_ave_record(const char* type_name) {
    return delete_type_record(g_typedb.tables.s_ave.table, type_name);
}

std::int16_t open_s_ave_table() {
    return open_table_for_use(s_ave_table_info(), false);
}

// Closes the main slot. A log table opened through open_log_s_ave_table has a slot of its own,
// which this call does not name.
std::int16_t close_s_ave_table() {
    return close_table_slot(s_ave_table_info().main);
}

// Leaves .log unset, so the main table is the one prepared; create_log_s_ave_table differs by
// setting it.
std::int16_t open_or_create_s_ave_table() {
    return prepare_table({.table = s_ave_table_info(), .reindex_after_test = true});
}

// The second argument picks the log table; open_s_ave_table passes false for the main one.
std::int16_t open_log_s_ave_table() {
    return open_table_for_use(s_ave_table_info(), true);
}

std::int16_t create_log_s_ave_table() {
    return prepare_table({.table = s_ave_table_info(), .log = true, .reindex_after_test = true});
}
