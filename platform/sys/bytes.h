/*
 * Reads and writes 16- and 32-bit numbers byte by byte, lowest first, so neither the host's byte
 * order nor the pointer's alignment matters.
 */
#pragma once
// Little-endian numbers in the program's binary files.

#include <cstdint>

namespace sys {

inline std::uint16_t get16(const void* p) {
    auto* b = static_cast<const std::uint8_t*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t get32(const void* p) {
    auto* b = static_cast<const std::uint8_t*>(p);
    // Widened before the shift: 0x80 << 24 does not fit a signed int.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline void put16(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    // Higher bits are dropped: 0x12345 is stored as 45 23.
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace sys
