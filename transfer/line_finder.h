#pragma once
// Looking lines of a type text up by the words of their labels, and the
// parsers that turn one found value into setup values of system 0, step 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/state.h"

struct LoadedType;

// The fields of the last line a look-up read. The label is cut to 38
// characters; value and unit lose one leading double quote.
struct FoundLine {
    std::string label;
    std::string value;
    std::string unit;
};

// Where a search starts and how it moves: `limit` 0 reads on until 200 lines
// or the end and moves `pos` past a found line; -1 reads one line and moves
// `pos` to its start; an end position stops after the line that reaches it
// and leaves `pos` alone.
struct SearchPlace {
    std::int64_t pos = 0;
    std::int64_t limit = 0;
    // Where the line the last search found begins.
    std::int64_t found = -1;
};

struct LineWords {
    std::string_view required[3];
    std::string_view excluded[2];
    // When set, the label must be one of these ('|' between them), compared
    // without quotes, blanks and case; the words are not looked at. A label
    // is then never taken for another that holds the same words.
    std::string_view label = {};
};

// The words of a look-up by its label alone.
inline LineWords by_label(std::string_view label) {
    return LineWords{{}, {}, label};
}

// A label as `LineWords::label` compares it: quotes, blanks and line ends
// dropped, lowercased.
std::string bare_label(std::string_view label);

// The fields of one line split at its delimiter (';' when one stands among
// its first 40 characters, else ','); a field that opens with a double quote
// runs to the quote that closes it, before a delimiter or the line end.
std::vector<std::string_view> line_fields(std::string_view line);

// True when a line within reach holds every required word and no excluded
// word in its label (case-insensitive substrings).
bool find_setup_line(std::string_view file, SearchPlace& place, FoundLine& line, int value_length,
                     int unit_length, const LineWords& words);

// A curve row: label words, a word its second field must hold, one excluded
// label word. The number of values stored in g_transfer.import_row_buffer
// (0: none found); `written`, when given, receives the number of values the
// line holds, the ones past the buffer too; `no_number`, when given and
// empty, the first value that is no number ("value 3, "1O0","), stored as 0.
int read_curve_row(std::string_view file, SearchPlace& place, FoundLine& line, int second_length,
                   const LineWords& words, std::string_view second_word, int* written = nullptr,
                   std::string* no_number = nullptr);

// The first case-insensitive occurrence of `pattern` in `text`.
std::optional<std::size_t> find_text_nocase(std::string_view text, std::string_view pattern);

// The value parsers of single settings. Those of numbers say whether their
// rule stored another value than the one written (bounded it, or kept the
// field).
// False when the unit holds none of the channel's words: the channel is
// kept as it was.
bool parse_channel_unit(LoadedType& loaded, int channel, std::string value, std::string unit);
bool parse_input_mux(LoadedType& loaded, int channel, const std::string& value);
void parse_data_smoothing(LoadedType& loaded, int group, const std::string& value);
void parse_ref_smoothing(LoadedType& loaded, int group, const std::string& value);
bool parse_relative_scale(LoadedType& loaded, int channel, const std::string& value);
bool parse_relative_gain(LoadedType& loaded, int channel, const std::string& value);
// True too when the unit is not dB: the channel keeps the move it had.
bool parse_move_curve(LoadedType& loaded, int channel, std::string value, std::string unit);
void parse_filter_type(LoadedType& loaded, int filter, const std::string& value);
bool parse_filter_harmonic(LoadedType& loaded, int filter, const std::string& value);
bool parse_filter_bandwidth(LoadedType& loaded, int filter, const std::string& value);
bool parse_filter_frequency(LoadedType& loaded, int filter, const std::string& value);
