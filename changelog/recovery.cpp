#include "changelog/recovery.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "app/boxes.h"
#include "app/change_log_file.h"
#include "changelog/clean_up.h"
#include "changelog/log_index.h"
#include "platform/sys/files.h"
#include "typedb/type_change.h"

namespace changelog {

namespace {

// The backup names of the entries written since the change began.
std::set<std::string, std::less<>> backups_named_since(std::string_view home, std::uint64_t from) {
    std::set<std::string, std::less<>> named;
    if (const std::optional<std::string> bytes = sys::read_all(log_file_path(home, kLogFileName))) {
        for (const LogEntryRef& e : parse_change_log(*bytes)) {
            if (static_cast<std::uint64_t>(e.offset) >= from && !e.backup.empty())
                named.insert(e.backup);
        }
    }
    return named;
}

bool undo_types(std::string_view home, const UnfinishedChange& c) {
    const auto named = backups_named_since(home, c.log_length);
    if (!undo_unfinished_change(c,
                                [&](std::string_view backup) { return named.count(backup) > 0; }))
        return false;
    note_undone_change(c.kind, c.names, true);
    return true;
}

}  // namespace

bool finish_unfinished_change(std::string_view home) {
    const std::optional<UnfinishedChange> c = read_unfinished_change();
    if (!c) return true;
    bool done;
    switch (c->kind) {
        case ChangeKind::clean_up: {
            const long day = c->args.empty() ? -1 : std::atol(c->args[0].c_str());
            done = day >= 0 && finish_clean_up(home, day);
            if (done)
                write_log_note(home, "Log clean-up up to " + c->args[0] +
                                         " was interrupted and finished at start-up");
            break;
        }
        case ChangeKind::files:
        case ChangeKind::install:
            done = finish_unfinished_files(*c);
            if (done && c->args.size() >= 3)
                write_log_note(home, std::string("Media set ") + c->args[1] +
                                         (c->kind == ChangeKind::install
                                              ? " was interrupted and put in place at start-up"
                                              : " was interrupted and not written"));
            break;
        default:
            done = undo_types(home, *c);
    }
    if (done && remove_change_mark()) return true;
    show_error(
        "An unfinished change of types (LOG\\V7_TYPE.JNL) could not be brought to an end.\n"
        "It is tried again at the next start of the program.");
    return false;
}

}  // namespace changelog
