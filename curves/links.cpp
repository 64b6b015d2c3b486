/*
 * Keeps the one global link table: start-up copies a whole table in, the lookups read it, and the
 * check names entries still at their defaults.
 */
#include "curves/links.h"

#include "curves/frequencies.h"

CurveLinks g_curve_links;

void install_curve_links(const CurveLinks& links) {
    g_curve_links = links;
}

std::vector<std::string> missing_curve_links() {
    const CurveLinks& links = g_curve_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(CurveLinks) == 2 * sizeof(void*));
    std::vector<std::string> missing;
    if (!link_installed(links.c2_point_to_current_db)) missing.push_back("c2_point_to_current_db");
    if (links.point_frequency_table == kNoFrequencies) missing.push_back("point_frequency_table");
    return missing;
}

const float* point_frequencies(int system) {
    // Before installation this is a row of zeros; system must stay below SYSTEM_COUNT.
    return g_curve_links.point_frequency_table[system];
}
