#pragma once
// The measured curves made ready for their limits: the type's curve offsets,
// channel C as impedance, and the curves shown as Relative turned into level
// differences to their reference channel. Pass 0 works on input_data, pass 1
// on the smoothed copies in input_data_2.

struct LoadedType;

// Channel offsets MOVE_CUR of system s.
void apply_input_offsets(const LoadedType& loaded, int system);
// C2 relative to channel C.
void make_c2_relative_curve(const LoadedType& loaded, int step);
// Channels B and D relative to A.
void make_relative_curves(const LoadedType& loaded, int pass, int step);
// THD relative to its source channel T_IN.
void make_thd_relative_curve(const LoadedType& loaded, int pass, int step);
// Hi-2 relative to A (10 dB below the top when equal).
void make_hi2_relative_curve(const LoadedType& loaded, int pass, int step);
// mode 0 channel C of input_data, 1 of input_data_2, 2 the measured Re
// (kind 1 or 2 selects its factor).
void convert_c_to_impedance(const LoadedType& loaded, int mode, int kind);
