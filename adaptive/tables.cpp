/*
 * Stores the adaptive limits of a type in two keyed tables: one setup record with the switch, unit
 * counts and flags, and one curve record for each stored average. The setup fields are described
 * once, and the record read and the partial writes both go through that description, each write
 * choosing its own subset. A load takes the setup record first, because its flags decide which
 * curves are read; a kind that lacks a curve is then turned off. Table handles are shared through
 * g_adaptive, and the LOG copies use the same descriptions with slots of their own.
 */
#include "adaptive/tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "app/boxes.h"
#include "app/read_repairs.h"
#include "changelog/backup.h"
#include "typedb/curve_text.h"
#include "typedb/setup_members.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

long non_negative(long v, const RecordPlace&) {
    return v < 0 ? 0 : v;
}
// Stricter than non_negative: a stored 2 becomes 0 here, while a kind's flag of 2 is kept as 2 and
// merely fails the tests for 1.
long switch_value(long v, const RecordPlace&) {
    return v < 0 || v > 1 ? 0 : v;
}
constexpr long kOffOn[] = {0, 1};
constexpr const char* kNegative = "negative: 0";
constexpr const char* kCountFault = "a count its 8 digits cannot hold";

// Every count the 8 digits hold and every flag is read; a flag other than 1
// is off.
template <int K>
constexpr std::array<FieldDef, 4> kind_fields(const char* nx, const char* nr, const char* cx,
                                              const char* cr) {
    // K is the kind's index in memory and the names are its columns in the table; they are passed
    // separately because the digit in a name is not always K.
    return {num(nx, 8, at_system_index<&TypeSetup::ai_count_x, K>)
                .rule(non_negative, kNegative)
                .within(0, AI_COUNT_MAX)
                .because(kCountFault)
                .in("units in the reference average"),
            num(nr, 8, at_system_index<&TypeSetup::ai_count_r, K>)
                .rule(non_negative, kNegative)
                .within(0, AI_COUNT_MAX)
                .because(kCountFault)
                .in("units in the running average"),
            num(cx, 1, at_system_index<&TypeSetup::ai_kind_available, K>)
                .rule(non_negative, kNegative)
                .within(0, LONG_MAX)
                .in("1: the reference average is kept; any other value: none"),
            num(cr, 1, at_system_index<&TypeSetup::ai_limits_on, K>)
                .rule(non_negative, kNegative)
                .within(0, LONG_MAX)
                .in("1: the limits follow the running average; any other value: off")};
}

constexpr auto k0 = kind_fields<0>("AI_NX0", "AI_NR0", "AI_C0X", "AI_C0R");
constexpr auto k1 = kind_fields<1>("AI_NX1", "AI_NR1", "AI_C1X", "AI_C1R");
constexpr auto k2 = kind_fields<2>("AI_NX2", "AI_NR2", "AI_C2X", "AI_C2R");
constexpr auto k3 = kind_fields<3>("AI_NX3", "AI_NR3", "AI_C3X", "AI_C3R");
constexpr auto k4 = kind_fields<4>("AI_NX4", "AI_NR4", "AI_C4X", "AI_C4R");
constexpr auto k5 = kind_fields<5>("AI_NX5", "AI_NR5", "AI_C5X", "AI_C5R");
constexpr auto k6 = kind_fields<6>("AI_NX6", "AI_NR6", "AI_C6X", "AI_C6R");
// From here index and digit part: kind 7 is stored under digit 8 and kind 8 under digit 9, with no
// digit 7. Code that builds a field name from a kind must therefore go through ai_kind_digit.
constexpr auto k7 = kind_fields<7>("AI_NX8", "AI_NR8", "AI_C8X", "AI_C8R");
constexpr auto k8 = kind_fields<8>("AI_NX9", "AI_NR9", "AI_C9X", "AI_C9R");

// The R-23 fields came last; an older layout lacks them.
constexpr FieldDef r23(const FieldDef& f) {
    return f.may_lack().upgrade_as(0);
}

// TYPE and AI_ON, then four fields for each of the nine kinds: 2 + 9 * 4 = 38. TYPE has no member
// behind it, so writers set it by hand.
constexpr FieldDef kSetupFields[38] = {
    text("TYPE", 12, nullptr, "the type name"),
    num("AI_ON", 1, at_system<&TypeSetup::AI_ON>).rule(switch_value, "outside: 0").one_of(kOffOn),
    k0[0],
    k0[1],
    k0[2],
    k0[3],
    k1[0],
    k1[1],
    k1[2],
    k1[3],
    k2[0],
    k2[1],
    k2[2],
    k2[3],
    k3[0],
    k3[1],
    k3[2],
    k3[3],
    k4[0],
    k4[1],
    k4[2],
    k4[3],
    k5[0],
    k5[1],
    k5[2],
    k5[3],
    k6[0],
    k6[1],
    k6[2],
    k6[3],
    k7[0],
    k7[1],
    k7[2],
    k7[3],
    r23(k8[0]),
    r23(k8[1]),
    r23(k8[2]),
    r23(k8[3]),
};

// The four fields of digit 9 stand for the whole layout: a table without them is an older one.
bool setup_layout_current(dbase::Table* t) {
    return has_fields(t, {"AI_ON", "AI_NX9", "AI_NR9", "AI_C9X", "AI_C9R"});
}

// Finds the 500-point block of a curve code in the buffers of system s. Codes 0 to 8 lie in the
// reference averages and 10 to 18 in the running ones: code 12 is kind 2, at offset 2 * 500 = 1000
// of the running buffer. Code 9, a system out of range and a buffer that is not there give
// nullptr, so callers test the result.
std::int16_t* curve_block(const LoadedType& loaded, int s, int code) {
    if (s < 0 || s >= SYSTEM_COUNT) return nullptr;
    if (code >= 0 && code < AI_KINDS)
        return loaded.curves.ai_ave_U_data[s] ? loaded.curves.ai_ave_U_data[s] + code * AI_POINTS
                                              : nullptr;
    if (code >= 10 && code < 10 + AI_KINDS)
        return loaded.curves.ai_ave_R_data[s]
                   ? loaded.curves.ai_ave_R_data[s] + (code - 10) * AI_POINTS
                   : nullptr;
    return nullptr;
}

// One curve record written from system s; false when it did not reach the
// table.
bool write_curve(const LoadedType& loaded, dbase::Table* t, const char* type_name, int code,
                 int s) {
    const std::int16_t* block = curve_block(loaded, s, code);
    const char* tag = ai_curve_code_tag(code);
    // Tested before the key is built, so that curve_key is not handed a null tag.
    if (!t || !block || !tag) return false;
    const std::string key = curve_key(tag, type_name);
    return write_keyed_record(
        t, key,
        [&](RecordOut& record) {
            // TYPE carries the whole key here, tag included, because one type has several curve
            // records and the bare name would not tell them apart.
            record.set_text("TYPE", key);
            write_curve_points(record, block, curve_points_of(loaded.setup, s));
        },
        loaded.as_read);
}

// The fields of the setup record that `wanted` names, from system s.
std::int16_t write_setup_fields(LoadedType& loaded, const char* type_name, int s,
                                const std::function<bool(std::string_view)>& wanted) {
    return write_type_record(
        g_adaptive.ai_setup_table, type_name,
        [&](RecordOut& record) {
            record.set_text("TYPE", padded_type_name(type_name));
            for (const FieldDef& f : kSetupFields) {
                // Passes over TYPE, the text field without a member, which was set above. Numeric
                // fields that are not wanted are left alone, which lets the writers below store
                // separate parts of one record.
                if (f.type == 'N' && wanted(f.name))
                    write_record(record, std::span(&f, 1), {&loaded, s, 0});
            }
        },
        loaded.as_read);
}

// Matches the letter before the digit: "AI_NX3" is a count for 'X', "AI_NR3" one for 'R'.
bool is_count(std::string_view name, char which) {
    return name.size() == 6 && name.substr(0, 5) == std::string{"AI_N"} + which;
}
// In flag names the digit comes before the letter, as in "AI_C3R", so the letter is at index 5.
// The size test comes first and keeps that index in range for short names such as "AI_ON".
bool is_flag(std::string_view name, char which) {
    return name.size() == 6 && name.substr(0, 4) == "AI_C" && name[5] == which;
}

}  // namespace

// Built at the first call and kept. It holds the addresses of the slots in g_adaptive, not their
// contents, so it stays good when tables are opened, closed or reset.
const RefTableInfo& ai_setup_table_info() {
    static const RefTableInfo info{
        "AI_SETUP",
        "AIS",
        kSetupFields,
        setup_layout_current,
        {&g_adaptive.ai_setup_context, &g_adaptive.ai_setup_table, &g_adaptive.ai_setup_index},
        {&g_adaptive.log_ai_setup_context, &g_adaptive.log_ai_setup_table,
         &g_adaptive.log_ai_setup_index}};
    return info;
}

const RefTableInfo& ai_curve_table_info() {
    static const RefTableInfo info{
        "AI_CURVE",
        "AIC",
        point_curve_fields(),
        has_ten_data_fields,
        {&g_adaptive.ai_curve_context, &g_adaptive.ai_curve_table, &g_adaptive.ai_curve_index},
        {&g_adaptive.log_ai_curve_context, &g_adaptive.log_ai_curve_table,
         &g_adaptive.log_ai_curve_index}};
    return info;
}

std::span<const FieldDef> ai_setup_fields() {
    return kSetupFields;
}

const char* ai_curve_code_tag(int code) {
    // The tag list alternates reference and running average for each kind: code 3 takes entry 6,
    // code 13 takes entry 7.
    if (code >= 0 && code < AI_KINDS) return ai_curve_tags()[2 * code];
    if (code >= 10 && code < 10 + AI_KINDS) return ai_curve_tags()[2 * (code - 10) + 1];
    return nullptr;
}

std::int16_t check_ai_setup_table() {
    return prepare_table({.table = ai_setup_table_info(),
                          .question = "Do you want to create AI_SETUP data files in subdir: %s",
                          .stale_rule = true});
}

std::int16_t check_ai_curve_table() {
    return prepare_table({.table = ai_curve_table_info(), .stale_rule = true});
}

std::int16_t open_ai_setup_table_for_use() {
    return open_table_for_use(ai_setup_table_info(), false);
}
std::int16_t open_ai_curve_table_for_use() {
    return open_table_for_use(ai_curve_table_info(), false);
}

// Closes the main tables only; the LOG copies have close calls of their own.
void close_ai_tables() {
    close_table_slot(ai_setup_table_info().main);
    close_table_slot(ai_curve_table_info().main);
}

namespace {

// Sets the switch, counts and flags of one system to 0 and leaves the curve buffers as they are.
// The signature is the one read_record takes, so the same function serves a missing type and a
// record being read.
void clear_ai_members(const RecordPlace& p) {
    TypeSetup& t = p.loaded->setup;
    t.AI_ON[p.s] = 0;
    for (int k = 0; k < AI_KINDS; ++k) {
        t.ai_count_x[p.s][k] = t.ai_count_r[p.s][k] = 0;
        t.ai_kind_available[p.s][k] = t.ai_limits_on[p.s][k] = 0;
    }
}

}  // namespace

std::int16_t read_ai_setup_record(LoadedType& loaded, const char* type_name, int s) {
    // Returns the code of a missing type, but clears nothing: there are no members for such a
    // system.
    if (s < 0 || s >= SYSTEM_COUNT) return 7;
    dbase::Table* t = g_adaptive.ai_setup_table;
    const RecordPlace place{&loaded, s, 0};
    if (!seek_type(t, type_name)) {
        clear_ai_members(place);
        return 7;
    }
    // The setup read judged the record and named its repairs; a refused
    // number is said here only to a reader called on its own.
    if (auto refused = read_record(TableRecord(t), kSetupFields, place, clear_ai_members)) {
        report_refused_record(t, type_name, *refused);
        return 1;
    }
    return 0;
}

namespace {

// A kind whose averages are not stored is off for the type, said once for
// as long as the table lacks the record.
void name_kind_without_curves(const char* type_name, int k, const char* tag) {
    static constexpr const char* kKinds[AI_KINDS] = {"ChA",   "ChB", "ChC", "ChD", "Current",
                                                     "Phase", "Thd", "Bl",  "R-23"};
    const std::string subject = repair_line(g_adaptive.ai_curve_table, type_name, tag);
    changelog::note_repairs(home_folder(), std::vector<changelog::RepairLine>{
                                               {subject + " is missing: the adaptive limits of " +
                                                    kKinds[k] + " are off",
                                                subject, true}});
}

}  // namespace

// Needs the flags that read_ai_setup_record fills, so it must run after it for the same system.
std::int16_t read_ai_curves(LoadedType& loaded, const char* type_name, int s) {
    if (s < 0 || s >= SYSTEM_COUNT) return 1;
    std::int16_t missing = 0;
    for (int k = 0; k < AI_KINDS; ++k) {
        std::int32_t& available = loaded.setup.ai_kind_available[s][k];
        std::int32_t& on = loaded.setup.ai_limits_on[s][k];
        // A kind that is neither available nor on is not looked up, and its buffers keep what they
        // held.
        if (available != 1 && on != 1) continue;
        // Every kind reads its own records: one that lacks them moves no
        // other kind's limits.
        const int lacking = read_ai_curve(loaded, type_name, s, k) != 0        ? k
                            : read_ai_curve(loaded, type_name, s, k + 10) != 0 ? k + 10
                                                                               : -1;
        // The reference average is tried first, and the running one only when that was found. With
        // both missing, kind 2 therefore reports code 2; with only the running one missing, code
        // 12.
        if (lacking < 0) continue;
        // One missing average turns off both flags, since the limits move by the difference
        // between the two. The references reach into loaded.setup, so this changes the type in
        // memory; the stored flags are not written here.
        available = on = 0;
        name_kind_without_curves(type_name, k, ai_curve_code_tag(lacking));
        missing = 1;
    }
    return missing;
}

std::int16_t read_ai_curve(LoadedType& loaded, const char* type_name, int s, int code) {
    std::int16_t* block = curve_block(loaded, s, code);
    dbase::Table* t = g_adaptive.ai_curve_table;
    // A non-null block means the code is in range and has a tag, so the order of this test keeps a
    // null tag away from curve_key.
    if (!block || !seek_key(t, curve_key(ai_curve_code_tag(code), type_name))) return 1;
    read_curve_points(TableRecord(t), block, curve_points_of(loaded.setup, s),
                      mending_load(&loaded));
    return 0;
}

// Leaves out the limits-on flags (AI_CnR), which write_ai_run_flags stores. Both always write from
// system 0.
std::int16_t write_ai_setup_record(LoadedType& loaded, const char* type_name) {
    return write_setup_fields(loaded, type_name, 0, [](std::string_view name) {
        return name == "AI_ON" || is_count(name, 'X') || is_count(name, 'R') || is_flag(name, 'X');
    });
}

std::int16_t write_ai_run_flags(LoadedType& loaded, const char* type_name) {
    return write_setup_fields(loaded, type_name, 0, [](std::string_view name) {
        return name == "AI_ON" || is_flag(name, 'R');
    });
}

std::int16_t write_ai_setup_and_run_flags(LoadedType& loaded, const char* type_name) {
    return write_setup_fields(loaded, type_name, 0, [](std::string_view name) {
        return name == "AI_ON" || is_count(name, 'X') || is_count(name, 'R') ||
               is_flag(name, 'X') || is_flag(name, 'R');
    });
}

// Stores the running counts alone, and from any system, so the switch, flags and reference counts
// in the record stay as they were.
std::int16_t write_ai_run_counts(LoadedType& loaded, const char* type_name, int s) {
    if (s < 0 || s >= SYSTEM_COUNT) return 1;
    return write_setup_fields(loaded, type_name, s,
                              [](std::string_view name) { return is_count(name, 'R'); });
}

namespace {

std::int16_t write_kinds(const LoadedType& loaded, const char* type_name, int s,
                         const std::int32_t* on, bool reference) {
    dbase::Table* t = g_adaptive.ai_curve_table;
    if (!t) return 1;
    bool ok = true;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (on[k] != 1) continue;
        // The write stands before "&& ok" so that it is made even after an earlier failure; the
        // other way round, one failed kind would keep the later ones from being stored.
        if (reference) ok = write_curve(loaded, t, type_name, k, s) && ok;
        ok = write_curve(loaded, t, type_name, k + 10, s) && ok;
    }
    // The flush also comes first, so records that were written are flushed although another one
    // failed.
    return dbase::failed(t->flush()) || !ok ? 1 : 0;
}

}  // namespace

bool ai_kind_written(const LoadedType& loaded, int kind) {
    return kind >= 0 && kind < AI_KINDS && loaded.setup.ai_kind_available[0][kind] == 1;
}

std::int16_t write_ai_curves(const LoadedType& loaded, const char* type_name) {
    std::int32_t written[AI_KINDS];
    // Turned into 0 and 1 because write_kinds picks kinds by an array of the same form as
    // ai_limits_on.
    for (int k = 0; k < AI_KINDS; ++k) written[k] = ai_kind_written(loaded, k) ? 1 : 0;
    return write_kinds(loaded, type_name, 0, written, true);
}

std::int16_t write_ai_run_curves(const LoadedType& loaded, const char* type_name, int s) {
    if (s < 0 || s >= SYSTEM_COUNT) return 1;
    // Here the kinds are chosen by their limits-on flags, not by the available flags, and the
    // reference averages are not written.
    return write_kinds(loaded, type_name, s, loaded.setup.ai_limits_on[s], false);
}

bool ai_run_data_stored(const LoadedType& loaded, const char* type_name, int s) {
    if (s < 0 || s >= SYSTEM_COUNT) return false;
    // A record that cannot be read is not held: what the engine says of it
    // is no news here.
    dbase::HeldReports quiet;
    // Run on the spot as a lambda so that each early return still passes through quiet.take()
    // below.
    auto held = [&] {
        dbase::Table* setup = g_adaptive.ai_setup_table;
        if (!seek_type(setup, type_name)) return false;
        const TableRecord counts(setup);
        for (int k = 0; k < AI_KINDS; ++k) {
            const std::string name = "AI_NR" + std::to_string(ai_kind_digit(k));
            // Counts are compared for all nine kinds, even those that are off. A number that
            // cannot be had counts as 0 and so agrees only with a count of 0 in memory.
            if (counts.number(name, false).value_or(0) != loaded.setup.ai_count_r[s][k])
                return false;
        }
        dbase::Table* curves = g_adaptive.ai_curve_table;
        const int points = curve_points_of(loaded.setup, s);
        // At least one element, so the vector has storage even when the type has no points.
        std::vector<std::int16_t> stored(static_cast<std::size_t>(std::max(points, 1)));
        for (int k = 0; k < AI_KINDS; ++k) {
            if (loaded.setup.ai_limits_on[s][k] != 1) continue;
            const std::int16_t* block = curve_block(loaded, s, k + 10);
            if (!block || !seek_key(curves, curve_key(ai_curve_code_tag(k + 10), type_name)))
                return false;
            // Read into a buffer of its own, so the comparison leaves the averages in memory
            // untouched.
            read_curve_points(TableRecord(curves), stored.data(), points, nullptr);
            if (!std::equal(block, block + points, stored.begin())) return false;
        }
        return true;
    }();
    (void)quiet.take();
    return held;
}

std::int16_t delete_ai_curve(const char* type_name, int code) {
    const char* tag = ai_curve_code_tag(code);
    if (!tag) return static_cast<std::int16_t>(dbase::Code::eof);
    return delete_keyed_record(g_adaptive.ai_curve_table, curve_key(tag, type_name));
}

namespace {

// Marks the type's curve records of the chosen kinds deleted, then packs
// once: a pack rewrites the whole table.
bool delete_curves(const char* type_name, const bool* kinds) {
    dbase::Table* t = g_adaptive.ai_curve_table;
    if (!t) return false;
    bool ok = true;
    for (int k = 0; k < AI_KINDS; ++k) {
        if (!kinds[k]) continue;
        // Each kind has two records: kind 3 owns codes 3 and 13. A record that is not found is no
        // failure, as a kind may never have been stored.
        for (int code : {k, k + 10}) {
            if (seek_key(t, curve_key(ai_curve_code_tag(code), type_name)))
                ok = !dbase::failed(t->delete_record()) && ok;
        }
    }
    // The pack drops the marked records and renumbers the rest, so the index is rebuilt after it.
    // Each step runs even when an earlier one failed, and the failure is kept in ok.
    ok = !dbase::failed(t->pack()) && ok;
    ok = !dbase::failed(t->reindex()) && ok;
    return !dbase::failed(t->flush()) && ok;
}

}  // namespace

std::int16_t delete_ai_type(const char* type_name) {
    dbase::Table* setup = g_adaptive.ai_setup_table;
    // Also places the table on the type's record, which is the one delete_record then marks.
    // Without that record the function ends here and the type's curves stay.
    if (!seek_type(setup, type_name)) return 1;
    setup->delete_record();
    setup->pack();
    setup->reindex();
    const bool all[AI_KINDS] = {true, true, true, true, true, true, true, true, true};
    delete_curves(type_name, all);
    return 0;
}

std::int16_t store_ai_reset_kinds(const char* type_name, const bool reset[]) {
    bool any = false;
    for (int k = 0; k < AI_KINDS; ++k) any = any || reset[k];
    // Nothing chosen means no work; going on would pack and reindex the curve table for no change.
    if (!any) return 0;
    dbase::Table* setup = g_adaptive.ai_setup_table;
    bool ok = setup != nullptr;
    // A type without a setup record is not a failure: its curves are still deleted below.
    if (seek_type(setup, type_name)) {
        TableRecord record(setup);
        for (int k = 0; k < AI_KINDS; ++k) {
            const std::string name = "AI_C" + std::to_string(ai_kind_digit(k)) + "R";
            // An older layout may lack the field of kind 8, "AI_C9R", hence the test before the
            // write.
            if (reset[k] && record.has(name)) record.set_number(name, 0);
        }
        ok = !dbase::failed(setup->flush()) && ok;
    }
    // Called before ok is looked at, so the curves go even if the flush failed. A flag left at 1
    // without its curves would be turned off by the next read_ai_curves and named as a repair.
    ok = delete_curves(type_name, reset) && ok;
    return ok ? 0 : 1;
}

std::int16_t open_log_ai_setup_table() {
    return prepare_table({.table = ai_setup_table_info(), .log = true, .reindex_after_test = true});
}
std::int16_t open_log_ai_curve_table() {
    return prepare_table({.table = ai_curve_table_info(), .log = true, .reindex_after_test = true});
}
std::int16_t open_existing_log_ai_setup_table() {
    return open_table_for_use(ai_setup_table_info(), true);
}
std::int16_t open_existing_log_ai_curve_table() {
    return open_table_for_use(ai_curve_table_info(), true);
}
std::int16_t close_log_ai_setup_table() {
    return close_table_slot(ai_setup_table_info().log);
}
std::int16_t close_log_ai_curve_table() {
    return close_table_slot(ai_curve_table_info().log);
}

std::int16_t copy_ai_setup_to_log(const char* type_name, const char* backup_name) {
    dbase::Table* setup = g_adaptive.ai_setup_table;
    if (!seek_type(setup, type_name)) return 1;
    // The tag list is empty because the setup record is keyed by the type name alone.
    return changelog::copy_type_records(setup, g_adaptive.log_ai_setup_table, {}, type_name,
                                        backup_name, false)
               ? 0
               : 1;
}

// Passes the full tag list, as each average is a record under its own tagged key.
void copy_ai_curves_to_log(const char* type_name, const char* backup_name) {
    changelog::copy_type_records(g_adaptive.ai_curve_table, g_adaptive.log_ai_curve_table,
                                 ai_curve_tags(), type_name, backup_name, false);
}
