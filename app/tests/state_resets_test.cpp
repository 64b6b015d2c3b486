#include "app/state_resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

// Registered out of order on purpose: the order must come from the levels
// (then the names), never from the order of registration.
[[maybe_unused]] const bool r1 =
    register_state_reset(9001, "test-b", [] { g_calls.emplace_back("test-b"); });
[[maybe_unused]] const bool r2 =
    register_state_reset(9000, "test-z", [] { g_calls.emplace_back("test-z"); });
[[maybe_unused]] const bool r3 =
    register_state_reset(9001, "test-a", [] { g_calls.emplace_back("test-a"); });

}  // namespace

TEST(StateResets, RunLowerLevelsFirstThenByName) {
    g_calls.clear();
    reset_all_state();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"test-z", "test-a", "test-b"}));

    const auto order = state_reset_order();
    const auto app = std::find(order.begin(), order.end(), "app");
    const auto z = std::find(order.begin(), order.end(), "test-z");
    ASSERT_NE(app, order.end());  // the program state of this library registers itself
    EXPECT_LT(app, z);
}
