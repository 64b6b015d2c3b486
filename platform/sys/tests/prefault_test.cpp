// Prefaulting keeps what the memory holds, over a range that starts and ends
// inside pages, and takes a null or empty range.

#include "platform/sys/prefault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

TEST(Prefault, ContentsStayOverAnUnalignedRange) {
    std::vector<std::int32_t> ring(300000);
    std::iota(ring.begin(), ring.end(), -1000);
    const std::vector<std::int32_t> before = ring;
    // From inside the first page to inside a later one.
    sys::prefault(ring.data() + 3, (ring.size() - 10) * sizeof(std::int32_t));
    EXPECT_EQ(ring, before);
    sys::prefault(ring.data(), 1);
    sys::prefault(ring.data(), 0);
    sys::prefault(nullptr, 4096);
    EXPECT_EQ(ring, before);
}

}  // namespace
