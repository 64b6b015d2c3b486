#include "engine/bl_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tests/analysis_fixture.h"

namespace {

using BlOffsetTest = EngineTest;

TEST_F(BlOffsetTest, ValueOfThePeaksIsNotClamped) {
    struct Case {
        int p, q, gain, code;
    } cases[] = {
        {1000, -1000, 0, 2048}, {1100, -900, 0, 2513}, {1100, -900, 2, 4375},
        {900, -1100, 0, 1582},  {-1, -900, 0, 2048},   {1100, -1, 4, 2048},
        {1000, -1000, 7, 2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bl_value_code(c.p, c.q, c.gain), c.code) << c.p << " " << c.q;
    // x 20 on a one-sided wave passes the 16-bit block's range: held at its end.
    EXPECT_EQ(bl_value_code(1000, 0, 4), 32767);
}

TEST_F(BlOffsetTest, MovingAverage) {
    const std::int32_t raw[] = {10, 20, 31, -40, 5};
    std::int32_t out[5];
    smooth_moving_average(raw, 5, 48, out);  // w = 2, h = 1
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0, 10, 25, -4, -17}));
    smooth_moving_average(raw, 5, 30, out);  // w = 1: unchanged
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{10, 20, 31, -40, 5}));
}

TEST_F(BlOffsetTest, PeaksAfterTheFirstCrossing) {
    // Starts inside a positive half-wave: the leading maximum and the first
    // minimum after the crossing.
    const std::int32_t x[] = {5, 50, 80, 40, -10, -60, -90, -30, 20, 70, 10};
    HalfWavePeaks p = find_half_wave_peaks(x, 11, 4);
    EXPECT_EQ(p.positive, 80);
    EXPECT_EQ(p.positive_index, 2);
    EXPECT_EQ(p.negative, -90);
    EXPECT_EQ(p.negative_index, 6);
    // No crossing: the leading extreme at the last sample does not count.
    const std::int32_t rising[] = {1, 2, 3, 4};
    p = find_half_wave_peaks(rising, 4, 4);
    EXPECT_EQ(p.positive, -1);
    EXPECT_EQ(p.negative, -1);
}

// A wave whose positive half-waves are 1.1 and negative 0.9 of the nominal
// amplitude reads 2513 at every point.
TEST_F(BlOffsetTest, AsymmetricWaveEveryPoint) {
    SyntheticSweep sw;
    sw.plan(20, 100, 1000, 2400);
    g_typedb.loaded.setup.POINT[0] = 20;
    g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    sw.write(2, 14, [](int, double ph, float) {
        const double v = std::sin(ph);
        return 1e6 * v * (v > 0 ? 1.1 : 0.9);
    });
    sw.attach();
    engine_state.capture_view.loop_latency =
        12;  // with the fixed -12 and +14 the window lands on the sweep
    engine_state.work_buffer_length = 20000;
    analyse_third_input_points(g_typedb.loaded, 0, 0);
    for (int j = 1; j < 20; ++j) EXPECT_NEAR(code(GROUP_BL, j), 2513, 12) << "point " << j;
}

}  // namespace
