/*
 * Reads the stored records of one type into a new scratch LoadedType and gathers what the field
 * rules and the curve check object to. The setup record goes first, because the number of curve
 * points to check comes from what it put into the scratch. The tables with one record per type
 * follow, then the three curve tables. Repaired numbers are noted and let the walk go on; a
 * refusal ends it unless the caller asked for every finding.
 */
#include "typedb/type_check.h"

#include <optional>
#include <span>

#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

const TypeFinding* TypeCheck::refusal() const {
    for (const TypeFinding& f : findings)
        if (f.refused) return &f;
    return nullptr;
}

TypeCheck check_stored_type(const StoredType& type) {
    TypeCheck out;
    out.read = std::make_unique<LoadedType>();
    LoadedType& scratch = *out.read;
    set_setup_start_values(scratch.setup);
    const SetupReadContext cx{max_frequency(), system_select_per_type()};
    const int base = phase_delay_base();
    const int s = type.s, k = type.k;
    // Asked between tables, not between fields, so several refusals in one record are all listed
    // even when `all` is false.
    auto stop = [&] { return !type.all && out.refusal() != nullptr; };
    auto note = [&](int table, const std::vector<FieldValue>& found) {
        for (const FieldValue& v : found) out.findings.push_back({table, describe(v), v.refused()});
    };
    note(TABLE_SETUP, check_record_as_read(*type.setup, setup_fields(), {&scratch, s, k, &cx}));

    const struct {
        int table;
        std::span<const FieldDef> (*fields)();
        RecordPlace place;
    } records[] = {
        {TABLE_F_AVE, fave_fields, {&scratch, s, k}},
        {TABLE_S_AVE, s_ave_fields, {&scratch, s, k}},
        {TABLE_PH_SETUP, ph_setup_fields, {&scratch, s, k, &base}},
        {TABLE_AI_SETUP, g_typedb_links.ai_setup_fields, {&scratch, s, 0}},
    };
    for (const auto& r : records) {
        if (stop()) break;
        dbase::Table* t = type.table(r.table);
        // A type without a record here adds no finding: the scratch keeps its start values for
        // those fields.
        if (seek_type(t, type.name)) {
            // The phase table's fields it lacks read as its preset does.
            if (r.table == TABLE_PH_SETUP) preset_ph_setup(scratch, s, k);
            note(r.table, check_record_as_read(TableRecord(t), r.fields(), r.place));
        }
        if (type.done) type.done(r.table);
    }

    // The points of its curves, as many as its setup reads.
    const struct {
        int table;
        std::span<const char* const> tags;
    } curves[] = {{TABLE_CURVE, type_curve_tags()},
                  {TABLE_PH_CURVE, ph_curve_tags()},
                  {TABLE_AI_CURVE, ai_curve_tags()}};
    // Must follow the setup check, which fills the scratch; read earlier, it would come from the
    // start values.
    const int points = curve_points_of(scratch.setup, s);
    for (const auto& c : curves) {
        if (stop()) break;
        if (const std::optional<std::string> why =
                type_curves_fault(type.table(c.table), c.tags, type.name, points))
            out.findings.push_back({c.table, *why, true});
        if (type.done) type.done(c.table);
    }
    return out;
}

TypeCheck check_reference_type(std::string_view name, int s, int k, bool all) {
    const auto tables = open_type_tables();
    const TableRecord setup(tables[TABLE_SETUP]);
    // `setup` and the lambda refer to locals. They are used up before the call returns, and the
    // findings hold strings of their own.
    return check_stored_type({name, s, k, &setup, [&](int t) { return tables[t]; }, {}, all});
}
