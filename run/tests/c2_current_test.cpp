/*
 * Tests the conversion of C2 codes to dB of current, the full-scale voltage being taken over a
 * 0.05 ohm sense resistance.
 */
#include "run/c2_current.h"

#include <cmath>

#include "run/run_state.h"
#include "run/stat_data_file.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

namespace {

using C2Current = RunState;

TEST_F(C2Current, PointAndStoredOffset) {
    g_settings.ext_amplifier = 0;
    g_typedb.loaded.setup.channel_gain[0][2] = 8;  // full scale 1
    // 1 V over 0.05 ohm is 20 A, or 26.02 dB; 4095 lies one code, 1/51.2 dB, below that.
    EXPECT_NEAR(c2_point_to_current_db(g_typedb.loaded, 4095, 0), 20 * std::log10(20.0) - 0.0195,
                1e-3);
    set_c2_current_offset(g_typedb.loaded, 0);
    EXPECT_NEAR(run_state.curve_unit_offset[0][4], 20 * std::log10(20.0), 1e-12);
    EXPECT_EQ(g_typedb.loaded.setup.channel_gain[0][4], 4);
    g_typedb.loaded.setup.channel_gain[0][2] = 13;  // full scale 0.05 over 0.05 ohm
    // Preset to a nonzero value so that the last check sees it cleared.
    run_state.curve_unit_offset[0][1] = 5;
    set_c2_current_offset(g_typedb.loaded, 0);
    EXPECT_NEAR(run_state.curve_unit_offset[0][4], 0.0, 1e-12);
    EXPECT_EQ(run_state.curve_unit_offset[0][1], 0.0);
}

}  // namespace
