#pragma once
// Reading the change log back: its entries found line by line, the Log
// Manager's index V7_LOG.BIN of 43-byte records, and one entry's text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace changelog {

inline constexpr std::string_view kGlobalName = "#Global#";
inline constexpr int kIndexRecordSize = 43;

struct LogEntryRef {
    std::string name;         // the type name of the "Type:" line, or "#Global#"
    std::string stamp;        // as the "Date:" line gives it
    std::string backup;       // from the entry's own backup line; empty when none
    std::int64_t offset = 0;  // the line break in front of the "Date:" line
    std::int64_t end = 0;     // after the line break that ends the closing line
};

// The complete entries of the log's bytes, in log order. An entry begins at
// a line "Date: " and ends only at a line of exactly 77 asterisks; an entry
// that a new "Date: " line (or the end of the file) interrupts is left out.
std::vector<LogEntryRef> parse_change_log(std::string_view bytes);

// The 43-byte index record of an entry: name, stamp and backup as 12
// characters at most, each ended and filled with zero bytes; the offset as a
// 32-bit little-endian number.
std::string index_record(const LogEntryRef& entry);
// Writes the index of the entries afresh; false when it cannot be written.
bool write_log_index(const std::string& path, const std::vector<LogEntryRef>& entries);
// The first record of the index with that name and stamp.
bool find_in_log_index(const std::string& path, std::string_view name, std::string_view stamp,
                       LogEntryRef& found);

// The entry's text from its leading line break up to its closing line, with
// "\n" line ends.
std::string entry_text(std::string_view bytes, std::int64_t offset);

// "YY/MM/DD hh:mm:ss" of a stamp MMDDYYhhmmss, and back.
std::string date_label(std::string_view stamp);
std::string label_stamp(std::string_view label);

}  // namespace changelog
