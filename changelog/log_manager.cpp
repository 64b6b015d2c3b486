/*
 * Does the work behind the Log Manager dialog: it turns the log into a tree, looks up one entry,
 * computes what the scroll bars show and restores a type from the backup an entry names.
 * build_log_tree has to run first, because it writes the index that read_log_entry searches. A
 * restore opens the log copies, asks the user, writes its own log entry and replaces the records
 * inside one TypeChange, then closes the copies whatever the outcome. Scroll positions are
 * percentages from 0 to 100, while offsets count lines or columns.
 */
#include "changelog/log_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dir_files.h"
#include "changelog/backup.h"
#include "changelog/change_log.h"
#include "changelog/entry.h"
#include "changelog/links.h"
#include "platform/sys/files.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

std::string index_path(std::string_view home) {
    return log_file_path(home, "V7_LOG.BIN");
}

// A type name from the log is a table key: at most 12 characters, nothing
// that could leave a folder.
bool usable_type_name(std::string_view name) {
    return !name.empty() && name.size() <= 12 &&
           name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Loads the stored type into system 0, the "old" side the restore's entry
// compares and backs up. A missing curve is reported; the restore goes on.
void load_stored_type(LoadedType& loaded, const char* name) {
    read_setup_of_type(name, 0, 0);
    if (read_curves_of_type(name, 0, 0, 0) != 0)
        show_error("-Log 2, ERROR in read V7CURVE.DBF file !!!");
    read_fave_record(name, 0, 0);
    read_s_ave_record(name, 0, 0);
    read_ph_setup_record(name, 0, 0);
    if (read_ph_curves(name, 0) != 0) show_error("-Log 6, ERROR in read PH_CURVE.DBF file !!!");
    g_change_log_links.read_ai_setup_record(loaded, name, 0);
    if (g_change_log_links.read_ai_curves(loaded, name, 0) != 0) {
        show_error("-Log 8, ERROR in read AI_CURVE.DBF file !!!");
    }
}

// The answer comes back through the shared setup_access flag. It is cleared first so that an
// earlier grant does not count, and afterwards so that this grant is used once.
bool setup_code_accepted(std::string_view home) {
    g_settings.setup_access = 0;
    ask_setup_key_code(home);
    const bool granted = g_settings.setup_access == 1;
    g_settings.setup_access = 0;
    return granted;
}

// Needs the log copies open. False means that it stopped before the records were touched: no
// backup, a refusal by the user, or a log entry that was not written. True means that the restore
// was tried, also when it was not kept.
bool restore_open(LoadedType& loaded, std::string_view home, const std::string& type,
                  const std::string& backup) {
    if (!has_backup(backup.c_str())) return false;
    // Decides three things: whether the user is asked about overwriting, whether an old side is
    // loaded, and which reason the log entry gets.
    const bool stored = seek_type(g_typedb.tables.setup.table, type);
    if (!stored) {
        if (!setup_code_accepted(home)) return false;
    } else {
        const std::string question =
            format("\n\nDo you want to overwrite: %s", shown_type_name(type).c_str());
        if (ask_yes_no(question, "Overwrite Type") != 0) return false;
        if (!setup_code_accepted(home)) return false;
        // Has to come before write_change_log, which needs the stored values in system 0 as the
        // old side.
        load_stored_type(loaded, type.c_str());
    }
    // One change of the type: a crash part way leaves it as it was.
    TypeChange change(ChangeKind::restore, {{type}, {}});
    // The entry is written inside the change and before any record is replaced; if it fails,
    // nothing is restored.
    if (!change.begun() ||
        !write_change_log(loaded, type.c_str(), stored ? REASON_RESTORE_OVER : REASON_RESTORE_NEW,
                          "", 1, 0))
        return false;
    change.tell_failure_myself();
    if (!has_backup(backup.c_str())) return false;
    if (!restore_type_records(backup.c_str(), type.c_str())) {
        // Half a restore is a wrong type: none at all is kept.
        change.show_not_made("", format("Type %s was not restored from backup %s",
                                        shown_type_name(type).c_str(), backup.c_str()));
        return true;
    }
    if (!change.finish())
        change.show_not_made("", format("Type %s was not restored from backup %s",
                                        shown_type_name(type).c_str(), backup.c_str()));
    return true;
}

}  // namespace

// False only when a log exists but cannot be read; a log that does not exist gives an empty tree.
// The caption is set in both cases.
bool build_log_tree(std::string_view home, LogTree& tree, std::string& caption) {
    tree = {};
    std::uint64_t size = 0;
    for (std::string_view name :
         {"V7_LOG.TXT", "V7SETUP.DBF", "V7SETUP.MDX", "V7CURVE.DBF", "V7CURVE.MDX"}) {
        // A file that is missing counts as 0 bytes.
        size += sys::file_size(log_file_path(home, name)).value_or(0);
    }
    // A megabyte is 1000000 bytes here, so 2500000 bytes are shown as 2.500.
    caption = format("Log Manager - Size: %5.3f Mb", static_cast<double>(size) / 1000000.0);
    const std::string log_path = log_file_path(home, kLogFileName);
    // Cleared so that a value left by an earlier call is not taken for the reason of this one; the
    // size queries above may have set it.
    errno = 0;
    const std::optional<std::string> bytes = sys::read_all(log_path);
    if (!bytes && errno != ENOENT) {
        // Shown empty, it would say that nothing was ever changed.
        const int err = errno;
        show_error("The change log LOG\\V7_LOG.TXT could not be read.\n" +
                   station_file_name(home, log_path) + sys::reason_line(err));
        return false;
    }
    // No log yet (nothing changed since the station was set up): the tree
    // shows its roots with nothing under them.
    const std::vector<LogEntryRef> entries =
        bytes ? parse_change_log(*bytes) : std::vector<LogEntryRef>{};
    // An index of an earlier log would show another entry's text, and give
    // Restore another backup: when the new one cannot be written, none.
    if (!write_log_index(index_path(home), entries)) sys::remove_file(index_path(home));
    for (const LogEntryRef& e : entries) {
        if (e.name == kGlobalName) {
            tree.global_dates.push_back(date_label(e.stamp));
            continue;
        }
        auto it = std::find_if(tree.types.begin(), tree.types.end(),
                               [&](const auto& t) { return t.name == e.name; });
        // Types stand in the order of their first entry and dates in log order. The insertion
        // returns the new element, so the line below serves old and new types alike.
        if (it == tree.types.end()) it = tree.types.insert(tree.types.end(), {e.name, {}});
        it->dates.push_back(date_label(e.stamp));
    }
    return true;
}

// True means that the index has the entry; if the log itself cannot be read then, the text stays
// empty.
bool read_log_entry(std::string_view home, std::string_view name, std::string_view label,
                    LogEntryRef& entry, std::string& text) {
    text.clear();
    if (!find_in_log_index(index_path(home), name, label_stamp(label), entry)) return false;
    if (const std::optional<std::string> bytes = sys::read_all(log_file_path(home, kLogFileName))) {
        text = entry_text(*bytes, entry.offset);
    }
    return true;
}

// Drops the first line_offset lines and the first column_offset characters of each remaining line.
// A line too short for the column offset still keeps its break: "abc" and "de" at column 2 give
// "c" and an empty line, so the lines keep their places.
std::string shown_text(std::string_view text, int line_offset, int column_offset) {
    std::string out;
    int line = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        const bool has_break = lf != std::string_view::npos;
        if (!has_break) lf = text.size();
        if (line >= line_offset) {
            const std::string_view body = text.substr(at, lf - at);
            if (static_cast<int>(body.size()) > column_offset)
                out += body.substr(std::max(column_offset, 0));
            if (has_break) out += '\n';
        }
        ++line;
        at = lf + 1;
    }
    return out;
}

int count_lines(std::string_view text) {
    // Counts line breaks, which fits entry_text because it ends each line with one.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int widest_line(std::string_view text) {
    int widest = 0, run = 0;
    for (char c : text) {
        ++run;  // the line break counts with its line
        if (c == '\n') {
            widest = std::max(widest, run);
            run = 0;
        }
    }
    return std::max(widest, run);
}

int scroll_page(int visible, int total) {
    // The share of the text that is visible, on the 0 to 100 range of the bar: 20 of 80 lines give
    // 25 + 1 = 26. When all of it fits, 101 exceeds the range; this branch also takes a total of 0
    // and so avoids dividing by it.
    return visible < total ? visible * 100 / total + 1 : 101;
}

// With 20 of 80 lines visible one step is 100 / 20 = 5: a position of 10 moves forward to 15, and
// the offset becomes 15 * 80 / 100 = 12.
ScrollResult scroll_step(ScrollCode code, int position, int thumb, int visible, int total) {
    const int step = 100 / std::max(visible, 1);
    switch (code) {
        case ScrollCode::line_back:
            position = std::max(position - step, 0);
            break;
        case ScrollCode::line_forward:
            position = std::min(position + step, 100);
            break;
        case ScrollCode::thumb:
            position = std::clamp(thumb, 0, 100);
            break;
        case ScrollCode::other:
            // Unhandled: the caller must use neither the position nor the offset.
            return {position, 0, false};
    }
    int offset = std::max(position * total / 100, 0);
    // Keeps the last page full: position 100 of 80 lines would give offset 80, but with 20 visible
    // it stops at 60.
    if (total > visible)
        offset = std::min(offset, total - visible);
    else
        offset = 0;
    return {position, offset, true};
}

bool restore_from_log_entry(LoadedType& loaded, std::string_view home, const std::string& type_name,
                            const std::string& backup_name) {
    // The name comes from the log's text and becomes a table key, so it is checked before the log
    // copies are opened.
    if (!usable_type_name(type_name) || backup_name.empty()) return false;
    open_log_copies();
    // The result is kept until the copies are closed, so they are closed after a refusal as well
    // as after a restore.
    const bool restored = restore_open(loaded, home, type_name, backup_name);
    close_log_copies();
    return restored;
}

}  // namespace changelog
