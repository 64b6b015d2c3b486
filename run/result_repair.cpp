#include "run/result_repair.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/change_log_file.h"
#include "app/dir_files.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/leftovers.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/ave_log.h"
#include "run/result_records.h"
#include "run/stat_data_file.h"
#include "run/unit_stores.h"
#include "run/whole_appends.h"
#include "settings/settings_state.h"
#include "typedb/setup_table.h"

namespace {

// Bytes read from the end of a text file to find its last line end.
constexpr std::int64_t kTailChunk = 4096;

void log_repair(const std::string& path) {
    changelog::write_log_note(g_app.home_path, repair_note(path));
}

// Whether the last name of a program path is `name`.
bool has_name(std::string_view path, std::string_view name) {
    return path.ends_with(name) &&
           (path.size() == name.size() || path[path.size() - name.size() - 1] == '\\' ||
            path[path.size() - name.size() - 1] == ':');
}

RepairResult cut_to(const std::string& path, std::uint64_t size) {
    if (!sys::truncate_file(path, size)) {
        // Nothing is appended after it until it is cut.
        note_torn_store(path, size);
        return RepairResult::failed;
    }
    log_repair(path);
    return RepairResult::repaired;
}

// Where the tail after the last whole record of a text file begins, or
// nothing when the tail is no torn record of ours (more than one line) or the
// file cannot be read. A record is one line, followed by an empty line when
// `blank_line_after`.
std::optional<std::uint64_t> last_record_end(std::FILE* f, std::uint64_t size,
                                             bool blank_line_after) {
    const std::uint64_t n = std::min<std::uint64_t>(size, kTailChunk);
    std::string tail(n, '\0');
    if (!sys::seek(f, static_cast<std::int64_t>(size - n)) || std::fread(tail.data(), 1, n, f) != n)
        return std::nullopt;
    std::size_t end = std::string::npos;
    for (std::size_t i = tail.size(); i > 0 && end == std::string::npos; --i) {
        if (tail[i - 1] != '\n') continue;
        if (!blank_line_after) {
            end = i;
        } else {
            const std::string_view before(tail.data(), i - 1);
            if (before.ends_with("\n") || before.ends_with("\n\r")) end = i;
        }
    }
    if (end == std::string::npos) {
        if (size > n) return std::nullopt;
        end = 0;
    }
    const std::string_view rest = std::string_view(tail).substr(end);
    if (std::count(rest.begin(), rest.end(), '\n') > 1) return std::nullopt;
    return size - n + end;
}

}  // namespace

std::string repair_note(const std::string& path) {
    return "Unfinished last record removed at start-up: " + path;
}

RepairResult repair_text_result_file(const std::string& path, bool blank_line_after) {
    const auto size = sys::file_size(path);
    if (!size || *size == 0) return RepairResult::intact;
    std::FILE* f = sys::open_file(path, "rb");
    if (!f) return RepairResult::failed;
    const auto keep = last_record_end(f, *size, blank_line_after);
    std::fclose(f);
    return !keep || *keep == *size ? RepairResult::intact : cut_to(path, *keep);
}

RepairResult repair_stat_data_file(const std::string& path, std::uint64_t from) {
    const auto size = sys::file_size(path);
    if (!size || *size == 0) return RepairResult::intact;
    // A start past the end is no append of this file (it was replaced since).
    if (from > *size) from = 0;
    std::FILE* f = sys::open_file(path, "rb");
    if (!f) return RepairResult::failed;
    std::uint64_t at = from;
    std::optional<std::uint64_t> torn;
    while (at < *size) {
        unsigned char head[4];
        const std::uint64_t left = *size - at;
        if (left < 4) {
            torn = at;
            break;
        }
        if (!sys::seek(f, static_cast<std::int64_t>(at)) || std::fread(head, 1, 4, f) != 4) break;
        const int version = head[0] | head[1] << 8;
        const std::uint64_t length = head[2] | head[3] << 8;
        if (version != kStatDataVersion || length < kStatDataFixedLength) break;
        if (length > left) {
            torn = at;
            break;
        }
        at += length;
    }
    std::fclose(f);
    return torn ? cut_to(path, *torn) : RepairResult::intact;
}

RepairResult cut_short_result_table(const std::string& path, bool at_start_up, std::string* told) {
    dbase::WholeRecords found;
    if (dbase::failed(dbase::cut_to_whole_records(path, &found))) return RepairResult::failed;
    if (found.kept == found.counted) return RepairResult::intact;
    const std::string kept = std::to_string(found.kept), counted = std::to_string(found.counted);
    changelog::write_log_note(g_app.home_path,
                              std::string("Results table cut back") +
                                  (at_start_up ? " at start-up" : "") + " to its " + kept +
                                  " whole records (its header counted " + counted + "): " + path);
    if (told)
        *told = path + " was damaged: its header counted " + counted + " records, the file held " +
                kept + " whole ones.\nIt was cut back to those " + kept + " records.";
    return RepairResult::repaired;
}

RepairResult repair_result_table(const std::string& path) {
    if (const RepairResult cut = cut_short_result_table(path, true); cut != RepairResult::intact)
        return cut;
    dbase::Context ctx;
    ctx.set_error_hook([](const std::string&) {});
    dbase::Table* t = ctx.open(path);
    if (!t) return RepairResult::failed;
    bool cut = false;
    const bool ok = !dbase::failed(t->cut_unfinished_append(&cut));
    (void)ctx.close_all();
    if (!ok) return RepairResult::failed;  // the next append cuts it first
    if (!cut) return RepairResult::intact;
    log_repair(path);
    return RepairResult::repaired;
}

void repair_result_files() {
    const std::string stat = g_settings.stat_path;
    if (sys::file_exists(stat + kStatTextName)) repair_text_result_file(stat + kStatTextName, true);
    if (sys::file_exists(stat + kAveLogName)) repair_text_result_file(stat + kAveLogName, false);
    if (sys::file_exists(stat + kStatTableName)) repair_result_table(stat + kStatTableName);
    // Storage damage is announced by no mark: the table of every folder a
    // stored type names is looked at.
    std::vector<std::string> tables{stat + kStatTableName};
    for (const std::string& folder : stored_result_folders()) {
        const std::string table = completed_config_path(folder) + kStatTableName;
        if (!sys::file_exists(table) ||
            std::any_of(tables.begin(), tables.end(),
                        [&](const std::string& seen) { return sys::same_file(seen, table); }))
            continue;
        tables.push_back(table);
        repair_result_table(table);
    }
    // Every append of a unit is announced in the unit mark first: without a
    // mark the files were left whole, and with one only the unit's appends
    // can be torn. Without a program folder nothing is announced.
    if (g_app.home_path[0] == '\0') {
        const std::string dat = std::string(g_settings.curve_file_path) + kStatDataFileName;
        if (sys::file_exists(dat)) repair_stat_data_file(dat);
    }
    for (const UnitStoreFile& f : unit_store_files(g_app.home_path)) {
        // Only the files a unit appends to, whatever the mark says.
        if (!sys::file_exists(f.path)) continue;
        if (!f.result && has_name(f.path, kStatDataFileName))
            repair_stat_data_file(f.path, f.before);
        else if (f.result && has_name(f.path, kStatTextName))
            repair_text_result_file(f.path, true);
        else if (f.result && has_name(f.path, kStatTableName))
            repair_result_table(f.path);
    }
    // Torn tails first: a unit cut off there is in no file.
    reconcile_unit_stores(g_app.home_path);
}
