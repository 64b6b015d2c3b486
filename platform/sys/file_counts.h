#pragma once
// What the file operations have done since the program started. Tests count
// with them that the work of an operation per item does not grow with the
// number of items.

#include <cstdint>

namespace sys {

// Paths resolved to file-system paths: every file call of the program
// resolves its path first.
std::uint64_t resolved_path_count();
// Bytes read whole by read_all.
std::uint64_t read_all_byte_count();

}  // namespace sys
