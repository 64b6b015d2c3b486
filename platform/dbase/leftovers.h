#pragma once
// What storage damage and stops of the program leave of tables: a table cut
// inside the records its header counts, and the work files and folders the
// engine writes beside a table or index before naming them into place.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dbase/dbase.h"

namespace dbase {

// The record count of a table against what its file holds.
struct WholeRecords {
    std::uint32_t counted = 0;  // by the header
    std::uint32_t kept = 0;     // whole records in the file, the count now
};

// A table whose header counts more records than its file holds (storage
// damage, not a stop: an append writes its record before the count) is cut
// back to its last whole record, with the end-of-file byte after it, and
// counts the records kept; every whole record stays byte for byte and its
// indexes are rebuilt at their next open. ok, changing nothing, when the
// count fits; a header that does not hold together gets the code an open
// refuses it with, and the file stays as it was. Reports nothing.
Code cut_to_whole_records(std::string_view name, WholeRecords* found = nullptr);

// The work file beside a table or index file of that name.
std::string work_file_of(std::string_view name);
// Whether a folder name is that of the folder in which a create makes a
// table whole before naming it into place ("NAME.DBF.NEW"); a stop in
// between leaves it behind, and nothing reads it.
bool is_create_work_folder(std::string_view name);

}  // namespace dbase
