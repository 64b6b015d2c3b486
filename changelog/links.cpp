/*
 * Holds the one table of functions through which the change log reaches the adaptive limits, and
 * lists by name the entries that are not installed.
 */
#include "changelog/links.h"

namespace changelog {

ChangeLogLinks g_change_log_links;

// Replaces the whole table: an entry not set in links becomes missing_link, even if it was
// installed before.
void install_change_log_links(const ChangeLogLinks& links) {
    g_change_log_links = links;
}

std::vector<std::string> missing_change_log_links() {
    const ChangeLogLinks& links = g_change_log_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(ChangeLogLinks) == 6 * sizeof(void*));
    std::vector<std::string> missing;
#define Z950_CHECK(entry) \
    if (!link_installed(links.entry)) missing.push_back(#entry)
    Z950_CHECK(log_ai_changes);
    Z950_CHECK(backup_ai_records);
    Z950_CHECK(restore_ai_records);
    Z950_CHECK(delete_ai_backups_up_to);
    Z950_CHECK(read_ai_setup_record);
    Z950_CHECK(read_ai_curves);
#undef Z950_CHECK
    return missing;
}

}  // namespace changelog
