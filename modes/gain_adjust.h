#pragma once
// The Gain Adjust sub-mode's rules on one level channel (A, B or D) of
// system 0: taking back the scale step and the data move, and the cursor.

struct LoadedType;

// Channels the window adjusts: A, B and D (the others have no scale step
// and data move of their own).
bool gain_adjust_channel(int group);

// Opening: cursor flags cleared, Reset Value enabled when the channel has a
// scale step.
void open_gain_adjust_mode(const LoadedType& loaded, int channel);
// After an accepted New Value.
void gain_adjust_new_value_done();
// "&2 Reset Value": the scale step and its fine offset taken off the
// channel's curves. "&4 Reset Move": the data move taken off its measured
// curve.
void gain_adjust_reset_value(LoadedType& loaded, int channel);
void gain_adjust_reset_move(LoadedType& loaded, int channel);
// The cursor point one step (dir -1 or +1) from p, 10 with the fast cursor,
// wrapping at POINT.
int gain_adjust_cursor_step(const LoadedType& loaded, int p, int dir);
