#pragma once
// What the table engine has done since the program started. Tests count with
// it that the work of an operation per item does not grow with the number of
// items.

#include <cstdint>

namespace dbase::detail {

// Bytes read from table and index files.
std::uint64_t read_byte_count();
// Syncs made: flushes of a file with something written through it since it
// was opened or last synced (the others need none).
std::uint64_t sync_count();
// Tables opened or created (failed tries too).
std::uint64_t table_open_count();
void count_table_open();

}  // namespace dbase::detail
