#pragma once
// Test support: a test's wait for what another thread or process does, where
// nothing wakes the test when it happens. The condition is looked at often;
// only the bound is wall time, scaled as the test command scales bounds.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/sys/timing.h"

namespace sys::testing {

// Looks at `ready` every `poll_ms` (`between` runs before each sleep) until it
// holds; false once `bound_ms` times the factor has run out.
inline bool eventually(const std::function<bool()>& ready, long long bound_ms = 20000,
                       const std::function<void()>& between = {}, int poll_ms = 1) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled_ms(bound_ms));
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (between) between();
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return true;
}

}  // namespace sys::testing
