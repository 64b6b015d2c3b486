#pragma once
// What the run, the change log and the type database take from the adaptive
// limits, in the form their link tables name.

#include <cstdint>
#include <string>

struct LoadedType;

namespace changelog {
class EntryWriter;
}

// The type just loaded into system s at chain step t: its adaptive setup
// and, when its adaptive limits are on, its averages, with the limits just
// loaded kept as the saved limits and moved by the drift.
void load_adaptive_limits(LoadedType& loaded, const char* type_name, int s, int t);
// An approved unit of system s at step t whose type's adaptive limits are
// on: the working limits back to the saved ones, the unit folded into the
// running averages (the limits move with them), counted, and the counts and
// running averages stored. Empty; or, when the tables could not take them,
// the file and the reason, what became of the averages and the program's
// own message, in lines: the averages, counts and limits are then as before
// the unit, and the tables set back to them where they can be.
std::string learn_adaptive_limits(LoadedType& loaded, const char* type_name, int s, int t);

// The adaptive lines of a change-log entry: the stored AI switch and
// run-active flags compared with system 0; adds 1 to *changed_items a line.
void log_ai_changes(const LoadedType& loaded, std::int16_t* changed_items,
                    changelog::EntryWriter& out, const char* type_name, int reason);
// A type's records to and from the open LOG copies; true when every record
// found was copied.
bool backup_ai_records(const char* type_name, const char* backup_name);
bool restore_ai_records(const char* backup_name, const char* type_name);
// Deletes the backups dated on or before the day (YYYYMMDD) from the open AI
// LOG copies and packs them.
bool delete_ai_backups_up_to(long day);
