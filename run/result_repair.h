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
// The files of the Results and Data folders; the statistics data file only
// where a unit's store was cut short.
void repair_result_files();

// The change-log line of a repair.
std::string repair_note(const std::string& path);
