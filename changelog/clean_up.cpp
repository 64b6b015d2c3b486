/*
 * Drops old entries from the change log and old backups from the LOG copies, and cuts an
 * unfinished last entry off the log. clean_log_data sets the mark, lets finish_clean_up do both
 * parts and then takes the mark away. Clean-up and repair each build the new log text in memory
 * and pass it to replace_change_log, which does the writing for both.
 */
#include "changelog/clean_up.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dir_files.h"
#include "changelog/backup.h"
#include "changelog/log_index.h"
#include "changelog/stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/text_lines.h"
#include "typedb/type_change.h"

namespace changelog {

namespace {

// While this is null, fails() lets each step go ahead.
CleanUpFault g_fault = nullptr;

bool fails(const char* step) {
    return g_fault && g_fault(step);
}

// Copies the byte ranges of the entries dated after the day, so they stay exactly as written: with
// 20240131, an entry of that day goes and one of 20240201 stays.
bool rewrite_log(std::string_view home, long day) {
    const std::optional<std::string> bytes = sys::read_all(log_file_path(home, kLogFileName));
    if (!bytes) return true;  // no log: the tables are cleaned all the same
    std::string kept;
    for (const LogEntryRef& e : parse_change_log(*bytes)) {
        if (stamp_day(e.stamp) > day) kept.append(*bytes, e.offset, e.end - e.offset);
    }
    std::string why;
    if (replace_change_log(home, kept, &why)) return true;
    show_error("The change log LOG\\V7_LOG.TXT could not be rewritten; it was left as it was.\n" +
               why);
    return false;
}

}  // namespace

bool replace_change_log(std::string_view home, std::string_view bytes, std::string* why) {
    const std::string new_path = log_file_path(home, "V7_NEW.TXT");
    const std::string log_path = log_file_path(home, kLogFileName);
    std::string failed_path = new_path;
    int err = 0;
    // Holds on to the first error only, since the calls made after a failure can change errno.
    auto note = [&](bool ok) {
        if (!ok && err == 0) err = errno;
        return ok;
    };
    std::FILE* f = sys::open_file(new_path, "wb");
    bool ok = note(f != nullptr);
    if (ok) {
        // A short write need not set errno, and an older value must not be reported as its reason.
        errno = 0;
        ok = !fails("write") && note(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
        // Flush and close stand to the left of &&, so they run even after a failed write.
        ok = note(sys::flush_to_disk(f)) && ok;
        ok = note(std::fclose(f) == 0) && ok;
    }
    if (ok && !fails("replace")) {
        failed_path = log_path;
        ok = note(sys::replace_file(new_path, log_path) == 0);
    } else {
        ok = false;
    }
    if (!ok) {
        sys::remove_file(new_path);
        if (why) *why = station_file_name(home, failed_path) + sys::reason_line(err);
    }
    return ok;
}

bool repair_change_log(std::string_view home) {
    const std::optional<std::string> bytes = sys::read_all(log_file_path(home, kLogFileName));
    if (!bytes) return true;
    const std::vector<LogEntryRef> entries = parse_change_log(*bytes);
    // With no whole entry the cut is at 0 and the entire file is the tail.
    const std::size_t end = entries.empty() ? 0 : static_cast<std::size_t>(entries.back().end);
    // What follows the last whole entry: blank lines and earlier notes stay.
    std::string_view tail = std::string_view(*bytes).substr(end);
    bool unfinished = false;
    for (const std::string_view line : sys::text_lines(tail))
        if (!line.empty() && line.substr(0, kRepairNote.size()) != kRepairNote) unfinished = true;
    if (!unfinished) return true;
    std::string repaired = bytes->substr(0, end);
    repaired += std::string(kRepairNote) + "\r\n";
    return replace_change_log(home, repaired);
}

CleanUpFault set_clean_up_fault(CleanUpFault fault) {
    CleanUpFault previous = g_fault;
    g_fault = fault;
    return previous;
}

long chosen_day(int yy, int month, int day) {
    // The result orders like the date: year 2024, month 3 and day 7 give 20240307.
    return full_year(yy) * 10000L + month * 100L + day;
}

bool clean_log_data(std::string_view home, long day) {
    if (!write_change_mark(ChangeKind::clean_up, {std::to_string(day)})) return false;
    const bool done = finish_clean_up(home, day);
    // A failure was reported and the clean-up can be asked again; the mark
    // is there for a crash.
    remove_change_mark();
    return done;
}

bool finish_clean_up(std::string_view home, long day) {
    // The tables are cleaned even if the log failed; the results are joined only at the end.
    const bool log_ok = rewrite_log(home, day);
    const bool opened = open_log_copies();
    const bool tables_ok = delete_backups_up_to(day);
    close_log_copies();
    return log_ok && opened && tables_ok;
}

}  // namespace changelog
