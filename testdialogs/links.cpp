#include "testdialogs/links.h"

TestDialogsLinks g_testdialogs_links;

std::vector<std::string> missing_entries(const TestDialogsLinks& links) {
    std::vector<std::string> missing;
    if (!link_installed(links.make_thd_relative_curve))
        missing.push_back("make_thd_relative_curve");
    if (!link_installed(links.make_hi2_relative_curve))
        missing.push_back("make_hi2_relative_curve");
    return missing;
}
