#include "engine/phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tests/analysis_fixture.h"

namespace {

class PhaseTest : public EngineTest {
  protected:
    SyntheticSweep sw;
    void SetUp() override {
        EngineTest::SetUp();
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        g_typedb.loaded.setup.P_ON[0][0] = 1;
        g_typedb.loaded.setup.P_FILTER[0][0] = 1;
        g_typedb.loaded.setup.channel_options.MUX[0][0] = 11;
    }
    // Reference and channel A of a sweep whose response lags by `lag`
    // degrees at every point; the codes of the phase block.
    std::vector<int> measure(double lag, int rate = 48000) {
        sw.rate = rate;
        // Points of 20 ms or 20 periods: fewer half-waves than a list holds.
        sw.plan(10, 200, 2000, rate / 50, 20);
        g_typedb.loaded.setup.POINT[0] = 10;
        sw.write(0, 0, [&](int, double ph, float) {
            return 4e6 * std::sin(ph - lag * std::numbers::pi / 180);
        });
        sw.write(1, 0, [&](int, double ph, float) { return 4e6 * std::sin(ph); });
        sw.reference = sw.rings[1];
        sw.rings[1].clear();
        sw.attach();
        engine_state.work_buffer_length = 100000;
        setup_subharmonic_filters(g_typedb.loaded, 0, 0);
        analyse_phase_if_enabled(g_typedb.loaded, 10, 0, 0);
        std::vector<int> codes;
        for (int k = 0; k < 10; ++k) codes.push_back(code(GROUP_PHASE, k));
        return codes;
    }
};

TEST_F(PhaseTest, CodesByRangeAndFolding) {
    engine_state.phase_context.offset = 0;
    engine_state.phase_context.count = 500;
    g_typedb.loaded.setup.P_SCALE[0][0] = 1;
    g_typedb.loaded.setup.P_ST2XPT[0][0] = 100;
    EXPECT_EQ(phase_code(g_typedb.loaded, 90, 90, 99, 0, 0), 2047 - 512);
    EXPECT_EQ(phase_code(g_typedb.loaded, 90, 90, 100, 0, 0), 2047 - 256);
    g_typedb.loaded.setup.SWEEP_REV[0] = 1;  // the thresholds count from the other end
    EXPECT_EQ(phase_code(g_typedb.loaded, 90, 90, 400, 0, 0), 2047 - 512);
    EXPECT_EQ(phase_code(g_typedb.loaded, 90, 90, 399, 0, 0), 2047 - 256);
    g_typedb.loaded.setup.SWEEP_REV[0] = 0;
    g_typedb.loaded.setup.P_SCALE[0][0] = 0;
    // Polarities more than 300 degrees apart are brought together: 177.5.
    EXPECT_EQ(phase_code(g_typedb.loaded, 170, -175, 0, 0, 0),
              2047 + static_cast<int>(-2048 * 177.5 / 360));
    EXPECT_EQ(phase_code(g_typedb.loaded, 400, 400, 0, 0, 0), 3867);  // -320 degrees
    g_typedb.loaded.setup.P_OFFSET[0][0] = 30;
    engine_state.phase_context.offset = -10;
    EXPECT_EQ(phase_code(g_typedb.loaded, 40, 40, 0, 0, 0), 2047);
    g_typedb.loaded.setup.P_SCALE[0][0] = 7;  // no range: the point keeps 2047
    EXPECT_EQ(phase_code(g_typedb.loaded, 90, 90, 0, 0, 0), 2047);
}

// Each point is converted with its own period: a constant lag shows as the
// same shift at every point, however far apart the points lie.
TEST_F(PhaseTest, ConstantLagShiftsEveryPointAlike) {
    const auto zero = measure(0);
    const auto lag = measure(45);
    // The first point still carries the pre-filter's start.
    for (int k = 1; k < 10; ++k) EXPECT_NEAR(zero[k] - lag[k], 256, 8) << "point " << k;
}

TEST_F(PhaseTest, InvertedReferenceShiftsByHalfAPeriod) {
    const auto plain = measure(30);
    g_typedb.loaded.setup.P_INV[0][0] = 1;
    const auto inverted = measure(30);
    for (int k = 0; k < 10; ++k) {
        const int d = ((plain[k] - inverted[k]) % 4096 + 4096) % 4096;
        EXPECT_TRUE(std::abs(d - 1024) <= 4 || std::abs(d - 3072) <= 4)
            << "point " << k << ": " << d;
    }
}

TEST_F(PhaseTest, TestOffOrChannelAOffLeavesTheBlock) {
    for (int k = 0; k < 10; ++k) g_typedb.loaded.curves.input_data[GROUP_PHASE * 501 + k] = 1111;
    g_typedb.loaded.setup.group_enabled[0][0] = 0;
    measure(0);
    EXPECT_EQ(code(GROUP_PHASE, 3), 1111);
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.P_ON[0][0] = 0;
    measure(0);
    EXPECT_EQ(code(GROUP_PHASE, 3), 1111);
}

// Points whose phase band lies above half the rate are not measured: they
// keep 0 degrees, while the points below are measured as usual.
TEST_F(PhaseTest, PointsAboveTheRateAreNotMeasured) {
    sw.rate = 44100;
    sw.plan(10, 20000, 40000, 4410, 20);
    g_typedb.loaded.setup.POINT[0] = 10;
    sw.write(0, 0, [&](int, double ph, float) { return 4e6 * std::sin(ph - 1.0); });
    sw.write(1, 0, [&](int, double ph, float) { return 4e6 * std::sin(ph); });
    sw.reference = sw.rings[1];
    sw.attach();
    engine_state.work_buffer_length = 100000;
    setup_subharmonic_filters(g_typedb.loaded, 0, 0);
    analyse_phase_if_enabled(g_typedb.loaded, 10, 0, 0);
    int measured = 0;
    for (int k = 0; k < 10; ++k) {
        if (sw.freqs[k] > 29400)
            EXPECT_EQ(code(GROUP_PHASE, k), 2047) << sw.freqs[k];
        else
            measured += code(GROUP_PHASE, k) != 2047;
    }
    EXPECT_GT(measured, 0);
}

}  // namespace
