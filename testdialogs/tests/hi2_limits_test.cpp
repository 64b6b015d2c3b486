/*
 * Checks the Hi-2 limit curves of one system against codes worked out by hand, with the test
 * frequencies supplied by the fixture and the results read from that system's limit blocks.
 */
#include "testdialogs/hi2_limits.h"

#include <gtest/gtest.h>

#include "frequencies_fixture.h"

namespace {

class Hi2Limits : public PointFrequencies {
  protected:
    static std::int16_t* lower(int s) {
        return g_typedb.loaded.curves.lower_limit_x + limit_block_offset(LIMIT_HI2, s);
    }
    static std::int16_t* upper(int s) {
        return g_typedb.loaded.curves.upper_limit_x + limit_block_offset(LIMIT_HI2, s);
    }
};

TEST_F(Hi2Limits, ReferenceFallsTwentyDecibelsFromTwentyToTwoHundredHertz) {
    // System 1: 10, 15, 20, 50, 100, 200, 500, 1000 Hz.
    const float f[] = {10, 15, 20, 50, 100, 200, 500, 1000};
    g_typedb.loaded.setup.POINT[1] = 8;
    for (int i = 0; i < 8; ++i) freqs[1][i] = f[i];
    g_typedb.loaded.setup.H_LIMIT[0][1] = 6;
    set_hi2_band_edges(g_typedb.loaded, 1);
    apply_hi2_limit_offset(g_typedb.loaded, 1, 0);
    // 20 Hz (point 2) to 200 Hz (point 5): 3583 - 1024 / 3 per point.
    const std::int16_t ref[] = {3583, 3583, 3583, 3241, 2900, 2559, 2559, 2559};
    // One step of 341.33 from 3583 gives 3241.67, cut to 3241, and two give 2900. With H_LIMIT at
    // 6 the upper curve lies 306 codes lower throughout.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lower(1)[i], ref[i]) << i;
        EXPECT_EQ(upper(1)[i], ref[i] - 306) << i;
    }
    EXPECT_EQ(lower(0)[0], 0);  // another system's block stays
}

}  // namespace
