#include "adaptive/services.h"

#include <string>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "changelog/backup.h"
#include "changelog/change_log.h"
#include "typedb/as_read.h"
#include "typedb/curve_text.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

void load_adaptive_limits(LoadedType& loaded, const char* type_name, int s, int t) {
    read_ai_setup_record(loaded, type_name, s);
    if (loaded.setup.AI_ON[s] != 1) return;
    save_ai_limits(loaded, s, 5);
    read_ai_curves(loaded, type_name, s);
    shift_ai_limits(loaded, s, t);
}

void learn_adaptive_limits(LoadedType& loaded, const char* type_name, int s, int t) {
    restore_ai_limits(loaded, s, 5, t);
    update_ai_averages(loaded, s, t);
    count_ai_included(loaded, s, t);
    if (write_ai_run_counts(loaded, type_name, s) != 0)
        show_error("ERROR in write AI_SETUP.DBF file");
    if (write_ai_run_curves(loaded, type_name, s) != 0)
        show_error("ERROR in write AI_LIMIT.DBF file");
}

namespace {

// Labels padded to 31 characters, kind by kind.
constexpr const char* kKindLabels[AI_KINDS] = {
    "AI active ChA                  ", "AI active ChB                  ",
    "AI active ChC                  ", "AI active ChD                  ",
    "AI active Current              ", "AI active Phase                ",
    "AI active Thd                  ", "AI active Bl                   ",
    "AI active R-23                 "};

void change_line(std::int16_t* count, changelog::EntryWriter& out, const char* label, long old) {
    ++*count;
    out.write(std::string(label) + (old != 0 ? "from: ON to OFF\n" : "from: OFF to ON\n"));
}

}  // namespace

void log_ai_changes(const LoadedType& loaded, std::int16_t* changed_items,
                    changelog::EntryWriter& out, const char* type_name, int reason) {
    dbase::Table* t = g_adaptive.ai_setup_table;
    if (!seek_type(t, type_name)) return;
    if (reason >= changelog::REASON_DELETE && reason <= changelog::REASON_RESTORE_NEW) return;
    const TableRecord stored(t);
    // A switch the save keeps as stored is no change, whatever its read made
    // of it.
    const std::string key = padded_type_name(type_name);
    auto changed = [&](std::string_view field, long old, long now) {
        return old != now && !number_kept_as_stored(loaded.as_read, t, key, field, now);
    };
    const long ai_on = stored.number("AI_ON", false).value_or(0);
    if (changed("AI_ON", ai_on, loaded.setup.AI_ON[0]))
        change_line(changed_items, out, "AI changed                     ", ai_on);
    for (int k = 0; k < AI_KINDS; ++k) {
        const std::string name = "AI_C" + std::to_string(ai_kind_digit(k)) + "R";
        const auto old = stored.number(name, false);
        if (old && changed(name, *old, loaded.setup.ai_limits_on[0][k]))
            change_line(changed_items, out, kKindLabels[k], *old);
    }
}

bool backup_ai_records(const char* type_name, const char* backup_name) {
    if (!seek_type(g_adaptive.ai_setup_table, type_name)) return true;
    const bool setup = copy_ai_setup_to_log(type_name, backup_name) == 0;
    copy_ai_curves_to_log(type_name, backup_name);
    return setup && g_adaptive.log_ai_curve_table != nullptr;
}

bool restore_ai_records(const char* backup_name, const char* type_name) {
    if (!seek_type(g_adaptive.log_ai_setup_table, backup_name)) return true;
    const bool setup = changelog::copy_type_records(
        g_adaptive.log_ai_setup_table, g_adaptive.ai_setup_table, {}, backup_name, type_name, true);
    const bool curves =
        changelog::copy_type_records(g_adaptive.log_ai_curve_table, g_adaptive.ai_curve_table,
                                     ai_curve_tags(), backup_name, type_name, true);
    return setup && curves;
}

bool delete_ai_backups_up_to(long day) {
    const bool setup = changelog::delete_backups_in(g_adaptive.log_ai_setup_table, false, day);
    const bool curves = changelog::delete_backups_in(g_adaptive.log_ai_curve_table, true, day);
    return setup && curves;
}
