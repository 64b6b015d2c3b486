#pragma once
// What storage damage and stops of the program leave of tables: a table cut
// inside the records its header counts, and the work files and folders the
// engine writes beside a table or index before naming them into place.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dbase/dbase.h"

namespace dbase {

// What mending a table's record count found and changes.
struct RecordCount {
    std::uint32_t counted = 0;  // by the header
    std::uint32_t kept = 0;     // whole records in the file, the count now
    std::uint64_t cut = 0;      // bytes taken off after them (an end byte aside)
    // Where the bytes cut are kept when they are as long as a record or
    // longer: they may hold records this engine cannot read.
    std::string kept_in;
    // The system's error number when a write failed (no space left, ...).
    int error = 0;
};

// Brings a table's record count to the whole records its file holds, each
// kept byte for byte (its indexes are rebuilt at their next open):
// - a count above them (storage damage, not a stop: an append writes its
//   record before the count) is cut back to them, with the part of a record
//   after the last one;
// - a count below them (records appended after it was last written) is
//   raised over the whole records after the counted ones, up to the first
//   that no writer could have left (a deletion flag, then fields of their
//   type's characters);
// - other bytes after the records are cut, with the end-of-file byte after
//   the last one.
// `before_change`, when given, learns what is to change before any byte of
// the table does, so that a line it writes survives a stop in between. ok,
// changing nothing, when the count fits and nothing follows the records; a
// header that does not hold together gets the code an open refuses it with,
// and the file stays as it was. Bytes that are to be kept and cannot be are
// not cut: nothing changes then (write_failed, `found->error` saying why).
// Reports nothing.
Code mend_record_count(std::string_view name, RecordCount* found = nullptr,
                       const std::function<void(const RecordCount&)>& before_change = {});

// The n-th name beside a file for what is kept of it: its stem with `ext`
// (3 characters) for n = 0, then with the extension's end replaced by n
// ("V7STAT.BAD", "V7STAT.BA1" .. "V7STAT.BA9", "V7STAT.B10" .. "V7STAT.B99");
// empty past those.
std::string name_beside(std::string_view name, std::string_view ext, int n);
// The first of those names that no file has; empty when every one is taken.
std::string free_name_beside(std::string_view name, std::string_view ext);
// Gives a file a name no file has yet, never replacing one, and flushes the
// folder; false when that failed.
bool rename_to_new_name(std::string_view from, std::string_view to);
// Keeps bytes cut from a table whole under the first free name beside it
// ("V7STAT.CUT", "V7STAT.CU1", ...), or under the name that holds them
// already (a stop came after they were kept, before the cut). The name, or
// empty when they could not be kept (`err` then says why).
std::string keep_cut_bytes(std::string_view table, std::string_view bytes, int* err = nullptr);

// The work file beside a table or index file of that name.
std::string work_file_of(std::string_view name);
// Whether a file name is that of the work file the engine writes whole
// beside a table or its index before renaming it into place (a pack); a
// stop of the program in between leaves it behind, of no use to anyone.
bool is_table_work_file(std::string_view name);
// Whether a folder name is that of the folder in which a create makes a
// table whole before naming it into place ("NAME.DBF.NEW"); a stop in
// between leaves it behind, and nothing reads it.
bool is_create_work_folder(std::string_view name);

}  // namespace dbase
