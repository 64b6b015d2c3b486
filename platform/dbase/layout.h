#pragma once
// What the header of a .DBF file says, read and checked once for the opens
// of the table and for the mending of a table cut short.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "platform/dbase/file_io.h"

namespace dbase::detail {

inline constexpr char kEndOfFile = 0x1A;
inline constexpr std::uint64_t kInChangeByte = 14;
// What the folder in which a create makes its table adds to the table's name.
inline constexpr char kCreateWorkSuffix[] = ".NEW";

struct FieldLayout {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

struct TableLayout {
    std::uint32_t count = 0;
    std::uint32_t header_len = 0;
    std::uint32_t record_len = 0;
    bool production = false;
    bool in_change = false;
    std::vector<FieldLayout> fields;
};

// ok, or the code an open refuses the file with. The record count is checked
// against the file's length last: with length_mismatch every other part of
// the header holds together, and `out` holds it.
Code read_layout(const File& file, TableLayout& out);

}  // namespace dbase::detail
