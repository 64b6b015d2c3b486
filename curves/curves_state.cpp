#include "curves/curves_state.h"

std::int16_t g_fit_shift;
std::int16_t g_sen_point;
std::int16_t g_limits_smoothed[SYSTEM_COUNT][GROUP_COUNT];
std::int16_t g_group_smoothing[GROUP_COUNT];
std::int16_t g_system_number;
PointEditState g_point_edit;
CurveLinks g_curve_links;
