#pragma once
// Limit and reference operations on the curves of a test system: the
// sensitivity fit, Include and Reset of the limit envelopes, the reference
// leveling and the compensation, master-compensation and output-compression
// curves.

#include <cstdint>

struct LoadedType;

namespace ui {
class Window;
}

// The test system an operation works on: 1 or 2 for systems 2 and 3 in
// multi-system operation, else 0.
short get_active_system_slot();

// The test point at or just below SEN_FREQ of system s at chain step k, on
// the grid of n log-spaced points; always a point of the curve.
std::int16_t sen_freq_point_index(const LoadedType& loaded, int system, int points, int step);

// Shifts channel A's measured curve between its limits when the shifted
// curve fits everywhere. fail_mask and step are those of the unit under
// test. Result: 2 x no-fit + outside (sensitivity point outside before the
// shift); sets g_curves.fit_shift and g_curves.sen_point.
int fit_curve_between_limits(LoadedType& loaded, int system, int points, std::int32_t fail_mask,
                             int step);

// Chooser answers of the limit blocks: 1..4 channels A..D, 5 all, 6 cancel,
// 7 second and 8 third limit, 9 C2, 10 phase, 11 THD, 12 noise check (upper
// curve only), 13 Bl, 14 R-23.
inline constexpr int kChooseAll = 5;
inline constexpr int kChooseCancel = 6;

// Widens the limits of the active system around the measured curves.
void include_measure_in_limits(LoadedType& loaded, int answer);
// Widens one block (by its chooser answer) of system s when its test is on.
void include_group_in_limits(LoadedType& loaded, int system, int block);
// Asks, then empties every limit envelope of the active system but Hi-2.
void reset_all_limits(LoadedType& loaded, ui::Window* parent);

// Target 0 works on input_data, target 1 on the unsmoothed copy input_data_2
// (only the groups whose data smoothing is on).
void compensate_measured_curve(LoadedType& loaded, int system, int points, int target);
void compensate_with_reference(LoadedType& loaded, int system, int points, int target);
void apply_master_comp_curve(LoadedType& loaded, int system, int points, int target);
void make_master_comp_curve(LoadedType& loaded, ui::Window* parent, int points);
void make_output_compress_curve(LoadedType& loaded, int system, int points);
