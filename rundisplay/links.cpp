#include "rundisplay/links.h"

LevelTestLinks g_level_test_links;

std::vector<std::string> missing_entries(const LevelTestLinks& links) {
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(LevelTestLinks) == 1 * sizeof(void*));
    std::vector<std::string> missing;
    if (!link_installed(links.write_ave_log_line)) missing.push_back("write_ave_log_line");
    return missing;
}
