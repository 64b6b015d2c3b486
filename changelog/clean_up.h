#pragma once
// The clean-up of old log data: every entry and every type backup dated on
// or before a chosen day leaves the change log and the LOG copies.

#include <string_view>

namespace changelog {

// `chosen_day` is YYYYMMDD. The log is rewritten beside the old one
// (V7_NEW.TXT), flushed and only then put in its place, so that a failure at
// any point leaves the old log whole. False when the log could not be
// rewritten or a LOG copy could not be cleaned.
// A mark (typedb/type_change.h) is kept while it runs, so that a crash in
// it is finished at the next start.
bool clean_log_data(std::string_view home, long chosen_day);
// The same without the mark: the start-up's finish of a clean-up.
bool finish_clean_up(std::string_view home, long chosen_day);

// The day YYYYMMDD chosen in the dialog as two-digit year, month and day.
long chosen_day(int yy, int month, int day);

// Puts `bytes` in place of the change log: written beside it (V7_NEW.TXT),
// flushed, then renamed over it; on any failure the old log stays. True when
// the new log is in place; else `why` (when given) names the file that failed
// and the system's reason.
bool replace_change_log(std::string_view home, std::string_view bytes, std::string* why = nullptr);

// The start-up check of the change log: an entry that a crash cut short (a
// tail after the last closing line) is taken out, and a line after the last
// whole entry says so. False when the log could not be rewritten.
inline constexpr std::string_view kRepairNote = "Unfinished change-log entry removed at start-up";
bool repair_change_log(std::string_view home);

// Test seam: called before each step of the rewrite ("write", "replace");
// true makes that step fail as a crash there would stop it.
using CleanUpFault = bool (*)(const char* step);
CleanUpFault set_clean_up_fault(CleanUpFault fault);

}  // namespace changelog
