#pragma once
// The lines of the station's text files as whichever editor saved them: a
// UTF-8 byte-order mark before the first line is none of its text, and CR
// LF, LF alone and CR alone each end one line.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace sys {

std::string_view without_byte_order_mark(std::string_view text);
// The number of line ends in `text`.
int count_line_ends(std::string_view text);
// The lines of `text` (after its byte-order mark), without their ends; a
// last line without an end is a line, an end at the very end adds none.
std::vector<std::string_view> text_lines(std::string_view text);

// One line of a text read in place, for readers that keep positions in the
// file (a line's number, an entry's offset).
struct TextLine {
    std::string_view text;  // without its line end
    std::size_t begin = 0;
    std::size_t next = 0;  // where the line after it begins
    bool ended = false;    // false for a last line without its line end
};
// The line that begins at `at`; at 0 the first line, after the byte-order
// mark. None at or past the text's end.
std::optional<TextLine> line_at(std::string_view text, std::size_t at);
// Where the line end in front of the line beginning at `at` begins (`at`
// itself for the first line).
std::size_t line_end_before(std::string_view text, std::size_t at);

}  // namespace sys
