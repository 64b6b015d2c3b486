#include "adaptive/services.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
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

namespace {

// What a unit's fold changes of system s: the run counts and the running
// averages.
struct RunningAverages {
    std::int32_t count[AI_KINDS] = {};
    std::vector<std::int16_t> averages;
};

RunningAverages running_averages(const LoadedType& loaded, int s) {
    RunningAverages r;
    std::copy_n(loaded.setup.ai_count_r[s], AI_KINDS, r.count);
    if (const std::int16_t* a = loaded.curves.ai_ave_R_data[s])
        r.averages.assign(a, a + AI_KINDS * AI_POINTS);
    return r;
}

void put_back(LoadedType& loaded, int s, const RunningAverages& r) {
    std::copy_n(r.count, AI_KINDS, loaded.setup.ai_count_r[s]);
    if (std::int16_t* a = loaded.curves.ai_ave_R_data[s])
        std::copy(r.averages.begin(), r.averages.end(), a);
}

// The run counts and running averages of system s into AI_SETUP and
// AI_CURVE: empty when both took them, else the program's own message for
// the table that did not, `failed` then naming its file and the reason.
std::string store_running(LoadedType& loaded, const char* type_name, int s, std::string& failed) {
    dbase::HeldReports held;
    const char* message = nullptr;
    const dbase::Table* table = nullptr;
    const char* file = nullptr;
    if (write_ai_run_counts(loaded, type_name, s) != 0) {
        message = "ERROR in write AI_SETUP.DBF file";
        table = g_adaptive.ai_setup_table;
        file = "AI_SETUP.DBF";
    } else if (write_ai_run_curves(loaded, type_name, s) != 0) {
        message = "ERROR in write AI_LIMIT.DBF file";
        table = g_adaptive.ai_curve_table;
        file = "AI_CURVE.DBF";
    }
    if (message) {
        // A record whose write failed stays pending in its table, to be
        // written at the next move: given up, the table holds what it stored.
        for (dbase::Table* t : {g_adaptive.ai_setup_table, g_adaptive.ai_curve_table})
            if (t) t->drop_change();
    }
    failed = held.take();
    if (!message) return {};
    if (failed.empty())
        failed = std::string(file) + " could not be written" +
                 (table ? ": " + table->name() : std::string(": the table is not open"));
    return message;
}

}  // namespace

std::string learn_adaptive_limits(LoadedType& loaded, const char* type_name, int s, int t) {
    if (s < 0 || s >= SYSTEM_COUNT) return {};
    const RunningAverages before = running_averages(loaded, s);
    restore_ai_limits(loaded, s, 5, t);
    update_ai_averages(loaded, s, t);
    count_ai_included(loaded, s, t);
    std::string failed;
    const std::string message = store_running(loaded, type_name, s, failed);
    if (message.empty()) return {};
    // The tables cannot take the unit: the averages, and the limits they
    // move, are as they were before it, and so is what the failed write
    // changed of the tables, as far as they take it back.
    put_back(loaded, s, before);
    restore_ai_limits(loaded, s, 5, t);
    shift_ai_limits(loaded, s, t);
    std::string again;
    const bool back = store_running(loaded, type_name, s, again).empty() ||
                      ai_run_data_stored(loaded, type_name, s);
    return failed + "\n" +
           (back ? "The adaptive averages and counts stay as they were before the unit."
                 : "The adaptive averages and counts stay in memory as they were before the "
                   "unit, but the tables could not all be set back: they may hold the unit in "
                   "part until the next unit they take.") +
           "\n" + message;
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
