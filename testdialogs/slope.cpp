#include "testdialogs/slope.h"

#include <cmath>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "typedb/typedb_state.h"

namespace {

// The designed octave divisor, kept so stored limits keep their meaning.
constexpr double kOctave = 0.301;

// The last point at or below `freq`, scanning up from `from` (`none` when
// there is none).
int last_at_or_below(const float* f, int n, int from, double freq, int none) {
    int i = none;
    for (int j = from; j < n && f[j] <= freq; ++j) i = j;
    return i;
}

// Point i or the next one, whichever is nearer; the mid-point goes up.
int nearer_point(const float* f, int n, int i, double freq) {
    if (i < n - 1 && freq >= f[i] + (static_cast<double>(f[i + 1]) - f[i]) / 2) ++i;
    return i;
}

}  // namespace

double compute_curve_slope(const LoadedType& loaded, double start_freq, double end_freq,
                           short system, int unit, int span, int* points, double* octaves) {
    const int s = system;
    const float* f = point_frequencies(s);
    const int n_points = loaded.setup.POINT[s];
    if (points) *points = 0;
    if (octaves) *octaves = 0;

    int i0 = 0, i1 = 0;
    if (end_freq > start_freq && n_points > 0) {
        i0 = nearer_point(f, n_points, last_at_or_below(f, n_points, 0, start_freq, 0), start_freq);
        i1 = last_at_or_below(f, n_points, i0, end_freq, 0);
        i1 = nearer_point(f, n_points, i1, end_freq);
    }
    // Octaves in double: a float logarithm of a point frequency moves the
    // slope in the fourth decimal the record keeps, and a unit at a limit to
    // its other side.
    double octave_span = 0;
    if (unit == 2) {
        octave_span = (std::log10(double{f[i1]}) - std::log10(double{f[i0]})) / kOctave;
        if (octaves) *octaves = octave_span;
    }

    const short linear = loaded.setup.lin_log[s][0], gain = loaded.setup.channel_gain[s][0];
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = i0, k = 1; i < i1; ++i, ++k) {
        const double y = raw_to_display_value(loaded, 0, loaded.curves.input_data[i], linear, gain);
        sy += y;
        double x;
        if (unit == 0)
            x = f[i];
        else if (unit == 1)
            x = k;
        else if (unit == 2)
            x = (std::log10(double{f[i]}) - std::log10(double{f[i0]})) / kOctave;
        else
            continue;
        sx += x;
        sxy += x * y;
        sxx += x * x;
    }
    const int n = i1 - i0;
    if (points) *points = n;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);

    if (span == 1) {
        if (unit == 0) return slope * (end_freq - start_freq);
        if (unit == 1) return slope * n;
        if (unit == 2) return slope * octave_span;
        return slope;
    }
    return unit == 0 ? slope * 1000 : slope;
}
