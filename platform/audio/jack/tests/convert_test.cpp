// Samples across the float transport: what must come back bit for bit, and
// how out-of-range floats from a server land.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/audio/jack/convert.h"
#include "platform/audio/z950_protocol.h"

namespace {

using audio::jack::to_float;
using audio::jack::to_int32;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::int32_t as_sample(std::uint32_t w) {
    return static_cast<std::int32_t>(w);
}

TEST(Convert, EveryWordAndEvery24BitSampleComesBackBitForBit) {
    // Every value of the top 16 bits: all control and status words among them.
    for (std::uint32_t top = 0; top <= 0xFFFF; ++top) {
        std::int32_t w = as_sample(top << 16);
        ASSERT_EQ(to_int32(to_float(w)), w) << std::hex << (top << 16);
    }
    for (std::int32_t x = -(1 << 23); x < (1 << 23); ++x)
        ASSERT_EQ(to_int32(to_float(x * 256)), x * 256) << x;
    for (std::int32_t x : {kMin, kMax}) EXPECT_EQ(to_int32(to_float(x)), x);
    // The named words, through the block forms too.
    std::int32_t words[] = {as_sample(z950::kWordOn),
                            as_sample(z950::kWordOff),
                            as_sample(z950::kEndOfBlock),
                            as_sample(z950::kI2cEnableBegin),
                            as_sample(z950::kI2cEnableEnd),
                            as_sample(z950::make_status_word(15, true)),
                            as_sample(z950::make_status_word(0, false))};
    float f[std::size(words)];
    std::int32_t back[std::size(words)];
    audio::jack::to_float(words, f, std::size(words));
    audio::jack::to_int32(f, back, std::size(words));
    for (std::size_t i = 0; i < std::size(words); ++i) EXPECT_EQ(back[i], words[i]);
}

TEST(Convert, OtherSamplesRoundToTheNearestFloat) {
    // 24 significant bits: a 32-bit sample comes back within half a step.
    for (std::int64_t x = kMin; x <= kMax; x += 9973 * 131) {
        auto s = static_cast<std::int32_t>(x);
        std::int64_t back = to_int32(to_float(s));
        std::int64_t step = std::max<std::int64_t>(
            1, std::int64_t{1} << std::max(0, std::ilogb(std::abs(static_cast<double>(x))) - 23));
        ASSERT_LE(std::abs(back - x), step / 2) << x;
    }
}

TEST(Convert, FloatsBeyondFullScaleAreLimited) {
    struct Case {
        float in;
        std::int32_t out;
    } cases[] = {
        {1.0f, kMax},
        {2.5f, kMax},
        {-1.0f, kMin},
        {-7.0f, kMin},
        {0.5f, 1 << 30},
        {-0.5f, -(1 << 30)},
        {0.0f, 0},
        {-0.0f, 0},
        {1e-12f, 0},
        {std::numeric_limits<float>::infinity(), kMax},
        {-std::numeric_limits<float>::infinity(), kMin},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(to_int32(c.in), c.out) << c.in;
}

}  // namespace
