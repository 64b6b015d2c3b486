#pragma once
// The stores of one unit (its result line or record, its statistics data
// record and its line in the band-average log) go to their files one after
// the other, and the Run window's counts
// (V7S_RUN.BIN, when kept) follow. From the first store until the counts are
// kept, "V7S_UNIT.TXT" in the program folder names the unit and how long
// each file was before; a stop of the program in between leaves it behind,
// and the next start finds which files hold the unit, says so in the change
// log and counts a unit the files hold that the counts do not.
//
// Layout (text, CR LF): "Type=" and the 12 name characters, "Time=" and the
// 12 digits of the unit's date stamp, then one line per file due,
// "Result=" (V7STAT.TXT: its length in bytes; V7STAT.DBF: its record count),
// "Data=" (V7M_STAT.DAT: its length) or "Average=" (V7_AVE.TXT, the
// band-average log: its length), the number, '|' and the file's path.
// With the counts kept: "System=" 0..2, "Step=" 0..3, "Verdict=" A or R and
// "Counted=" the step's tested count in V7S_RUN.BIN before the unit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/unit_record.h"

struct LoadedType;

inline constexpr const char* kUnitStoresFile = "V7S_UNIT.TXT";
// A line of V7STAT.TXT or V7_AVE.TXT and a record of V7STAT.DBF are shorter:
// a disk without this room left is full.
inline constexpr std::uint64_t kResultRecordRoom = 1024;

// Before the unit's first store (of each chain step); `data_due` when its
// statistics data record is written as well. The counts so far are kept first.
void begin_unit_stores(const LoadedType& loaded, const UnitRecord& rec, bool data_due);
// After the last store of a chain step's pass (its band-average line and
// serial number included): its records are synced to the disk, and a file
// whose sync failed is the pass's one box (show_unit_not_stored), the unit
// then in none of its files.
void finish_step_stores(const LoadedType& loaded, int system);
// After the unit's last store and count: the records are on the disk, the
// counts are kept, the mark goes.
void end_unit_counts(const LoadedType& loaded);

// A program-folder file of the run (its counts, the unit's mark, the serial
// numbers given) that could not be written (`why`: the file and the
// system's reason), with what that costs: one warning, once in a run per
// file. While a pass of the unit stores, it waits for the pass's end: a pass
// whose unit was not stored has its one box, where a full disk is said
// already, and nothing is said apart.
void say_run_file_unwritten(std::string_view name, const std::string& why, std::string_view cost);
// The pass's files are synced, or Run closes on a unit left on the way: what
// of the run's files failed in the pass is said where the unit was stored.
void end_unit_pass();

// After one of the unit's files failed: the records this pass stored in its
// other files are taken out again and its later files of the pass take none,
// so that the unit is in none. Returns what the operator is told after the
// failure (empty when nothing was stored); a record that cannot be taken out
// is named in the change log as well.
std::string take_back_unit_stores(const LoadedType& loaded);
// The one box of a unit whose file failed (`failed`: the file and the
// system's reason, in lines): the unit's type, what was taken back, the
// program's own message for the write (may be empty), and whether Run goes
// on.
void show_unit_not_stored(const LoadedType& loaded, int system, const std::string& failed,
                          const std::string& message = {});

// The one box of an approved unit stored in all of its files whose curves
// its type's adaptive averages could not take (`failed`: the file and the
// reason, what became of the averages and the program's own message, in
// lines): the records stay, nothing being lost, and Run goes on.
void show_unit_not_averaged(const LoadedType& loaded, int system, const std::string& failed);

// At the Run entry, for the type in system s at chain step k: the box text
// naming the first file its units are stored in that cannot be written now
// (it cannot be opened for appending or made in its folder, or its disk has
// no room for one record), or empty. A missing folder of the type's own is
// made by its writer: the folder above it must take it.
std::string unit_files_refusal(const LoadedType& loaded, int s, int k);

// A file the mark of an unfinished store names: the unit's result line or
// record (`result`), its statistics data record or its band-average line,
// and the file's length (a table: its record count) before the unit.
struct UnitStoreFile {
    bool result = false;
    std::uint64_t before = 0;  // 0 when the mark's number could not be read
    std::string path;
};
// The files the mark in `home` names, in whatever folder; none without a mark.
std::vector<UnitStoreFile> unit_store_files(std::string_view home);

// At start-up, after the files' torn tails are mended: the unit of an
// unfinished store, when it is in some of its files and not in the others,
// gets a line in the change log, and one more when it was counted in
// V7S_RUN.BIN; the mark is removed. Returns those lines (empty when there
// was nothing to say).
std::string reconcile_unit_stores(std::string_view home);
