#include "run/result_repair.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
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
#include "settings/sw_config.h"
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

RepairResult mend_result_table(const std::string& path, bool at_start_up, std::string* told) {
    const std::string at = at_start_up ? " at start-up" : "";
    bool noted = false;
    auto note = [&](const dbase::RecordCount& f) {
        const std::string kept = std::to_string(f.kept), counted = std::to_string(f.counted);
        std::string lines;
        auto add = [&lines](const std::string& line) {
            lines += (lines.empty() ? "" : "\n") + line;
        };
        if (f.kept != f.counted)
            add(std::string("Results table ") + (f.kept < f.counted ? "cut back" : "count raised") +
                at + " to its " + kept + " whole records (its header counted " + counted +
                "): " + path);
        if (!f.kept_in.empty())
            add(std::to_string(f.cut) + " bytes after the last whole record taken off" + at +
                " and kept in " + f.kept_in + ": " + path);
        else if (f.cut > 0 && f.kept >= f.counted)
            add(at_start_up ? repair_note(path) : "Unfinished last record removed: " + path);
        changelog::write_log_note(g_app.home_path, lines);
        noted = true;
        if (!told || (f.kept == f.counted && f.kept_in.empty())) return;
        *told = path + " was damaged: its header counted " + counted + " records, the file held " +
                kept + " whole ones.";
        if (f.kept != f.counted)
            *told += f.kept < f.counted ? "\nIt was cut back to those " + kept + " records."
                                        : "\nIts count was raised to those " + kept + " records.";
        if (!f.kept_in.empty())
            *told += "\nThe " + std::to_string(f.cut) + " bytes after them are kept in " +
                     f.kept_in + ".";
    };
    dbase::RecordCount found;
    const dbase::Code c = dbase::mend_record_count(path, &found, note);
    if (dbase::failed(c)) {
        // A table held elsewhere, missing or no table at all is said by
        // whoever opens it next. One that holds together and could not be
        // changed keeps every byte, and nothing may write to it before it is
        // mended: the engine would cut what its count leaves out.
        const bool held_back = c == dbase::Code::write_failed || c == dbase::Code::read_failed;
        const std::string why =
            found.error != 0 ? sys::error_text(found.error) : std::string(dbase::describe(c));
        // The line went before the change: it must not stand alone.
        if (noted || held_back)
            changelog::write_log_note(g_app.home_path, "Results table could not be mended" + at +
                                                           " (" + why +
                                                           "); nothing of it was cut: " + path);
        if (told) {
            told->clear();
            if (held_back)
                *told = path + " could not be mended: " + why +
                        "\nNothing of it was cut; no result can be stored there until it is.";
        }
        return RepairResult::failed;
    }
    return noted ? RepairResult::repaired : RepairResult::intact;
}

RepairResult repair_result_table(const std::string& path) {
    return mend_result_table(path, true);
}

std::string set_aside_result_table(const std::string& path) {
    const std::string aside = dbase::free_name_beside(path, "BAD");
    if (aside.empty()) return {};
    // The line first: a stop before the rename leaves the table where it
    // was, and the next try says it again.
    changelog::write_log_note(g_app.home_path,
                              "Damaged results table set aside as " + aside + ": " + path);
    if (dbase::rename_to_new_name(path, aside)) return aside;
    const int err = errno;
    changelog::write_log_note(g_app.home_path, "Damaged results table could not be set aside: " +
                                                   path + sys::reason_line(err));
    return {};
}

void repair_result_files() {
    const std::optional<std::string> stat = folder_to_mend(g_settings.stat_path);
    if (stat) {
        if (sys::file_exists(*stat + kStatTextName))
            repair_text_result_file(*stat + kStatTextName, true);
        if (sys::file_exists(*stat + kAveLogName))
            repair_text_result_file(*stat + kAveLogName, false);
        if (sys::file_exists(*stat + kStatTableName)) repair_result_table(*stat + kStatTableName);
    }
    // Storage damage is announced by no mark: the table of every folder a
    // stored type names is looked at, each once.
    std::set<sys::FileKey> tables;
    if (const auto key = stat ? sys::file_key(*stat + kStatTableName) : std::nullopt)
        tables.insert(*key);
    for (const std::string& folder : stored_result_folders()) {
        const std::string table = completed_config_path(folder) + kStatTableName;
        const auto key = sys::file_key(table);
        if (key && tables.insert(*key).second) repair_result_table(table);
    }
    // Every append of a unit is announced in the unit mark first: without a
    // mark the files were left whole, and with one only the unit's appends
    // can be torn. Without a program folder nothing is announced.
    if (const auto data = folder_to_mend(g_settings.curve_file_path);
        g_app.home_path[0] == '\0' && data) {
        const std::string dat = *data + kStatDataFileName;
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
