#pragma once
// Edit primitives of one curve, named by its curve code (curves/curve_codes.h)
// and channel or group ch. They work on the first system's curves and its
// POINT points, as the Setup mode windows do; each first leaves the curve as
// displayed in gfx_old_x where the plotter needs it. Every written value is
// clamped to 0..4095.

#include <cstdint>

struct LoadedType;

// Whole-curve shifts by `steps` (may be negative; 4096 empties a curve).
// Codes 1, 2, 3, 5, 12, 19, 20-23, 34, 35-37, 43-45, 51-53, 59, 60, 61-63,
// 73-75.
void shift_curve_down(LoadedType& loaded, int code, int ch, int steps);
void shift_curve_up(LoadedType& loaded, int code, int ch, int steps);
// The same shift (delta added) on the blocks of system s.
void shift_system_curve(LoadedType& loaded, int system, int code, int ch, long long delta);

// Shifts the points between the two marks, both included; a mark of -1
// stands before the first point. Codes as the whole-curve shifts.
void move_marked_part_down(LoadedType& loaded, int code, int ch, int steps, int mark1, int mark2);
void move_marked_part_up(LoadedType& loaded, int code, int ch, int steps, int mark1, int mark2);

// The remaining primitives take the limit codes 1, 2, 20-23, 35, 36, 43, 44,
// 51, 52, 60, 61, 62, 73, 74 (line interpolation also 71, the Hi-2 lower
// limit); another code changes nothing.

// Raise or lower one point.
void edit_points_up(LoadedType& loaded, int code, int ch, int point, int steps);
void edit_points_down(LoadedType& loaded, int code, int ch, int point, int steps);
// Copy the point's value over the next (previous) `count` points; return the
// new cursor point, which wraps to the other end (changing nothing) when the
// copy would leave the curve.
int edit_points_right(LoadedType& loaded, int code, int ch, int point, int count);
int edit_points_left(LoadedType& loaded, int code, int ch, int point, int count);
// Add g_curves.point_edit's move step to the `count` points the cursor is about
// to pass, each point once per point edit.
void move_part_right(LoadedType& loaded, int code, int ch, int point, int count);
void move_part_left(LoadedType& loaded, int code, int ch, int point, int count);

// One limit point; get answers -1 for a code that is not a limit.
std::int16_t get_limit_point(const LoadedType& loaded, int ch, int code, int point);
void set_limit_point(LoadedType& loaded, int ch, int code, int point, int value);
// Sets channel ch's upper (kind 1) or lower (kind 2) limit to 2047.
void center_limit_curve(LoadedType& loaded, int ch, int kind);
// Straight line between the start point (with the value it had when the line
// was started) and the cursor point, which keeps its own value.
void interpolate_limit_line(LoadedType& loaded, int ch, int code, int point, int start_point,
                            int start_value);

// Copies and differences of a family's measured curve and limits. Data codes
// 6 (channel ch), 37, 45, 53, 63, 75; upper codes 1, 35, 43, 51, 61, 73;
// lower codes 2, 36, 44, 52, 62, 74. Differences are re-centred on 2047.
void copy_upper_to_data(LoadedType& loaded, int code, int ch);
void copy_lower_to_data(LoadedType& loaded, int code, int ch);
void copy_data_to_upper(LoadedType& loaded, int code, int ch);
void copy_data_to_lower(LoadedType& loaded, int code, int ch);
void subtract_upper_from_data(LoadedType& loaded, int code, int ch);
void subtract_data_from_lower(LoadedType& loaded, int code, int ch);
