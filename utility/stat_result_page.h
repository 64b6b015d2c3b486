#pragma once
// The test-result page of the record the stepping made current: its type,
// serial number, date and identification, the verdict of every test and the
// values the run stored, read from the record's result text.

#include <string>
#include <vector>

struct LoadedType;

struct ResultPageLine {
    int row;
    int column;
    std::string text;
};

// "Approve", "Reject " or "N/A    " for the verdict character at `position`
// of the result text.
std::string result_verdict_word(int position);
// `width` characters from `position` on (ending at a NUL), or "N/A    "
// when the field starts with '*'.
std::string result_field(int width, int position);
// Every line of the page, by row (1/1440-inch rows of the page font) and
// column (character widths).
std::vector<ResultPageLine> stat_result_page_lines(const LoadedType& loaded);
// "Z950 - Utility Test Results", 35 blanks, "Date: MM/DD/YY".
std::string stat_result_print_header(const char* date_stamp);
