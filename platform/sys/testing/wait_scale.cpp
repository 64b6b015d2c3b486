/*
 * Parses the environment's factor strictly and hands it to set_wait_scale during static
 * initialization.
 */
#include "platform/sys/testing/wait_scale.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/timing.h"

namespace sys::testing {

int wait_scale_from(const char* text) {
    if (!text) return 1;
    int factor = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, factor);
    // The whole text must be the number: "8" gives 8, but "8x", "0" and "1001" give 0.
    if (error != std::errc() || stop != end || factor < 1 || factor > kMaxWaitScale) return 0;
    return factor;
}

namespace {

// A value that gives no factor is said and counts as unset.
bool take_wait_scale() {
    const char* text = std::getenv(kWaitScaleVariable);
    const int factor = wait_scale_from(text);
    if (factor == 0)
        std::fprintf(stderr, "%s=%s ignored: not a whole number from 1 to %d\n", kWaitScaleVariable,
                     text, kMaxWaitScale);
    set_wait_scale(factor > 0 ? factor : 1);
    return true;
}

// Its initializer is what runs take_wait_scale(); the value itself is not read.
[[maybe_unused]] const bool taken = take_wait_scale();

}  // namespace

}  // namespace sys::testing
