#pragma once

struct LoadedType;
// The scale step of a level channel of system 0 (SPL_GAIN, SPL_OLD): the
// New Value prompt sets it and the Gain Adjust window takes it back. 4096
// codes are 80 dB.

// Largest (from 0) or smallest (from 4096) of the first POINT points of one
// curve of channel g: kind 0 upper limit, 1 lower limit, 2 measured curve,
// 3 and 4 the second band's upper and lower limit, 5 and 6 the third band's.
int find_curve_maximum(const LoadedType& loaded, int channel, int kind);
int find_curve_minimum(const LoadedType& loaded, int channel, int kind);

// Room in dB above and below the measured code v of channel g, up to the
// highest and lowest point of its curves (the bands too for channel A with
// extra limits on).
struct GainRoom {
    double above = 0, below = 0;
};
GainRoom gain_room(const LoadedType& loaded, int channel, int v);

// New value x (dB) with `room_above` over the cursor's measured value
// `cursor_db` (dB above the window's bottom): the channel's scale index
// SPL_GAIN (13 - step) and fine offset SPL_OLD; returns the shift in codes
// that puts the cursor's value at x.
int set_gain_step(LoadedType& loaded, double room_above, double value, double cursor_db,
                  int channel);

// Moves the channel's limits and measured curve (and channel A's bands
// with extra limits on) by `shift` codes, each point clamped.
void shift_gain_curves(LoadedType& loaded, int channel, int shift);

// SPL_GAIN entry 6 (the THD test) follows the channel T_IN names.
void copy_thd_gain_step(LoadedType& loaded);
