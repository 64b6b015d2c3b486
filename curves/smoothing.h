#pragma once

struct LoadedType;
// Octave smoothing of a measured curve.

// Smooths the first `points` points of group g's measured curve of system s
// with a moving average over the fraction of an octave that the data
// smoothing of chain step k selects (1/48 .. 1/1 for settings 1..7), and
// records for the limits that the group was smoothed. A span of less than
// one octave leaves the curve as it is.
void smooth_curve_octave(LoadedType& loaded, int points, int system, int group, int step);
