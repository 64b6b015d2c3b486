#include "curves/curves_state.h"

std::int16_t g_fit_shift;
std::int16_t g_sen_point;
std::int16_t g_limits_smoothed[SYSTEM_COUNT][GROUP_COUNT];
std::int16_t g_group_smoothing[GROUP_COUNT];
std::int16_t g_system_number;
PointEditState g_point_edit;
CurveLinks g_curve_links;

std::vector<std::string> missing_entries(const CurveLinks& links) {
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(CurveLinks) == 1 * sizeof(void*));
    std::vector<std::string> missing;
    if (!link_installed(links.c2_point_to_current_db)) missing.push_back("c2_point_to_current_db");
    return missing;
}
