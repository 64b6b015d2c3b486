#pragma once

#include "typedb/type_setup.h"

struct LoadedType;
// Curves on the scale of their graph panel: the scaled copy of a curve that
// the plotter erases after an edit, and the automatic dB SPL range of the
// channels and of THD.

// Zoom of a level panel by display range 0..7 (80 dB over the span).
inline constexpr double LEVEL_ZOOM[8] = {1.0, 8.0 / 7.0, 4.0 / 3.0, 1.6, 2.0, 8.0 / 3.0, 4.0, 8.0};
// Zoom of channel C's own panel by display range 0..4.
inline constexpr double CHANNEL_C_ZOOM[5] = {1.0, 1.25, 5.0 / 3.0, 2.5, 5.0};
// Top of SPL range r in dB SPL.
inline constexpr double SPL_RANGE_TOPS[16] = {210, 200, 190, 180, 170, 160, 150, 140,
                                              130, 120, 110, 100, 90,  80,  70,  60};

// The display range and offset group g of system s is drawn and read at: the
// type's own, or 0 while a view shows the group at full scale.
int shown_range(const LoadedType& loaded, int system, int group);
int shown_offset(const LoadedType& loaded, int system, int group);

// Fills gfx_old_x with the curve of the active system that `code` names for
// channel ch, scaled by its panel's display range and offset. A code without
// a scaled copy leaves gfx_old_x as it is.
void scale_curve_to_buffer(LoadedType& loaded, int code, int ch);

// The automatic SPL range of an input at gain range `gain` read through a
// microphone of `mic_sensitivity`: the range 0..15 whose top is the next 10
// dB SPL above the input's full scale, and the shift down to it in dB and in
// curve codes.
struct SplRange {
    int range = 0;
    double shift_db = 0;
    int steps = 0;
};
SplRange spl_range_of(double mic_sensitivity, int gain);
// The microphone sensitivity of measuring input `input` (a MUX code).
double mic_sensitivity_of_input(int input);
// The codes by which the curves of group g (limits and the measured curve)
// of system s are held below their stored scale: the shift of a channel A, B
// or D, or of THD, shown in dB SPL; 0 for every other group and scale.
int held_shift_steps(const TypeSetup& setup, int system, int group);

// Ranges channels A, B and D of system s shown in dB SPL and moves their
// curves down by the shift (mode 1: the limits only, else limits and data).
void auto_range_channels(LoadedType& loaded, int system, int mode);
// Moves those curves back up by the recorded shift.
void apply_channel_offsets(LoadedType& loaded, int system);
// The same for the THD panel: mode -1 the THD curve only, 0 curve and limits,
// 1 the limits only.
void auto_range_thd(LoadedType& loaded, int system, int mode);
void apply_thd_offset(LoadedType& loaded, int system);
