#pragma once
// Byte and name helpers shared by the .DBF and .MDX code. All numbers in
// both formats are little-endian.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/bytes.h"

namespace dbase::detail {

using sys::get16;
using sys::get32;
using sys::put16;
using sys::put32;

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
