#pragma once
// The Hi-2 limit curves of a system: the reference line in the lower Hi-2
// block and the limit line below it in the upper one.

struct LoadedType;

// The reference line: the level of channel A (3583) below 20 Hz, 20 dB under
// it (2559) from 200 Hz up, and a straight line in point index between.
void set_hi2_band_edges(LoadedType& loaded, int system);
// The limit line: the reference line less 51 codes (1 dB) per step of the
// Hi-2 test limit H_LIMIT of the step, unclamped.
void apply_hi2_limit_offset(LoadedType& loaded, int system, int step);
