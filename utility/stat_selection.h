#pragma once
// Running a selection over the statistics file: the work files, the type scan
// and the step scans, automatic collection and copying, manual include, skip
// and step back, and at the end the extraction target and the rest file.
//
// Records taken out of the file (extract, delete, copy) are listed by offset
// while the selection runs; when it ends, the target receives them and the
// rest file every other byte of the statistics file, in order. The rest file
// is written complete beside the statistics file, flushed and renamed over
// it, so a failure at any write leaves the old file whole and a step back
// can never put a record into either file twice.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "utility/stat_io.h"
#include "utility/stat_places.h"
#include "utility/stat_statistics.h"

struct LoadedType;

inline constexpr char kRestFileName[] = "V7M_STAT._$$";
inline constexpr char kSelectionFileName[] = "V7M_STAT.$$$";
inline constexpr char kFindListName[] = "V7M_FIND._$$";

// The path of a work file in the program folder.
std::string stat_work_path(const char* name);
// The statistics file's folder with the rest file's name.
std::string stat_rest_path(const std::string& stat_path);
// True when two paths name one file (by identity, not by name).
bool same_stat_file(const std::string& a, const std::string& b);

// Opens the statistics file for a selection: `kind` 0, 1 process, 2 delete,
// 5 copy; `extract_path` the target of kinds 1, 2 and 5, whose records the
// ones taken replace with `overwrite` (when the job ends, taking none or
// more), else follow; the file is read as `how` says. False when the file
// cannot be opened or the target is the statistics file itself (reported).
bool open_stat_selection(const std::string& stat_path, int kind, char collect_mode,
                         const std::string& extract_path, bool overwrite = false,
                         const StatReading& how = {});
// Creates the work files, runs the type scan and resets the statistics;
// false when no record was found (stat_file_end -1).
bool begin_stat_selection(LoadedType& loaded);
// 0 when a further record was read; stat_end is set at the end.
int read_next_stat_record(LoadedType& loaded);
// The automatic modes' step: includes (or, kind 5, copies) the current record.
void collect_stat_record(const LoadedType& loaded);
// Manual stepping: the stepping window's Include, Skip and Back.
void include_stat_record(const LoadedType& loaded);
void skip_stat_record();
// Undoes the decision on the page shown before; false (a beep) at the oldest.
bool step_back_stat_record(const LoadedType& loaded);
void end_stat_selection();
// The "Date:" and "Sn:" lines of the record read last; in manual stepping
// also its page's running number, text and serial, which a step back puts
// back.
void note_shown_stat_record();
// The included records of `indices` (ascending), in that order: from the
// selection file where it was kept, else read again from the statistics
// file.
bool read_included_records(LoadedType& loaded, const std::vector<std::int64_t>& indices,
                           const IncludedRecordVisit& each);
// Writes the target and, for kinds 2 and 5, puts the rest file in the place
// of the statistics file; false when a file could not be written (reported,
// the statistics file unchanged). Deletes the type's adaptive data when
// kinds 2 and 5 really took records away.
bool finish_stat_selection(const LoadedType& loaded);
// The batch loop: begin, collect every record, finish. False when nothing
// was found or the files could not be written. `progress` is told the
// records taken so far and how far through the file the scan is (percent)
// whenever the percentage grows.
bool run_stat_batch(LoadedType& loaded,
                    const std::function<void(std::int64_t records, int percent)>& progress = {});
// Collects records (the automatic step) until the selection ends or
// `budget_ms` have passed; true when it has ended. The caller may stop
// between slices and finish with what was taken so far.
bool collect_stat_slice(LoadedType& loaded, int budget_ms);
// How far through the statistics file the selection is, 0..100.
int stat_progress_percent();
// Closes the selection's files and removes the work files.
void close_stat_selection(LoadedType& loaded);
// Reports the damaged records the scans skipped, naming the file (once).
void report_damaged_stat_records();
// Before a job changes the file: tells of the damaged records found (kept
// as they are); true when it told.
bool tell_stat_damage_before_change(const std::string& path);
// Appends the records `taken` (start and size in `in`, in file order) to
// `target` (none when empty; with `overwrite` they take the place of what
// it holds) and, when `remove`, puts the file at `stat_path` without them in
// its place (reopened in `in`), announced in the job mark. False when a file
// could not be written: reported, and both files are as they were.
bool move_stat_records(StatInput& in, const std::string& stat_path, const StatTaken& taken,
                       const std::string& target, bool remove, bool overwrite = false);
