/*
 * Holds the global link table, replaces it as a whole on installation and reports by name the
 * entries not installed.
 */
#include "testdialogs/links.h"

TestDialogsLinks g_testdialogs_links;

void install_testdialogs_links(const TestDialogsLinks& links) {
    g_testdialogs_links = links;
}

// A new entry in TestDialogsLinks needs its own check here, or its absence goes unreported.
std::vector<std::string> missing_testdialogs_links() {
    const TestDialogsLinks& links = g_testdialogs_links;
    std::vector<std::string> missing;
    if (!link_installed(links.make_thd_relative_curve))
        missing.push_back("make_thd_relative_curve");
    if (!link_installed(links.make_hi2_relative_curve))
        missing.push_back("make_hi2_relative_curve");
    return missing;
}
