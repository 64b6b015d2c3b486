/*
 * Brings a change of types that was cut short to an end when the program starts. The mark read
 * back decides the path: a whole one is finished or undone according to its kind and then removed,
 * a damaged one is only reported and put aside. The change log serves as evidence, since entries
 * at or past the log length kept in the mark tell which backups the change had already named. A
 * failing step returns false up the chain, and the mark is normally still there for the next
 * start.
 */
#include "changelog/recovery.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/change_log_file.h"
#include "changelog/clean_up.h"
#include "changelog/log_index.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/text_lines.h"
#include "typedb/type_change.h"
#include "typedb/whole_types.h"

namespace changelog {

namespace {

// The entries written since the change began.
std::vector<LogEntryRef> entries_since(std::string_view home, std::uint64_t from) {
    // The log is read again on each call, so entries written in between are seen. `from` is a byte
    // offset: with a log of 1200 bytes at the start of the change, an entry at 1200 is the first
    // that belongs to it. An unreadable log gives no entries.
    std::vector<LogEntryRef> since;
    if (const std::optional<std::string> bytes = sys::read_all(log_file_path(home, kLogFileName))) {
        for (LogEntryRef& e : parse_change_log(*bytes))
            if (static_cast<std::uint64_t>(e.offset) >= from) since.push_back(std::move(e));
    }
    return since;
}

// std::less<> lets the callers look up a string_view without building a string for it.
std::set<std::string, std::less<>> backups_named_since(std::string_view home, std::uint64_t from) {
    std::set<std::string, std::less<>> named;
    for (const LogEntryRef& e : entries_since(home, from))
        if (!e.backup.empty()) named.insert(e.backup);
    return named;
}

// Names may be padded with blanks, so both sides of a comparison go through here. For a name of
// blanks only, the search gives npos, and adding 1 wraps to 0, which yields an empty string.
std::string trimmed(std::string_view name) {
    return std::string(name.substr(0, name.find_last_not_of(' ') + 1));
}

// The backup of the first entry of the type since the change began: the
// type as it was before it.
std::string backup_since(std::string_view home, std::uint64_t from, std::string_view name) {
    // The first match wins: a later entry of the same type could name a backup taken after the
    // change had already begun to alter it.
    for (const LogEntryRef& e : entries_since(home, from))
        if (trimmed(e.name) == trimmed(name) && !e.backup.empty()) return e.backup;
    return {};
}

// The backup named by the type's last entry that names one.
std::string last_backup(std::string_view home, std::string_view name) {
    // Searches the whole log from offset 0 and lets later matches overwrite earlier ones, so the
    // newest named backup remains; empty when there is none.
    std::string backup;
    for (const LogEntryRef& e : entries_since(home, 0))
        if (trimmed(e.name) == trimmed(name) && !e.backup.empty()) backup = e.backup;
    return backup;
}

// What became of one type of a damaged mark.
std::string damaged_type_state(std::string_view home, const UnfinishedChange& c, std::size_t n,
                               const std::optional<std::vector<std::vector<int>>>& changed) {
    // No value means that it could not be determined what changed, which is different from an
    // empty list for the type. `n` indexes both `changed` and the names of the mark, so the two
    // must run in parallel.
    if (!changed) return "it may be only partly changed";
    const std::vector<int>& tables = (*changed)[n];
    if (tables.empty()) return "it is as it was before it";
    std::string s = "it changed in";
    for (std::size_t i = 0; i < tables.size(); ++i)
        s += std::string(i ? ", " : " ") + type_table_name(tables[i]);
    const std::string backup = backup_since(home, c.log_length, c.names[n]);
    return s + ", perhaps only in part: restore it from " +
           (backup.empty() ? std::string("a LOG backup") : "the LOG backup " + backup);
}

// What is wrong with a type that is not whole, and where it is kept whole.
std::string incomplete_type_state(std::string_view home, const IncompleteType& t) {
    std::string s = "it is not whole (";
    for (std::size_t i = 0; i < t.faults.size(); ++i) s += (i ? "; " : "") + t.faults[i];
    const std::string backup = last_backup(home, t.name);
    return s + "): " +
           (backup.empty() ? std::string("no LOG backup of it is named in the change log")
                           : "restore it from the LOG backup " + backup);
}

constexpr std::string_view kDamagedMark =
    "The mark of an unfinished change of types, LOG\\V7_TYPE.JNL, is damaged and was put aside "
    "as LOG\\V7_TYPE.BAD.\n";
constexpr std::string_view kUnreadableNote =
    "The mark of an unfinished change of types was damaged: no type could be read from it; it "
    "was put aside as LOG\\V7_TYPE.BAD";

void note_damaged_type(std::string_view home, std::string_view kind, std::string_view name,
                       std::string_view state) {
    write_log_note(home, "Type: " + std::string(name) + "\nUnfinished " + std::string(kind) +
                             " of this type not undone at start-up, its mark being damaged "
                             "(LOG\\V7_TYPE.BAD): " +
                             std::string(state));
}

// A mark without a name left in it: the types of the tables that are not
// whole stand in for the names it lost.
std::string report_unreadable_mark(std::string_view home,
                                   const std::optional<std::vector<IncompleteType>>& incomplete) {
    // Three outcomes are kept apart: no value when the tables could not be checked, an empty list
    // when every type has its records, and otherwise the types at fault. The first must be tested
    // before the list is used.
    if (!incomplete) {
        write_log_note(home, std::string(kUnreadableNote));
        return "No type could be read from it: the types it names may be only partly changed.";
    }
    if (incomplete->empty()) {
        write_log_note(home, std::string(kUnreadableNote) + "; every stored type has its records");
        return "No type could be read from it, and every stored type has its records: a type it "
               "changed in place may still be only partly changed.";
    }
    write_log_note(home, std::string(kUnreadableNote));
    std::string box = "No type could be read from it; these types are not whole:";
    for (const IncompleteType& t : *incomplete) {
        const std::string state = incomplete_type_state(home, t);
        note_damaged_type(home, "change", t.name, state);
        box += "\n" + trimmed(t.name) + ": " + state;
    }
    return box;
}

// A mark whose before-image is lost undoes nothing: it names its types and
// what became of each, in a box and in the change log.
bool report_damaged_mark(std::string_view home, const UnfinishedChange& c) {
    // Filled in the order of c.names and read by the same index when the box is built.
    std::vector<std::string> states;
    std::optional<std::vector<IncompleteType>> incomplete;
    // The findings are gathered before the mark is put aside and before a note is written.
    if (c.state == MarkState::unreadable) incomplete = incomplete_types();
    if (c.state == MarkState::types_only) {
        const auto named = backups_named_since(home, c.log_length);
        // Tells by the log which backups of the change are named there. A failure returns with the
        // mark still in place, so the next start can try again.
        if (!remove_unnamed_backups(
                c, [&](std::string_view backup) { return named.count(backup) > 0; }))
            return false;
        const auto changed = tables_changed_since(c);
        for (std::size_t n = 0; n < c.names.size(); ++n)
            states.push_back(damaged_type_state(home, c, n, changed));
    }
    // Comes before the notes and the box: if the mark cannot be put aside, nothing has been logged
    // yet, and a retry does not repeat notes already written.
    if (!put_aside_damaged_mark()) return false;
    std::string box(kDamagedMark);
    if (c.state == MarkState::unreadable) {
        box += report_unreadable_mark(home, incomplete);
    } else {
        box += std::string("The types of its ") + change_kind_words(c.kind) + " were not put back:";
        for (std::size_t n = 0; n < c.names.size(); ++n) {
            note_damaged_type(home, change_kind_words(c.kind), c.names[n], states[n]);
            box += "\n" + trimmed(c.names[n]) + ": " + states[n];
        }
    }
    show_error(box);
    return true;
}

bool undo_types(std::string_view home, const UnfinishedChange& c) {
    // Collected before the undoing starts and captured by reference below, so it has to live until
    // that call returns.
    const auto named = backups_named_since(home, c.log_length);
    if (!undo_unfinished_change(c,
                                [&](std::string_view backup) { return named.count(backup) > 0; }))
        return false;
    // Reached only when the undoing succeeded, so the log does not claim an undo that failed.
    note_undone_change(c.kind, c.names, true);
    return true;
}

bool end_change(std::string_view home, const UnfinishedChange& c) {
    switch (c.kind) {
        case ChangeKind::clean_up: {
            // A day of the form YYYYMMDD, as the clean-up wrote it.
            const auto day = c.args.empty() ? std::nullopt : sys::digits_number(c.args[0]);
            // A missing or non-numeric day, or one past the upper bound, ends in false and leaves
            // the mark in place. The bound also keeps the value within a 32-bit long before the
            // cast.
            if (!day || *day > 99991231 || !finish_clean_up(home, static_cast<long>(*day)))
                return false;
            write_log_note(home, "Log clean-up up to " + c.args[0] +
                                     " was interrupted and finished at start-up");
            return true;
        }
        case ChangeKind::files:
        case ChangeKind::install:
            // Both kinds are finished by the same call and differ only in the note. A mark with
            // fewer than three arguments is still finished, just without a note.
            if (!finish_unfinished_files(c)) return false;
            if (c.args.size() >= 3)
                write_log_note(home, std::string("Media set ") + c.args[1] +
                                         (c.kind == ChangeKind::install
                                              ? " was interrupted and put in place at start-up"
                                              : " was interrupted and not written"));
            return true;
        // The remaining kinds are rolled back to the state before the change, not completed.
        default:
            return undo_types(home, c);
    }
}

}  // namespace

// True when there was nothing to do or the mark was dealt with; false when it could not be, after
// an error box.
bool finish_unfinished_change(std::string_view home) {
    const std::optional<UnfinishedChange> c = read_unfinished_change();
    if (!c) return true;
    // What the table engine meets first goes into the one box.
    dbase::HeldReports held;
    // The mark is removed only after end_change succeeded. Should the removal itself fail, the
    // same change is run again at the next start, so its steps have to bear being repeated. The
    // damaged path puts its mark aside itself.
    if (c->state == MarkState::whole ? end_change(home, *c) && remove_change_mark()
                                     : report_damaged_mark(home, *c)) {
        // On success the held messages are taken and dropped; only the failure path below shows
        // them.
        held.take();
        return true;
    }
    std::string first = held.take();
    if (!first.empty()) first += "\n";
    show_error(
        "An unfinished change of types (LOG\\V7_TYPE.JNL) could not be brought to an end:\n" +
        first + "The next start of the program tries it again; the program goes on.");
    return false;
}

}  // namespace changelog
