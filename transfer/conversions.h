#pragma once
// Values of the type text back to 12-bit curve points of system 0, each the
// inverse of the unit conversion the export writes the curve with, rounded
// to the nearest point and bounded to 0..4095.

struct LoadedType;

// The automatic dB SPL scale of a curve measured through channel 0..3 of
// the system, with the microphone sensitivities by mux code (11, 12, 13, 21,
// 22, 23): the range index, the top of the scale and the steps by which the
// curve is held below its stored points while it is shown on that scale.
struct SplScale {
    int index;
    double top;
    int steps;
};
SplScale spl_scale_of(const LoadedType& loaded, int channel, int system, const double* sensitivity);

// Row 0..3 channels A..D, 6 THD; mode 1 for the frequency-average reference.
int value_to_point(const LoadedType& loaded, int row, double x, int system, int mode);
// The point index selects the phase range (x1, x2, x4).
int phase_to_point(const LoadedType& loaded, double x, int system, int point_index);
int c2_level_to_point(const LoadedType& loaded, double x, int system, double reference);
int percent_to_point(double x);
int level_to_point_rel(const LoadedType& loaded, double x, int system);
int level_to_point_b(double x);

// Stores `count` values at the points start, start + 1, ... (below 500) of
// the curve of `target` (0/1 channel limits of the row, 2 compensation, 3
// output compression, 4 master compensation, 5 master, 6 master test, 7 best
// fit, 8..11 second and third limits, 12/13 THD, 14 noise, 15/16 Bl, 17/18
// A row that reaches the last point sets the curve's presence flag
// when it holds a non-zero value or its head said ON (`head_on`), so that a
// present curve of zeros is kept.
void store_curve_points(LoadedType& loaded, int row, const double* values, int count, int start,
                        int target, bool head_on = false);
// which 0 upper, 1 lower.
void store_phase_limit_points(LoadedType& loaded, const double* values, int count, int start,
                              int which);
// which 1 upper, 2 lower; only while channel C is in dB.
void store_c2_limit_points(LoadedType& loaded, const double* values, int count, int start,
                           int which, double reference);
