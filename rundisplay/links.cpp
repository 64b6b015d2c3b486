/*
 * Holds the table of functions that the level tests call; installing replaces all entries
 * together, and the check names those that link_installed rejects, in a fixed order.
 */
#include "rundisplay/links.h"

LevelTestLinks g_level_test_links;

void install_level_test_links(const LevelTestLinks& links) {
    g_level_test_links = links;
}

std::vector<std::string> missing_level_test_links() {
    const LevelTestLinks& links = g_level_test_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(LevelTestLinks) == 2 * sizeof(void*));
    std::vector<std::string> missing;
    if (!link_installed(links.write_ave_log_line)) missing.push_back("write_ave_log_line");
    if (!link_installed(links.band_average_defined)) missing.push_back("band_average_defined");
    return missing;
}
