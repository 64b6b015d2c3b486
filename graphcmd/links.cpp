/*
 * Holds the table through which the graph commands reach other subsystems. Installing copies a
 * whole table over it, so an entry left unset in the new one does not keep its earlier value. The
 * check afterwards returns the names of entries still missing.
 */
#include "graphcmd/links.h"

GraphCmdLinks g_graphcmd_links;

void install_graphcmd_links(const GraphCmdLinks& links) {
    g_graphcmd_links = links;
}

std::vector<std::string> missing_graphcmd_links() {
    const GraphCmdLinks& links = g_graphcmd_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(GraphCmdLinks) == 16 * sizeof(void*));
    std::vector<std::string> missing;
#define Z950_CHECK(entry) \
    if (!link_installed(links.entry)) missing.push_back(#entry)
// These entries are plain pointers that start as null instead of missing_link, so they need their
// own test.
#define Z950_CHECK_PTR(entry) \
    if (links.entry == nullptr) missing.push_back(#entry)
    Z950_CHECK(set_tone_to_point);
    Z950_CHECK(convert_level_offset);
    Z950_CHECK(set_output_level_all);
    Z950_CHECK(start_continuous_run);
    Z950_CHECK(stop_run);
    Z950_CHECK_PTR(fb_monitor_on);
    Z950_CHECK_PTR(fb_monitor_channel);
    Z950_CHECK_PTR(fb_monitor_changed);
    Z950_CHECK(draw_band_average_result);
    Z950_CHECK(draw_ave_results);
    Z950_CHECK(start_edit_submode);
    Z950_CHECK(reference_measured);
    Z950_CHECK(measure_compensated);
    Z950_CHECK(clear_ai_include_flags);
    Z950_CHECK(write_change_log);
    Z950_CHECK(ask_user_key_code);
#undef Z950_CHECK_PTR
#undef Z950_CHECK
    return missing;
}
