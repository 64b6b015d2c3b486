#pragma once
// Samples cross a JACK server as floats, full scale 1.0; the host's are
// 32-bit integers. Scaling by 2^31 is exact for every integer of up to 24
// significant bits, so the instrument's words (top 16 bits) and 24-bit audio
// cross bit for bit; the rest is rounded to the nearest float.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace audio::jack {

inline float to_float(std::int32_t x) {
    return static_cast<float>(x) * (1.0f / 2147483648.0f);
}

inline std::int32_t to_int32(float f) {
    double d = static_cast<double>(f) * 2147483648.0;
    if (std::isnan(d)) return 0;
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::nearbyint(d));
}

inline void to_float(const std::int32_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = to_float(in[i]);
}

inline void to_int32(const float* in, std::int32_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = to_int32(in[i]);
}

}  // namespace audio::jack
