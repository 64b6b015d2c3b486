#include "testdialogs/slope.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frequencies_fixture.h"

namespace {

class Slope : public PointFrequencies {
  protected:
    // n points at 100, 200, 300 ... Hz, channel A falling `step` codes a point.
    static void linear_grid(int n, int top, int step) {
        g_typedb.loaded.setup.POINT[0] = static_cast<short>(n);
        for (int i = 0; i < n; ++i) {
            freqs[0][i] = 100.0f * (i + 1);
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(top - step * i);
        }
    }
};

TEST_F(Slope, PerPointPerKhzAndAcrossTheSpan) {
    linear_grid(10, 3000, 256);  // 5 dB down per point, 100 Hz apart
    int n = -1;
    double oct = -1;
    // 150 Hz rounds up to point 1 (200 Hz), 820 Hz down to point 7 (800 Hz),
    // which closes the span and is not fitted.
    EXPECT_NEAR(compute_curve_slope(g_typedb.loaded, 150, 820, 0, 1, 0, &n, &oct), -5.0, 1e-9);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(oct, 0.0);
    EXPECT_NEAR(compute_curve_slope(g_typedb.loaded, 150, 820, 0, 1, 1, &n, &oct), -30.0, 1e-9);
    EXPECT_NEAR(compute_curve_slope(g_typedb.loaded, 150, 820, 0, 0, 0, &n, &oct), -50.0,
                1e-9);  // dB/kHz
    // The span uses the frequencies as entered, not the points chosen.
    EXPECT_NEAR(compute_curve_slope(g_typedb.loaded, 150, 820, 0, 0, 1, &n, &oct), -0.05 * 670,
                1e-9);
}

TEST_F(Slope, PerOctaveUsesTheDesignedDivisor) {
    g_typedb.loaded.setup.POINT[0] = 8;
    for (int i = 0; i < 8; ++i) {
        freqs[0][i] = 100.0f * static_cast<float>(1 << i);
        g_typedb.loaded.curves.input_data[i] =
            static_cast<std::int16_t>(1000 + 256 * i);  // +5 dB an octave
    }
    int n = 0;
    double oct = 0;
    EXPECT_NEAR(compute_curve_slope(g_typedb.loaded, 100, 12800, 0, 2, 0, &n, &oct),
                5 * 0.301 / std::log10(2.0), 1e-6);
    EXPECT_EQ(n, 7);
    EXPECT_NEAR(oct, 7 * std::log10(2.0) / 0.301, 1e-6);
}

// Points half a hertz apart near 1 kHz: a float logarithm of each frequency
// is off by a part in a thousand of the octaves between two points. The
// slope per octave is the least-squares fit over the octaves in double, as
// the record keeps it to four decimals.
TEST_F(Slope, PerOctaveOverANarrowBandIsTheFitInDouble) {
    const int n = 20;
    g_typedb.loaded.setup.POINT[0] = n;
    for (int i = 0; i < n; ++i) {
        freqs[0][i] = 1000.0f + 0.5f * static_cast<float>(i);
        g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(1000 + 10 * i + i % 3);
    }
    // Points 0..18 are fitted: the last closes the span.
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = 0; i < n - 1; ++i) {
        const double x = (std::log10(1000.0 + 0.5 * i) - std::log10(1000.0)) / 0.301;
        const double y = (1000 + 10 * i + i % 3) / 51.2;  // dB; the top falls out
        sx += x, sy += y, sxy += x * y, sxx += x * x;
    }
    const double m = n - 1;
    const double want = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    int points = 0;
    double oct = 0;
    const double got = compute_curve_slope(g_typedb.loaded, 1000, 1009.5, 0, 2, 0, &points, &oct);
    EXPECT_EQ(points, n - 1);
    EXPECT_NEAR(got, want, 1e-9 * std::fabs(want));
    EXPECT_NEAR(oct, (std::log10(1009.5) - std::log10(1000.0)) / 0.301, 1e-12);
}

TEST_F(Slope, EdgesOfTheSweepAndTheLastPoint) {
    linear_grid(10, 3000, 256);
    int n = 0;
    double oct = 0;
    // Below the first and above the last point: points 0..8 are fitted.
    EXPECT_NEAR(compute_curve_slope(g_typedb.loaded, 10, 5000, 0, 1, 0, &n, &oct), -5.0, 1e-9);
    EXPECT_EQ(n, 9);
}

TEST_F(Slope, DegenerateSpansGiveNotANumber) {
    linear_grid(10, 3000, 256);
    struct Case {
        double start, end;
        int max_points;
    };
    const Case cases[] = {
        {500, 500, 0},                 // end not above start
        {800, 300, 0}, {500, 520, 0},  // the same point
        {500, 600, 1},                 // neighbouring points
        {560, 590, 1},                 // between two points, start above their mid-point
    };
    for (const Case& c : cases) {
        int n = 99;
        double oct = 99;
        const double v = compute_curve_slope(g_typedb.loaded, c.start, c.end, 0, 2, 1, &n, &oct);
        EXPECT_TRUE(std::isnan(v)) << c.start << ".." << c.end << " gave " << v;
        EXPECT_LE(n, c.max_points) << c.start;
    }
    int n = 0;
    EXPECT_TRUE(std::isnan(compute_curve_slope(g_typedb.loaded, 100, 900, 0, 5, 0, &n, nullptr)));
}

}  // namespace
