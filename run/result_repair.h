#pragma once
// The start-up check of the result files. A crash can only cut short the
// record being appended last (every record is one write, flushed before the
// writer returns), so a tail that is not a whole record is taken out and a
// line in the change log names the file; every record before it stays byte
// for byte.

#include <cstdint>
#include <string>

enum class RepairResult { intact, repaired, failed };

// V7STAT.TXT (a line and an empty line per record) and V7_AVE.TXT (a line):
// a last record without its line ends. A tail of more than one line is no
// record cut short and is left alone.
RepairResult repair_text_result_file(const std::string& path, bool blank_line_after);
// V7M_STAT.DAT: a last record shorter than its length word, looked for from
// `from` (a record boundary: where the last append began). A file whose
// records stop making sense before that is left alone (not ours to cut).
RepairResult repair_stat_data_file(const std::string& path, std::uint64_t from = 0);
// V7STAT.DBF: its record count brought to the whole records its file holds
// (mend_result_table). A table that does not open for another reason is left
// to whoever opens it next.
RepairResult repair_result_table(const std::string& path);
// A results table whose header counts other records than its file holds
// whole gets the count of those (none of them changes; see
// dbase::mend_record_count), with a line in the change log naming it and the
// records kept, written before the table changes; bytes after the records are
// cut. intact when nothing was to change, failed when it does not open or
// cannot be mended. `told`, when given, takes what the operator is to be told
// of a count changed or bytes kept aside.
RepairResult mend_result_table(const std::string& path, bool at_start_up,
                               std::string* told = nullptr);
// A results table that does not hold together goes aside under a free name
// beside it (V7STAT.BAD, V7STAT.BA1, ...), with a line in the change log
// written first; the name it has now, empty when it could not go.
std::string set_aside_result_table(const std::string& path);
// The result files of the Results folder, the results table of every stored
// type's folder, and every file the mark of a unit's unfinished store names,
// in whatever folder.
void repair_result_files();

// The change-log line of a repair.
std::string repair_note(const std::string& path);
