#include "typedb/setup_table.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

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
    return field_width(t, "F1_HAR") == 2;
}

}  // namespace

std::int16_t read_setup_of_type(const char* type_name, std::int16_t s, int k) {
    if (!seek_type_for(g_typedb.tables.setup.table, type_name, s, k)) return 7;
    return read_setup_record(s, k);
}

namespace {

// Whether a reader refuses a number of the record the table stands on (said),
// judged as the read takes it, into `judged`; the numbers its rules repair are
// added to `repairs`.
bool refused_as_read(dbase::Table* table, const std::string& name, std::span<const FieldDef> fields,
                     const RecordPlace& judged, std::vector<std::string>& repairs) {
    return refuses_record(table, name, check_record_as_read(TableRecord(table), fields, judged),
                          &repairs);
}

// The same for the type's other records, read after its setup record.
bool other_records_refused(LoadedType& judged, const std::string& name, int s, int k,
                           std::vector<std::string>& repairs) {
    int base = phase_delay_base();
    dbase::Table* ai_setup =
        g_typedb_links.ai_setup_table ? *g_typedb_links.ai_setup_table : nullptr;
    const struct {
        dbase::Table* table;
        std::span<const FieldDef> (*fields)();
        RecordPlace place;
    } records[] = {
        {g_typedb.tables.f_ave.table, fave_fields, {&judged, s, k}},
        {g_typedb.tables.s_ave.table, s_ave_fields, {&judged, s, k}},
        {g_typedb.tables.ph_setup.table, ph_setup_fields, {&judged, s, k, &base}},
        {ai_setup, g_typedb_links.ai_setup_fields, {&judged, s, 0}},
    };
    for (const auto& r : records)
        if (seek_type(r.table, name) &&
            refused_as_read(r.table, name, r.fields(), r.place, repairs))
            return true;
    return false;
}

// Whether a point of the type's curves lies off the curve scale or is no
// number (said), as many points as the type has.
bool curves_refused(const std::string& name, int points) {
    const struct {
        dbase::Table* table;
        std::span<const char* const> tags;
    } tables[] = {{g_typedb.tables.curve.table, type_curve_tags()},
                  {g_typedb.tables.ph_curve.table, ph_curve_tags()}};
    for (const auto& t : tables) {
        if (const std::optional<std::string> why =
                type_curves_fault(t.table, t.tags, name, points)) {
            report_refused_record(t.table, name, *why);
            return true;
        }
    }
    return false;
}

}  // namespace

std::int16_t read_setup_record(std::int16_t s, int k) {
    dbase::Table* table = g_typedb.tables.setup.table;
    if (!table || s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 1;
    TableRecord record(table);
    SetupReadContext cx{max_frequency(), system_select_per_type(), pc_sound_monitor_on()};
    const std::string name = record.text("TYPE").value_or("");
    // The records are judged on a copy of the loaded type into which the
    // type's records are read one after the other, so that a rule sees the
    // type's own values (the phase table's points its POINT), not those of
    // the type loaded before.
    auto judged = std::make_unique<LoadedType>();
    judged->setup = g_typedb.loaded.setup;
    std::vector<std::string> repairs;
    if (refused_as_read(table, name, setup_fields(), {judged.get(), s, k, &cx}, repairs) ||
        other_records_refused(*judged, name, s, k, repairs) ||
        curves_refused(name, curve_points_of(judged->setup, s)))
        return 1;
    log_record_repairs(repairs);
    if (decode_setup_record(g_typedb.loaded, record, s, k, cx)) return 1;
    if (cx.select_per_type && g_typedb_links.set_system_select_outputs)
        g_typedb_links.set_system_select_outputs(g_typedb.loaded);
    return 0;
}

std::int16_t write_setup_record(const char* type_name) {
    dbase::Table* table = g_typedb.tables.setup.table;
    const std::optional<long> stored_out_mute =
        seek_type(table, type_name) ? TableRecord(table).number("OUT_MUTE", false) : std::nullopt;
    return write_type_record(table, type_name, [&](RecordOut& record) {
        if (!encode_setup_record(g_typedb.loaded, record, stored_out_mute)) {
            show_error(
                "WARNING - Your IO setting can NOT be stored.\nYou must make a new database to do "
                "so, V7SETUP.DBF.");
        }
    });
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
    static const RefTableInfo info{"V7SETUP",
                                   "V7S",
                                   setup_fields(),
                                   layout_current,
                                   slot_of(g_typedb.tables.setup),
                                   slot_of(g_typedb.tables.log_setup)};
    return info;
}

std::int16_t prepare_setup_table() {
    return prepare_table({.table = setup_table_info(),
                          .question = "Do you want to create SETUP data files in subdir: %s",
                          .answer = &g_typedb.setup_create_answer,
                          .stale_rule = true});
}

std::int16_t open_setup_table() {
    return open_table_for_use(setup_table_info(), false);
}
