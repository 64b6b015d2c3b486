/*
 * Moves curves between table records and the loaded type's buffers, finding each record by a key
 * made from the curve's tag and the type name. read_curves_of_type runs the single-record reader
 * over a type's curves and turns its answers into presence flags. data_base_curve goes the other
 * way for one curve, and write_limit_curves repeats it for the limits and then flushes. The point
 * count comes from the loaded setup, so the setup has to be in place before curves are read or
 * written.
 */
#include "typedb/curve_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/boxes.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_text.h"
#include "typedb/links.h"
#include "typedb/table_steps.h"
#include "typedb/typedb_state.h"

namespace {

// The points are written as text (typedb/curve_text.h). LIN_LOG and MAX are
// read only from the records that carry them: the output compression's, and
// the limit bands' LIN_LOG.
constexpr auto kFields = curve_record_layout(std::array{
    num("LIN_LOG", 1)
        .as_stored()
        .upgrade_as(0)
        .in("output compression: 0 curve in dB, any other value linear; band limits: 1 on, any "
            "other "
            "value off"),
    num("MAX", 4).as_stored().upgrade_as(0).in("curve code, the output compression's top"),
});

// A null area is skipped, so callers can pass on the answer of curve_read_target unchecked.
void reset_area(std::int16_t* area, int n, std::int16_t value) {
    if (area) std::fill_n(area, n, value);
}

// These four curves are the ones whose records use LIN_LOG as an on/off switch.
bool is_band_index(int index) {
    return index >= 28 && index <= 31;
}

// Adds n to every point, clamped (the whole-curve shift of the curve
// operations).
void shift_points(std::int16_t* p, int count, int n) {
    // The sum is formed as int and clamped before it is narrowed, so it cannot wrap around in 16
    // bits.
    for (int i = 0; i < count; ++i)
        p[i] = static_cast<std::int16_t>(std::clamp(p[i] + n, 0, CURVE_MAX));
}

}  // namespace

std::span<const FieldDef> curve_fields() {
    return kFields;
}

const RefTableInfo& curve_table_info() {
    static const RefTableInfo info{"V7CURVE",
                                   "V7C",
                                   kFields,
                                   has_ten_data_fields,
                                   slot_of(g_typedb.tables.curve),
                                   slot_of(g_typedb.tables.log_curve)};
    return info;
}

// The index, system and step are checked before anything is touched. The step k matters only for
// the band switch; the points go to the same buffer whatever k is.
std::int16_t read_curve_record(const char* type_name, int s, int index, int k) {
    const char* tag = curve_tag(index);
    if (!tag || s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 1;
    const int n = curve_points_of(g_typedb.loaded.setup, s);
    dbase::Table* t = g_typedb.tables.curve.table;
    if (!seek_key(t, curve_key(tag, type_name))) {
        // A limit the type lacks is reset, never the one of the type read
        // before.
        if (index == 28 || index == 30 || index == 32 || index == 41)
            reset_area(curve_read_target(g_typedb.loaded.curves, index, s), n, 0);
        // The other curve of each pair gets the top of the scale: without records, 28 ends at 0
        // and 29 at CURVE_MAX. A missing curve outside both lists leaves its buffer unchanged, and
        // only the answer 1 tells the caller.
        if (index == 29 || index == 31 || index == 33 || index == 42)
            reset_area(curve_read_target(g_typedb.loaded.curves, index, s), n, CURVE_MAX);
        return 1;
    }
    // Reads from the record the seek has just found, so the seek must come first.
    TableRecord record(t);
    TypeAsRead* mend = mending_load(&g_typedb.loaded);
    // The switch and top the record carries; opened to be mended, one that
    // is no number reads as its design reads it, or is left to choose.
    auto number = [&](const char* name) {
        // The result is dereferenced unchecked, so the name must be one of the fields in kFields.
        const FieldDef& f = *find_field(kFields, name);
        FieldValue v = judge_number(f, record.number(name).value_or(0), record, {});
        v.no_number = not_a_number(record.text(name, false).value_or("")).value_or("");
        // In an ordinary load, or for a value that is not refused, the value goes through as read.
        // Otherwise it is noted under the curve's tag and the held value is used.
        if (!mend || !v.refused()) return v.read;
        const Mend m = mend_value(f, v, record, {});
        note_mend(*mend, record, name, std::string(tag) + " " + describe(v), m.read);
        return m.held;
    };
    if (index == 1) {
        g_typedb.loaded.out_comp_lin_log[s] = static_cast<std::int16_t>(number("LIN_LOG"));
        g_typedb.loaded.out_comp_max[s] = static_cast<std::int16_t>(number("MAX"));
    }
    // The four band curves share one switch per step and system, so the last one read decides: 1
    // in record 28 and 0 in record 31 leaves it at 0. A value such as 2 also gives 0.
    if (is_band_index(index))
        g_typedb.loaded.extra_limits_on[k][s] = number("LIN_LOG") == 1 ? 1 : 0;
    std::int16_t* target = curve_read_target(g_typedb.loaded.curves, index, s);
    if (!target) return 1;
    read_curve_points(record, target, n, mend);
    return 0;
}

std::int16_t read_curves_of_type(const char* type_name, int s, int range_mode, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 1;
    // Cleared first, so a curve this type lacks does not keep the flag of the type loaded before.
    g_typedb.loaded.has_comp_curve[k][s] = 0;
    g_typedb.loaded.has_out_comp_curve[k][s] = 0;
    g_typedb.loaded.has_master_curve[0][s] = 0;
    g_typedb.loaded.has_master_test[0][0] = 0;
    g_typedb.loaded.has_master_comp[k][s] = 0;
    g_typedb.loaded.has_best_fit = 0;

    if (read_curve_record(type_name, s, 0, k) == 0) g_typedb.loaded.has_comp_curve[k][s] = 1;
    // Without an output compression curve, C_REF_CH is zeroed over whatever the setup held, so
    // reading the setup after the curves would undo this.
    if (read_curve_record(type_name, s, 1, k) == 0)
        g_typedb.loaded.has_out_comp_curve[k][s] = 1;
    else
        g_typedb.loaded.setup.C_REF_CH[s] = 0;
    if (read_curve_record(type_name, s, 17, k) == 0) g_typedb.loaded.has_master_curve[0][s] = 1;
    if (read_curve_record(type_name, s, 18, k) == 0) g_typedb.loaded.has_master_test[0][0] = 1;
    if (read_curve_record(type_name, s, 19, k) == 0) g_typedb.loaded.has_master_comp[k][s] = 1;
    if (read_curve_record(type_name, 0, 22, k) == 0) g_typedb.loaded.has_best_fit = 1;

    // One missing limit curve ends the load before the bands and the range step; the flags set
    // above stay set.
    for (int index : LIMIT_CURVE_INDEXES) {
        if (read_curve_record(type_name, s, index, k) != 0) return 1;
    }
    // The read stands left of the && so that all four run even after one has failed; swapped, the
    // later bands would be neither read nor reset.
    bool bands = true;
    for (int index : {28, 29, 30, 31})
        bands = read_curve_record(type_name, s, index, k) == 0 && bands;
    if (!bands) g_typedb.loaded.extra_limits_on[k][s] = 0;
    // The answers are ignored because a missing limit here has been reset and is no failure.
    for (int index : {32, 33, 41, 42}) read_curve_record(type_name, s, index, k);

    if (g_typedb_links.auto_range_channels)
        g_typedb_links.auto_range_channels(g_typedb.loaded, s, range_mode);
    return 0;
}

std::int16_t data_base_curve(const char* type_name, int c, int index, int target) {
    dbase::Table* t = g_typedb.tables.curve.table;
    if (target == 10) {
        t = g_typedb.tables.log_curve.table;
    } else if (target != 1) {
        show_fatal_error("-dbf4 1, ERROR in data_base_curve select");
    }
    const char* tag = curve_tag(index);
    // Having nothing to write answers 0, just like a finished write.
    if (!t || !tag || c < 0 || c > 4) return 0;
    const int d = active_system_slot();
    std::int16_t* source = curve_write_source(g_typedb.loaded.curves, index, c, d,
                                              g_typedb.manager.save_upper_as_data == 1);
    if (!source) return 0;
    const int n = curve_points_of(g_typedb.loaded.setup, 0);

    // A channel shown in dB SPL holds its curves shifted down by the
    // automatic range; they are stored on their own scale.
    int shift = 0;
    if (c < 4 && c != GROUP_C && curve_shifted_on_write(index) &&
        g_typedb.loaded.setup.lin_log[d][c] == 0 && g_typedb.loaded.setup.spl_scale[d][c] == 1) {
        // 80 units of spl_shift span 4096 curve steps: a shift of 10 adds 512, and a shift of 1
        // gives 51.2, cut to 51.
        shift = static_cast<int>(g_typedb.loaded.setup.spl_shift[d][c] * 4096 / 80);
    }
    // The live buffer itself is shifted for the write and shifted back below, so no return may be
    // put between the two.
    if (shift) shift_points(source, n, shift);

    const std::string key = curve_key(tag, type_name);
    // A record the table did not take is a failed write, whatever a flush
    // with nothing left to write says afterwards.
    const bool written = write_keyed_record(
        t, key,
        [&](RecordOut& record) {
            record.set_text("TYPE", key);
            if (index == 1) {
                record.set_number("LIN_LOG", g_typedb.loaded.out_comp_lin_log[0]);
                record.set_number("MAX", g_typedb.loaded.out_comp_max[0]);
            } else if (is_band_index(index)) {
                // Any switch value other than 1 is stored as 0, matching how read_curve_record
                // takes it.
                record.set_text("LIN_LOG", g_typedb.loaded.extra_limits_on[0][0] == 1 ? "1" : "0");
                record.set_blank("MAX");
            } else {
                record.set_blank("LIN_LOG");
                record.set_blank("MAX");
            }
            write_curve_points(record, source, n);
        },
        g_typedb.loaded.as_read);

    if (shift) shift_points(source, n, -shift);
    return written ? 0 : 1;
}

// The channels pair with LIMIT_CURVE_INDEXES entry by entry, two curves to a channel: entries 2
// and 3 belong to channel 1.
std::int16_t write_limit_curves(const char* type_name) {
    const int channels[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    // The first record not taken ends the writes: the change they belong to
    // is undone.
    for (int i = 0; i < 8; ++i)
        if (data_base_curve(type_name, channels[i], LIMIT_CURVE_INDEXES[i], 1) != 0) return 1;
    for (int index : {28, 29, 30, 31, 32, 33, 41, 42})
        if (data_base_curve(type_name, 0, index, 1) != 0) return 1;
    // data_base_curve answers 0 for a table that is not open, so this test is what reports it as a
    // failure.
    if (!g_typedb.tables.curve.table) return 1;
    return dbase::failed(g_typedb.tables.curve.table->flush()) ? 1 : 0;
}

std::int16_t delete_curve_record(const char* type_name, int index) {
    // Other indexes, such as the bands 28 to 31, are answered with the end-of-file code and the
    // table is left alone.
    const bool deletable =
        (index >= 0 && index <= 11) || index == 17 || index == 18 || index == 19 || index == 22;
    if (!deletable) return static_cast<std::int16_t>(dbase::Code::eof);
    return delete_keyed_record(g_typedb.tables.curve.table, curve_key(curve_tag(index), type_name));
}

// Looks up keys without reading points, so the loaded curves stay as they are.
std::int16_t is_limit_curve_missing(const char* type_name) {
    for (int index : LIMIT_CURVE_INDEXES) {
        if (!seek_key(g_typedb.tables.curve.table, curve_key(curve_tag(index), type_name)))
            return 1;
    }
    return 0;
}

std::optional<std::string> type_curves_fault(dbase::Table* table, std::span<const char* const> tags,
                                             std::string_view type_name, int n) {
    if (!table) return std::nullopt;
    for (const char* tag : tags) {
        // A tag without a record is passed over, not reported as a fault.
        if (!seek_key(table, curve_key(tag, type_name))) continue;
        if (std::optional<std::string> why = curve_scale_fault(TableRecord(table), tag, n))
            return why;
    }
    return std::nullopt;
}

std::int16_t prepare_curve_table() {
    return prepare_table({.table = curve_table_info(), .stale_rule = true});
}

// Uses the same curve_table_info as prepare_curve_table, so both work from one field layout.
std::int16_t open_curve_table() {
    return open_table_for_use(curve_table_info(), false);
}
