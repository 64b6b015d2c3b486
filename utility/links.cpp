/*
 * Holds the single table of functions through which the Utility mode calls other subsystems;
 * installing replaces it as a whole, and entries left at their default are reported by name.
 */
#include "utility/links.h"

UtilityLinks g_utility_links;

void install_utility_links(const UtilityLinks& links) {
    g_utility_links = links;
}

std::vector<std::string> missing_utility_links() {
    // A new table entry needs its own check here to be reported.
    const UtilityLinks& links = g_utility_links;
    std::vector<std::string> missing;
    if (!link_installed(links.delete_ai_type)) missing.push_back("delete_ai_type");
    if (!link_installed(links.plan_point_frequencies)) missing.push_back("plan_point_frequencies");
    if (!link_installed(links.run_reference_utility)) missing.push_back("run_reference_utility");
    if (!link_installed(links.export_types_to_text)) missing.push_back("export_types_to_text");
    if (!link_installed(links.import_setup_text)) missing.push_back("import_setup_text");
    return missing;
}
