#pragma once
// The least-squares slope of channel A's measured curve between two
// frequencies, as the slope test and its dialog show it.

struct LoadedType;

// unit: 0 per kHz, 1 per point, 2 per octave (SLP_HZPTS); span 1 gives the
// change across the whole span instead (SLP_SPAN). `points` receives the
// number of points fitted, `octaves` the span in octaves (unit 2, else 0).
// A span of fewer than two points gives a not-a-number.
double compute_curve_slope(const LoadedType& loaded, double start_freq, double end_freq,
                           short system, int unit, int span, int* points, double* octaves);
