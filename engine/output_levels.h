#pragma once
// Level arithmetic of the stimulus: output levels in 0.01 dB of attenuation
// as generator factors, per-point levels from the output-compression curve,
// the test tone, the input gain adjustments of the measured curves and the
// polarity decision from the recorded pulse.

#include <cstdint>

struct LoadedType;

// The factor of a level: 1 / 10^(L / 2000), stored as float.
float level_factor(int level);
// All four slots at once (entry 0). -1 means 12000; other negatives 0.
void set_output_level_all(int level);
// Slots 0 and 1 at one point.
void set_channel_output_level(int level, int system, int point);
// The point's level from OUT_LEVEL2 and the output-compression curve.
void convert_level_offset(const LoadedType& loaded, int point, int system);
// The level convert_level_offset gives, without setting it.
std::int16_t compressed_level(const LoadedType& loaded, int point, int system);
// Slots 0 and 1 play the frequency of test point `point`.
void set_tone_to_point(const LoadedType& loaded, int point, int system);
// The gain adjustments of the settings on channels A..D of input_data.
void scale_input_gain(LoadedType& loaded, int points, int system);
// Normalises puls_data; 0 when the pulse has the expected polarity, 1 when not.
int evaluate_pulse_polarity(LoadedType& loaded, int system, int step);
