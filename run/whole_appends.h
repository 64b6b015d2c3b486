#pragma once
// Every file a unit appends a record to (V7M_STAT.DAT, V7STAT.TXT and
// V7_AVE.TXT; V7STAT.DBF is kept whole by the table engine) receives it whole
// or not at all: a write that fails or is cut short is cut back at once,
// before the operator is told. When that cut fails too, the file ends in a
// part of a record: it is remembered, no unit is appended to it until a cut
// back to the record boundary succeeds (tried before each append), and Run
// stops.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

enum class UnitAppend { written, failed, torn };

// Appends one record to the open stream of the file at `path`; `at` is where
// it begins, `error` the system's error number of a failure. `torn` also when
// the file's tail was not whole before.
UnitAppend append_unit_record(std::FILE* f, const std::string& path, std::string_view bytes,
                              std::uint64_t& at, int& error);
// The record boundary a file with a torn tail is to be cut back to.
std::optional<std::uint64_t> torn_store_boundary(const std::string& path);
// A file whose tail could not be cut back to `boundary` (also at start-up).
void note_torn_store(const std::string& path, std::uint64_t boundary);
// What the operator is told after "could not be written" when the part
// written could not be taken out again.
std::string torn_store_message(const std::string& path);
// True while a file's tail could not be cut back: the Run window closes
// after the unit.
bool run_stopped_by_stores();
