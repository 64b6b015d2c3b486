/*
 * Moves the limit curves of a type between the keyed curve table and the loaded curve blocks, one
 * record per kind, the key made of the kind's tag and the type name. Writing takes the points of
 * system 0, while reading can fill any valid system's stretch of a block. PH_data_base leaves its
 * record unflushed, and write_ph_curves flushes once after the last kind.
 */
#include "typedb/ph_curve_table.h"

#include <algorithm>
#include <string>

#include "app/boxes.h"
#include "typedb/curve_text.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

const RefTableInfo& ph_curve_table_info() {
    static const RefTableInfo info{"PH_CURVE",
                                   "PHC",
                                   point_curve_fields(),
                                   has_ten_data_fields,
                                   slot_of(g_typedb.tables.ph_curve),
                                   slot_of(g_typedb.tables.log_ph_curve)};
    return info;
}

std::int16_t open_ph_curve_table() {
    return open_table_for_use(ph_curve_table_info(), false);
}

std::int16_t prepare_ph_curve_table() {
    return prepare_table({.table = ph_curve_table_info(), .stale_rule = true});
}

std::int16_t PH_data_base(const char* type_name, int kind, int target) {
    dbase::Table* t = g_typedb.tables.ph_curve.table;
    if (target == 10) {
        t = g_typedb.tables.log_ph_curve.table;
    } else if (target != 1) {
        show_fatal_error("ERROR in PH_data_base select");
    }
    std::int16_t* block = ph_curve_block(g_typedb.loaded.curves, kind);
    // A closed table or a kind without a block counts as nothing to write, not as a failure, so a
    // caller that needs the table must test for it itself.
    if (!t || !block) return 0;
    const std::string key = curve_key(ph_curve_tag(kind), type_name);
    // A record the table did not take is a failed write, whatever the flush
    // after it says.
    const bool written = write_keyed_record(
        t, key,
        [&](RecordOut& record) {
            record.set_text("TYPE", key);
            write_curve_points(record, block, curve_points_of(g_typedb.loaded.setup, 0));
        },
        g_typedb.loaded.as_read);
    return written ? 0 : 1;
}

std::int16_t read_ph_curve_record(const char* type_name, int s, int kind) {
    std::int16_t* block = ph_curve_block(g_typedb.loaded.curves, kind);
    if (!block || s < 0 || s >= SYSTEM_COUNT) return 1;
    // Only the n points system s uses are read or reset. Each system has 500 entries in the block,
    // so system 1 starts at entry 500.
    const int n = curve_points_of(g_typedb.loaded.setup, s);
    if (!seek_key(g_typedb.tables.ph_curve.table, curve_key(ph_curve_tag(kind), type_name))) {
        // A limit the type lacks is reset, never the one of the type read
        // before.
        std::fill_n(block + s * 500, n, ph_curve_is_upper(kind) ? 0 : std::int16_t{CURVE_MAX});
        return 1;
    }
    read_curve_points(TableRecord(g_typedb.tables.ph_curve.table), block + s * 500, n,
                      mending_load(&g_typedb.loaded));
    return 0;
}

std::int16_t write_ph_curves(const char* type_name) {
    for (int kind = 0; kind < PH_CURVE_KINDS; ++kind)
        if (PH_data_base(type_name, kind, 1) != 0) return 1;
    // PH_data_base returns 0 without a table, so its absence has to be caught here, before the
    // flush.
    if (!g_typedb.tables.ph_curve.table) return 1;
    return dbase::failed(g_typedb.tables.ph_curve.table->flush()) ? 1 : 0;
}

std::int16_t read_ph_curves(const char* type_name, int s) {
    std::int16_t missing = 0;
    // The loop goes on after a missing record, so that each later kind is still read or reset and
    // none keeps the previous type's limit.
    for (int kind = 0; kind < PH_CURVE_KINDS; ++kind)
        if (read_ph_curve_record(type_name, s, kind) != 0) missing = 1;
    return missing;
}

std::int16_t delete_ph_curve_record(const char* type_name, int kind) {
    if (kind != 0 && kind != 1) return static_cast<std::int16_t>(dbase::Code::eof);
    return delete_keyed_record(g_typedb.tables.ph_curve.table,
                               curve_key(ph_curve_tag(kind), type_name));
}

std::int16_t delete_ph_type(const char* type_name) {
    dbase::Table* setup = g_typedb.tables.ph_setup.table;
    if (!seek_key(setup, padded_type_name(type_name))) return 1;
    // Packing moves the records behind the deleted one, so the index is rebuilt after it.
    setup->delete_record();
    setup->pack();
    setup->reindex();
    // The results are ignored, as a type may have no curves. Both deletions come first, so one
    // pack and one reindex serve them.
    delete_ph_curve_record(type_name, 0);
    delete_ph_curve_record(type_name, 1);
    if (g_typedb.tables.ph_curve.table) {
        g_typedb.tables.ph_curve.table->pack();
        g_typedb.tables.ph_curve.table->reindex();
    }
    return 0;
}
