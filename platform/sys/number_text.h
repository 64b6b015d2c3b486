#pragma once
// The one reading of a number the station takes from a table field or a
// line of a text file: the characters say the number whole, or they are no
// number. Leading digits are never taken for the number ("5abc" is not 5),
// and a field of asterisks, which a table writer leaves where a number did
// not fit, is no number either.

#include <optional>
#include <string_view>

namespace sys {

struct NumberText {
    enum class Kind { number, blank, none };
    Kind kind = Kind::blank;
    // The number; 0 when blank or none. A number too long for a double is
    // +-infinity.
    double value = 0;
    // The characters without the blanks around them.
    std::string_view text;

    bool is_number() const { return kind == Kind::number; }
    bool is_blank() const { return kind == Kind::blank; }
};

enum class NumberForm { whole, decimal };

// Blanks and tabs around the number are no part of it. A whole number is an
// optional sign and digits; a decimal one may hold a point with digits on
// either side. Anything else is none: "1O0", " 1e3", "0x10", "1,5", "- 5",
// "***"; nothing but blanks is blank.
NumberText read_number(std::string_view text, NumberForm form);

// The whole number where a design reads one up to the first other character
// (a count of the .tai section, a curve point's four characters, the number a
// stored field says before its other characters): blanks, an optional sign
// and the digits right after it, "12ab" 12, "-5x" -5. None where no digit
// follows ("abc", "- 5", "***"); one beyond a long is the nearer end.
std::optional<long> leading_whole(std::string_view text);

}  // namespace sys
