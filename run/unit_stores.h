#pragma once
// The stores of one unit (its result line or record and its statistics data
// record) go to two files one after the other. While they are written,
// "V7S_UNIT.TXT" in the program folder names the unit and how long each file
// was before; a stop of the program between the two leaves it behind, and
// the next start finds which files hold the unit and says so in the change
// log.
//
// Layout (text, CR LF): "Type=" and the 12 name characters, "Time=" and the
// 12 digits of the unit's date stamp, then one line per file due,
// "Result=" (V7STAT.TXT: its length in bytes; V7STAT.DBF: its record count)
// or "Data=" (V7M_STAT.DAT: its length), the number, '|' and the file's path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/unit_record.h"

inline constexpr const char* kUnitStoresFile = "V7S_UNIT.TXT";

// Before the unit's first store; `data_due` when its statistics data record
// is written as well.
void begin_unit_stores(const UnitRecord& rec, bool data_due);
// After its last store.
void end_unit_stores();

// The length `path` had before the unit of an unfinished store was appended
// to it, when the mark in `home` names it.
std::optional<std::uint64_t> unit_store_start(std::string_view home, const std::string& path);

// At start-up, after the files' torn tails are mended: the unit of an
// unfinished store, when it is in some of its files and not in the others,
// gets a line in the change log; the mark is removed. Returns that line
// (empty when there was nothing to say).
std::string reconcile_unit_stores(std::string_view home);
