#pragma once

#include "typedb/setup_record.h"  // the input ranges

struct LoadedType;
// Curve values in the physical unit of their group: dBV, dB SPL, volt, ohm,
// dBR, percent, dB. Pure functions of their arguments and the loaded setups.

// One point of channel 0..3 (A..D) or 4 (C2) by the channel's scale and gain
// range; channels A, B, D on the SPL scale read the active system's range.
double raw_to_display_value(const LoadedType& loaded, short channel, short value, short linear,
                            short gain);
// One point of TestGroup 0..10 as the display settings of system s and chain
// step k show it. Groups 7..10 have converters of their own and give 0 here.
// A level in dB is kept inside the bounds a display shows unless `bounded`
// is false: then every point of the scale gives a value of its own.
double curve_value_to_unit(const LoadedType& loaded, short group, short value, short system,
                           int step, bool bounded = true);

// Channel C on its logarithmic scale, dBR; 0 on the linear scale.
double raw_to_db50(const LoadedType& loaded, short value, short system);
// Channel C as its scale reads at display range 0 and window 0, whatever the
// display shows: dBR on the logarithmic scale, ohm (50 x v / 4096) on the
// linear one. Every impedance value and search of the evaluation takes it.
double raw_to_impedance(const LoadedType& loaded, short value, short system);
// Bl, percent around 2048.
double raw_to_percent(const LoadedType& loaded, short value, short system);
// Noise check, dB by its gain range N_GAIN.
double raw_to_db_range(const LoadedType& loaded, short value, short system, int step);
// Hi-2 and R-23, dB.
double raw_to_db_m70(short value, short unused = 0);
double raw_to_db40(short value, short unused = 0);
// The level a type's output level (0.01 dB below full output) plays at: one
// above full output, below 0, plays at full output, the most the outputs
// give. Every path from a type's level to the outputs, and to the voltage
// they play, takes it through this one bound.
inline int played_output_level(int level) {
    return level < 0 ? 0 : level;
}
// An output level in 0.01 dB of attenuation as the output voltage.
double out_level_to_volts(short level, short unused = 0);
