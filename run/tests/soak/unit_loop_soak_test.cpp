// Many units through the loop at fast pacing: every record present, the
// totals right, no handle left open. Z950_SOAK_UNITS sets the count (10000
// by hand); the normal suite runs a few hundred.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "run/tests/unit_loop_fixture.h"

namespace {

int open_handles() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

long resident_kb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

TEST_F(UnitLoop, ManyUnitsThroughTheChain) {
    const char* env = std::getenv("Z950_SOAK_UNITS");
    const int units = env ? std::atoi(env) : 300;
    g_settings.chain_on = 1;
    std::strcpy(g_settings.global_settings[67], "ON ");
    // Every 7th unit fails its second step twice (one repeat), every 11th is
    // reversed at its first step.
    auto script = [](int i) {
        std::deque<Pass> s;
        s.push_back(i % 11 == 0 ? kReversed : kGood);
        if (i % 11 == 0) s.push_back(kReversed);
        s.push_back(i % 7 == 0 ? kChannelA : kGood);
        if (i % 7 == 0) s.push_back(kChannelA);
        s.push_back(kGood);
        return s;
    };
    unit(script(1));  // the first unit opens what stays open
    const int handles = open_handles();
    const long memory = resident_kb();
    int rejected_first = 0;
    for (int i = 2; i <= units; ++i) {
        unit(script(i));
        rejected_first += i % 11 == 0;
    }
    EXPECT_EQ(open_handles(), handles);
#ifndef __SANITIZE_ADDRESS__
    // The curve buffers and tables are allocated once; what stays is the
    // allocator's slack, not a leak per unit. (ASan holds freed memory back
    // and finds leaks itself.)
    EXPECT_LT(resident_kb() - memory, 4096);
#else
    (void)memory;
#endif
    EXPECT_EQ(result_types().size(), static_cast<std::size_t>(3 * units));
    EXPECT_EQ(approved(0) + rejected(0), units);
    EXPECT_EQ(rejected(0), rejected_first);
    EXPECT_EQ(approved(2) + rejected(2), units);
}

}  // namespace
