#pragma once
// What the table engine has done since the program started. Tests count with
// it that the work of an operation per item does not grow with the number of
// items.

#include <cstdint>

namespace dbase::detail {

// Bytes read from table and index files.
std::uint64_t read_byte_count();
// Tables opened or created (failed tries too).
std::uint64_t table_open_count();
void count_table_open();

}  // namespace dbase::detail
