// The tool windows' recomputation against the engine's own analysis of the
// same capture: a unit measured on the simulated station, its curve cleared
// and recomputed from the rings, code for code.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/filter_lanes.h"
#include "engine/measurement.h"
#include "testdialogs/gui/tool_windows.h"
#include "testdialogs/recompute.h"
#include "testdialogs/tests/measured_unit.h"
#include "testdialogs/tests/window_fixture.h"
#include "testdialogs/thd_test.h"
#include "typedb/typedb_state.h"

namespace {

class Recompute : public MeasuredUnit {};

// 192 kHz runs ring A through the wide input low-pass before the extra tests;
// 48 kHz clears the points whose harmonics lie above 22 kHz.
class RecomputeAtRate : public MeasuredUnit, public ::testing::WithParamInterface<int> {};

TEST_P(RecomputeAtRate, ThdAndHi2MatchTheMeasurementCodeForCode) {
    measure(distorting_station(), GetParam(), 200, [](TypeSetup& t) {
        t.T_ON[0][0] = 1;
        t.T_HAR[0][0] = 3;
        t.H_ON[0][0] = 1;
    });
    const auto thd = block(g_typedb.loaded.curves.input_data, GROUP_THD, 200);
    const auto hi2 = block(g_typedb.loaded.curves.input_data, GROUP_HI2, 200);
    ASSERT_GT(*std::max_element(thd.begin(), thd.end()), 0);
    ASSERT_GT(*std::max_element(hi2.begin(), hi2.end()), 0);

    clear_block(GROUP_THD);
    clear_block(GROUP_HI2);
    ASSERT_TRUE(thd_refresh(g_typedb.loaded));
    ASSERT_TRUE(refresh_hi2_curve(g_typedb.loaded));
    EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_THD, 200), thd);
    EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_HI2, 200), hi2);
    EXPECT_EQ(relative_calls, (std::vector<int>{100, 200}));
}

// Rate keys: 0 96 kHz, 2 192 kHz, 1 48 kHz.
INSTANTIATE_TEST_SUITE_P(Rates, RecomputeAtRate, ::testing::Values(0, 2, 1));

// Each THD chain at 192 kHz (wide input low-pass, high-pass with or without
// the gain, then the low-pass, the 22 kHz limit or nothing), recomputed with
// its filters side by side in SIMD lanes and with one lane.
TEST_F(Recompute, ThdChainsMatchTheMeasurementInLanesAndInOneLane) {
    struct Case {
        int har, limit, gain;
    } cases[] = {{2, 0, 0}, {3, 0, 1}, {4, 1, 1}, {4, 0, 0}};
    for (const Case& c : cases) {
        measure(distorting_station(), 2, 120, [&](TypeSetup& t) {
            t.T_ON[0][0] = 1;
            t.T_HAR[0][0] = c.har;
            t.T_LIMIT[0][0] = c.limit;
            t.T_GAIN[0][0] = c.gain;
        });
        const auto thd = block(g_typedb.loaded.curves.input_data, GROUP_THD, 120);
        ASSERT_GT(*std::max_element(thd.begin(), thd.end()), 0) << c.har;
        for (int lanes : {0, 1}) {
            set_filter_lane_limit(lanes);
            clear_block(GROUP_THD);
            const bool done = thd_refresh(g_typedb.loaded);
            set_filter_lane_limit(0);
            ASSERT_TRUE(done);
            EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_THD, 120), thd)
                << "harmonics " << c.har << ", limit " << c.limit << ", gain " << c.gain
                << ", lane limit " << lanes;
        }
    }
}

TEST_F(Recompute, PhaseAndBlMatchTheMeasurementCodeForCode) {
    measure(speaker_station(), 0, 200, [](TypeSetup& t) {
        t.P_ON[0][0] = 1;
        t.P_ENDPT[0][0] = 199;
        t.B_ON[0][0] = 1;
    });
    const auto phase = block(g_typedb.loaded.curves.input_data, GROUP_PHASE, 200);
    const auto bl = block(g_typedb.loaded.curves.input_data, GROUP_BL, 200);
    ASSERT_NE(*std::max_element(phase.begin(), phase.end()), 0);
    ASSERT_NE(*std::max_element(bl.begin(), bl.end()), 0);
    g_testdialogs.phase_scale_edit = g_typedb.loaded.setup.P_SCALE[0][0];

    clear_block(GROUP_PHASE);
    clear_block(GROUP_BL);
    reevaluate_phase(g_typedb.loaded);
    ASSERT_TRUE(recompute_bl_curve(g_typedb.loaded));
    EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_PHASE, 200), phase);
    EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_BL, 200), bl);
}

TEST_F(Recompute, FallingSweepComesBackInRisingOrder) {
    measure(distorting_station(), 0, 120, [](TypeSetup& t) {
        t.SWEEP_REV[0] = 1;
        t.T_ON[0][0] = 1;
        t.T_HAR[0][0] = 1;
    });
    const auto thd = block(g_typedb.loaded.curves.input_data, GROUP_THD, 120);
    clear_block(GROUP_THD);
    ASSERT_TRUE(thd_refresh(g_typedb.loaded));
    EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_THD, 120), thd);
    // The engine's point frequencies stay rising.
    EXPECT_LT(engine_state.point_frequencies[0][0], engine_state.point_frequencies[0][119]);
}

TEST_F(Recompute, WithoutACaptureNothingChanges) {
    g_typedb.loaded.setup.T_ON[0][0] = g_typedb.loaded.setup.H_ON[0][0] =
        g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    for (int i = 0; i < INPUT_BLOCK * GROUP_COUNT; ++i) g_typedb.loaded.curves.input_data[i] = 1234;
    EXPECT_FALSE(thd_refresh(g_typedb.loaded));
    EXPECT_FALSE(refresh_hi2_curve(g_typedb.loaded));
    EXPECT_FALSE(recompute_bl_curve(g_typedb.loaded));
    reevaluate_phase(g_typedb.loaded);
    for (int i = 0; i < INPUT_BLOCK * GROUP_COUNT; ++i)
        ASSERT_EQ(g_typedb.loaded.curves.input_data[i], 1234) << i;
    EXPECT_TRUE(relative_calls.empty());
}

TEST(PhaseScale, LimitsConvertBetweenRegionsAndStayOnTheScale) {
    // The point's factor: x4 wins from its start, x2 from its own.
    EXPECT_EQ(phase_scale_factor(10, 3, 20, 40), 1);
    EXPECT_EQ(phase_scale_factor(20, 3, 20, 40), 2);
    EXPECT_EQ(phase_scale_factor(40, 3, 20, 40), 4);
    EXPECT_EQ(phase_scale_factor(40, 1, 20, 40), 2);
    struct Case {
        int v, factor, compressed;
    } cases[] = {{2047, 2, 2047}, {3047, 2, 2547}, {1047, 2, 1547},
                 {2050, 4, 2047}, {2044, 4, 2047}, {4095, 4, 2559}};
    for (const Case& c : cases) {
        EXPECT_EQ(compress_phase_code(c.v, c.factor), c.compressed) << c.v;
        EXPECT_EQ(expand_phase_code(compress_phase_code(c.v, c.factor), c.factor) - c.v,
                  -((c.v - 2047) % c.factor))
            << c.v;
    }
}

}  // namespace

namespace {

// The THD window beside an Edit Mode graph view that shows the unit just
// measured: a gain change measures the harmonics again, ten times larger.
TEST_F(Recompute, ThdWindowGainRaisesTheDistortedUnitsCurve) {
    measure(distorting_station(), 0, 200, [](TypeSetup& t) {
        t.T_ON[0][0] = 1;
        t.T_HAR[0][0] = 3;
    });
    const auto before = block(g_typedb.loaded.curves.input_data, GROUP_THD, 200);
    g_graphcmd_links = quiet_graphcmd_links();
    ui::Frame frame;
    auto owned = std::make_unique<graphcmd::GraphCommandView>(kEditView);
    auto* view = owned.get();
    frame.set_view(std::move(owned));
    frame.show(ui::kShowNormal);
    testdialogs::ToolWindows tools;
    tools.create(view);
    ASSERT_TRUE(tools.command(testdialogs::ID_THD_TEST));
    auto& thd = *tools.window(testdialogs::Tool::thd);
    t::select(thd, ids::thd_test::kGain, 1);
    EXPECT_EQ(g_typedb.loaded.setup.T_GAIN[0][0], 1);
    const auto after = block(g_typedb.loaded.curves.input_data, GROUP_THD, 200);
    // Below resonance the harmonics stand far above the floor: +20 dB.
    const int low = point_at(40);
    EXPECT_NEAR(after[low] - before[low], 1024, 40);
    // Back to 0 dB: the curve of the measurement again, code for code.
    t::select(thd, ids::thd_test::kGain, 0);
    EXPECT_EQ(block(g_typedb.loaded.curves.input_data, GROUP_THD, 200), before);
    g_graphcmd_links = GraphCmdLinks{};
}

}  // namespace
