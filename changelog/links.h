#pragma once
// The change log's link table.

#include <cstdint>
#include <string>
#include <vector>

#include "app/link_table.h"

struct LoadedType;

namespace changelog {

class EntryWriter;

// Services of the adaptive limits, which build on the change log; the shell
// installs every entry at start-up (see app/link_table.h). The opening and
// closing of the AI LOG copies are the type database's links.
struct ChangeLogLinks {
    // The adaptive lines of an entry (AI switch and run-active flags); adds 1
    // to *changed_items per changed item.
    void (*log_ai_changes)(const LoadedType& loaded, std::int16_t* changed_items, EntryWriter& out,
                           const char* type_name, int reason) = missing_link;
    // AI_SETUP and AI_CURVE records of a type copied to and from their LOG
    // copies (open); true when every record was copied.
    bool (*backup_ai_records)(const char* type_name, const char* backup_name) = missing_link;
    bool (*restore_ai_records)(const char* backup_name, const char* type_name) = missing_link;
    // Deletes the backups dated on or before the day (YYYYMMDD) from the open
    // AI LOG copies and packs them; true when both were cleaned.
    bool (*delete_ai_backups_up_to)(long day) = missing_link;
    // The type's adaptive setup and curves into system s: 0, else non-zero.
    std::int16_t (*read_ai_setup_record)(LoadedType& loaded, const char* type_name,
                                         int system) = missing_link;
    std::int16_t (*read_ai_curves)(LoadedType& loaded, const char* type_name,
                                   int system) = missing_link;
};
extern ChangeLogLinks g_change_log_links;
// The start-up installs the whole table at once.
void install_change_log_links(const ChangeLogLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_change_log_links();

}  // namespace changelog
