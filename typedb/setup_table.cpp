/*
 * Describes V7SETUP to the shared table steps and moves setup records between that table and
 * g_typedb.loaded. setup_table_info hands the field list, the layout test and the table slots to
 * prepare_table and open_table_for_use, which do the file work. A read by name seeks first and
 * then reads the record the table stands on, so the table's position links the two read functions.
 * stored_result_folders stays apart from this state by working in a context of its own.
 */
#include "typedb/setup_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "typedb/links.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/type_check.h"
#include "typedb/typedb_state.h"

namespace {

// upgrade_table rebuilds the table when this answers false, copying its undeleted records into the
// current layout. A field added to setup_fields() needs a test here too, or tables without it
// would still pass as current.
bool layout_current(dbase::Table* t) {
    if (!has_fields(
            t, {"PULS_START", "PULS_END",   "IO_8_15",    "FAVE_START", "FAVE_END",   "FAVE_REF",
                "F2_GAIN",    "F4_GAIN",    "HELP_FILE",  "Q_HIGH",     "Q_LOW",      "Q_TYPE",
                "Q_RE",       "F_HIGH",     "F_LOW",      "MOVE_CUR_A", "MOVE_CUR_B", "MOVE_CUR_C",
                "MOVE_CUR_D", "SAVE",       "DAT_PATH",   "AVE_HIGH",   "OUT_LEVEL2", "PULS_POS",
                "SWEEP_REV",  "D_SMOOTHC2", "R_SMOOTHC2", "F3_GAIN",    "F3_DISP",    "EBP_HIGH",
                "EBP_LOW",    "EBP_TYPE",   "CUR_GAIN",   "STAT_PATH",  "SWEEPSLOW",  "P_DELAY",
                "S_DELAY",    "OUT_MUTE"})) {
        return false;
    }
    struct Width {
        const char* name;
        int min;
    };
    for (Width w : {Width{"OUT_MUTE", 2},
                    {"F_LIMIT", 3},
                    {"SPL_GAIN_A", 2},
                    {"SPL_GAIN_B", 2},
                    {"SPL_GAIN_D", 2},
                    {"HELP_FILE", 90},
                    {"DAT_PATH", 90},
                    {"STAT_PATH", 90}}) {
        if (field_width(t, w.name) < w.min) return false;
    }
    // Unlike the minimum widths above, where a HELP_FILE of 80 fails as 80 < 90 but one of 100
    // passes, this width must match exactly: a wider F1_HAR also leads to a rebuild.
    return field_width(t, "F1_HAR") == 2;
}

// One box names every value of the type that the read refuses, with its
// table's file.
void report_refused_type(const std::array<dbase::Table*, kTypeTables>& tables,
                         std::string_view name, const std::vector<TypeFinding>& findings) {
    auto file = [&](int table) { return tables[table] ? tables[table]->name() : std::string(); };
    std::vector<const TypeFinding*> refused;
    for (const TypeFinding& f : findings)
        if (f.refused) refused.push_back(&f);
    // Needs at least one refused finding: all_of is true for an empty list, and front() would then
    // have nothing to give.
    const bool one_file = std::all_of(refused.begin(), refused.end(), [&](const TypeFinding* f) {
        return f->table == refused.front()->table;
    });
    if (one_file) {
        std::string what;
        for (const TypeFinding* f : refused) what += (what.empty() ? "" : ".\n") + f->what;
        report_refused_record(tables[refused.front()->table], name, what);
        return;
    }
    std::string text = "The type " + shown_type_name(name) + " cannot be read:";
    for (const TypeFinding* f : refused) text += "\n" + file(f->table) + ": " + f->what + ".";
    show_error(text);
}

}  // namespace

std::int16_t read_setup_of_type(const char* type_name, std::int16_t s, int k) {
    // The 7 covers a place out of range as well as a missing type. On success the table stands on
    // the record that the next call reads.
    if (!seek_type_for(g_typedb.tables.setup.table, type_name, s, k)) return 7;
    return read_setup_record(s, k);
}

std::int16_t read_setup_record(std::int16_t s, int k) {
    dbase::Table* table = g_typedb.tables.setup.table;
    if (!table || s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 1;
    TableRecord record(table);
    const std::string name = record.text("TYPE").value_or("");
    // Every value a load refuses is named at once; Setup's mending load reads
    // them as it can and names them when the type is read.
    const bool mending = mending_load(&g_typedb.loaded) != nullptr;
    // The check comes before the decoding, so a refusal returns before decode_setup_record can
    // change g_typedb.loaded.
    const TypeCheck check = check_reference_type(name, s, k, true);
    const auto tables = open_type_tables();
    if (check.refusal() && !mending) {
        report_refused_type(tables, name, check.findings);
        return 1;
    }
    std::vector<std::string> repairs;
    // During a mending load refused findings can still be in the list; they are no repairs and
    // stay out of the log.
    for (const TypeFinding& f : check.findings)
        if (!f.refused) repairs.push_back(repair_line(tables[f.table], name, f.what));
    log_record_repairs(repairs);
    const SetupReadContext cx{max_frequency(), system_select_per_type()};
    if (decode_setup_record(g_typedb.loaded, record, s, k, cx)) return 1;
    if (cx.select_per_type && g_typedb_links.set_system_select_outputs)
        g_typedb_links.set_system_select_outputs(g_typedb.loaded);
    return 0;
}

std::int16_t write_setup_record(const char* type_name) {
    dbase::Table* table = g_typedb.tables.setup.table;
    // Taken before the write starts, because filling the record may overwrite it; a type not
    // stored yet gives no value.
    const std::optional<long> stored_out_mute =
        seek_type(table, type_name) ? TableRecord(table).number("OUT_MUTE", false) : std::nullopt;
    const auto encode = [&](RecordOut& record) {
        // A setting that cannot be stored only brings up the warning: the callback returns
        // normally and the write carries on, so the function's answer does not tell of it.
        if (!encode_setup_record(g_typedb.loaded, record, stored_out_mute)) {
            show_error(
                "WARNING - Your IO setting can NOT be stored.\nYou must make a new database to do "
                "so, V7SETUP.DBF.");
        }
    };
    return write_type_record(table, type_name, encode, g_typedb.loaded.as_read);
}

std::vector<std::string> stored_result_folders() {
    dbase::Context ctx;
    ctx.set_error_hook([](const std::string&) {});
    ctx.settings.auto_open = false;
    std::vector<std::string> folders;
    dbase::Table* t = ctx.open(ref_folder() + setup_table_info().name);
    dbase::Field* path = t ? t->field("STAT_PATH") : nullptr;
    for (long r = 1; path && r <= t->record_count(); ++r) {
        if (t->go(r) != dbase::Code::ok) break;
        // The walk goes by record number, and a record marked deleted keeps its number until a
        // pack.
        if (t->deleted()) continue;
        // A folder outside the drive folders is no place to look in.
        std::string folder = type_folder(stored_folder(path->text()));
        if (folder.empty()) continue;
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    (void)ctx.close_all();
    return folders;
}

const RefTableInfo& setup_table_info() {
    // Built once, at the first call. The slots point at the table and index pointers in g_typedb,
    // so what one table step opens or closes is seen by the others.
    static const RefTableInfo info{"V7SETUP",
                                   "V7S",
                                   setup_fields(),
                                   layout_current,
                                   slot_of(g_typedb.tables.setup),
                                   slot_of(g_typedb.tables.log_setup)};
    return info;
}

std::int16_t prepare_setup_table() {
    // The stored answer is 0 for yes and nonzero for no; open_group reads it later to tell a
    // declined create from a failed open.
    return prepare_table({.table = setup_table_info(),
                          .question = "Do you want to create SETUP data files in subdir: %s",
                          .answer = &g_typedb.setup_create_answer,
                          .stale_rule = true});
}

std::int16_t open_setup_table() {
    return open_table_for_use(setup_table_info(), false);
}
