#pragma once
// Byte and name helpers shared by the .DBF and .MDX code. All numbers in
// both formats are little-endian.

#include <cstdint>
#include <string>
#include <string_view>

namespace dbase::detail {

inline std::uint16_t get16(const void* p) {
    auto* b = static_cast<const std::uint8_t*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t get32(const void* p) {
    auto* b = static_cast<const std::uint8_t*>(p);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline void put16(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Today as the three date bytes of both headers: years since 1900, month, day.
void put_today(void* p);

// A field or tag name as the formats keep it: upper case, at most 10
// characters, no trailing blanks.
std::string normalize_name(std::string_view name);

// "C:\X\NAME" -> "C:\X\NAME.DBF"; a name that has an extension keeps it.
std::string with_extension(std::string_view name, std::string_view ext);
// "C:\X\NAME.DBF" -> "C:\X\NAME.MDX".
std::string replace_extension(std::string_view name, std::string_view ext);
// "C:\X\NAME.DBF" -> "NAME".
std::string stem(std::string_view name);

}  // namespace dbase::detail
