// Units as the run takes them, unit after unit: the type loaded (its limits
// from the tables, then its adaptive setup), the unit measured, and an
// approved unit learnt. The limits move by the drift of the averages once a
// unit and never twice; with the chain on each step's type keeps its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "adaptive_fixture.h"

namespace {

constexpr int kPoints = 50;
constexpr std::int16_t kUpper = 2500, kLower = 1500, kReference = 2000;

class RunOrder : public AdaptiveTest {
  protected:
    void SetUp() override {
        AdaptiveTest::SetUp();
        open_new_group();
        for (const char* name : {"ALPHA", "BETA"}) store_type(name);
    }
    // A type whose channel A has adaptive limits on, its reference and
    // running average at kReference and no unit yet.
    void store_type(const char* name) {
        set_type(0, name, kPoints);
        g_typedb.loaded.setup.AI_ON[0] = 1;
        g_typedb.loaded.setup.ai_kind_available[0][0] = g_typedb.loaded.setup.ai_limits_on[0][0] =
            1;
        g_typedb.loaded.setup.ai_count_x[0][0] = 10;
        g_typedb.loaded.setup.ai_count_r[0][0] = 0;
        std::fill(ref_avg(0, 0), ref_avg(0, 0) + 500, kReference);
        std::fill(run_avg(0, 0), run_avg(0, 0) + 500, kReference);
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, name), 0);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, name), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, name), 0);
    }
    // The run's load of a type into system 0 at step t: the stored limits
    // read into the working limits, then the adaptive setup.
    static void load(const char* name, int t) {
        set_type(0, name, kPoints);
        std::fill(g_typedb.loaded.curves.upper_limit_x, g_typedb.loaded.curves.upper_limit_x + 500,
                  kUpper);
        std::fill(g_typedb.loaded.curves.lower_limit_x, g_typedb.loaded.curves.lower_limit_x + 500,
                  kLower);
        load_adaptive_limits(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, t);
    }
    static void measure(std::int16_t level) {
        std::fill(g_typedb.loaded.curves.input_data, g_typedb.loaded.curves.input_data + 501,
                  level);
    }
    // The running average the units so far give, rounded a unit at a time.
    static std::int16_t expected_average(const std::vector<std::int16_t>& levels) {
        std::int16_t r = 0;
        for (std::size_t n = 0; n < levels.size(); ++n) r = ai_next_average(r, n, levels[n]);
        return r;
    }
    // 0.02 dB a unit on the 12-bit scale of 51.2 codes a dB.
    static std::int16_t drifted(int unit) {
        return static_cast<std::int16_t>(kReference + std::lround(unit * 0.02 * 51.2));
    }
};

TEST_F(RunOrder, FiftyDriftingUnitsMoveTheLimitsByTheAverageDriftOnce) {
    load("ALPHA", 0);  // run entry
    std::vector<std::int16_t> levels;
    for (int unit = 1; unit <= 50; ++unit) {
        SCOPED_TRACE(unit);
        measure(drifted(unit));
        levels.push_back(drifted(unit));
        learn_adaptive_limits(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0);
        const std::int16_t r = expected_average(levels);
        const int shift = unit == 1 ? 0 : r - kReference;
        ASSERT_EQ(run_avg(0, 0)[kPoints - 1], r);
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[0], kUpper + shift);
        ASSERT_EQ(g_typedb.loaded.curves.lower_limit_x[kPoints - 1], kLower + shift);
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[kPoints], kUpper) << "past POINT";
    }
    // The mean drift of the fifty units (0.51 dB, 26.1 codes), within the
    // code that an average stored in whole codes may lose or gain.
    double mean = 0;
    for (std::int16_t level : levels) mean += (level - kReference) / 50.0;
    EXPECT_NEAR(g_typedb.loaded.curves.upper_limit_x[0] - kUpper, mean, 1.0);
    // A restart loads the same state from the tables.
    const std::int16_t upper = g_typedb.loaded.curves.upper_limit_x[0];
    load("ALPHA", 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], upper);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 50);
}

TEST_F(RunOrder, WithTheChainEachStepsTypeFollowsOnlyItsOwnUnits) {
    std::vector<std::int16_t> alpha, beta;
    load("ALPHA", 0);  // run entry
    for (int unit = 1; unit <= 50; ++unit) {
        SCOPED_TRACE(unit);
        if (unit > 1) load("ALPHA", 0);  // back to the first type of the chain
        measure(drifted(unit));
        alpha.push_back(drifted(unit));
        learn_adaptive_limits(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0);
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[0],
                  kUpper + (unit == 1 ? 0 : expected_average(alpha) - kReference));
        load("BETA", 1);  // the chain's next step
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[0],
                  kUpper + (unit == 1 ? 0 : expected_average(beta) - kReference));
        measure(static_cast<std::int16_t>(kReference - 10));
        beta.push_back(static_cast<std::int16_t>(kReference - 10));
        learn_adaptive_limits(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 1);
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[0], kUpper + (unit == 1 ? 0 : -10));
    }
    load("ALPHA", 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 50);
    EXPECT_EQ(run_avg(0, 0)[0], expected_average(alpha));
    load("BETA", 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 50);
    EXPECT_EQ(run_avg(0, 0)[0], kReference - 10);
}

}  // namespace
