/*
 * Reads numbers from text in two ways that share the digit and blank tests. read_number accepts a
 * text only when the number fills it: it gathers the digits into one integer and divides by a
 * power of ten when they are few, and hands longer ones to std::from_chars. leading_whole instead
 * stops at the first character that is no digit and holds an oversized value at the limit of a
 * long.
 */
#include "platform/sys/number_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace sys {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Up to 15 digits make an integer below 2^53 and every power of ten up to
// 10^22 is a double: one division of the two rounds as the characters say,
// exactly as the general reading below does.
constexpr std::size_t kExactDigits = 15;
constexpr double kTens[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

NumberText read_number(std::string_view text, NumberForm form) {
    NumberText out;
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    if (first == last) return out;
    while (blank(text[last - 1])) --last;
    // A view into the caller's characters, good only as long as those live.
    out.text = text.substr(first, last - first);
    out.kind = NumberText::Kind::none;
    const std::string_view t = out.text;
    std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    const std::size_t digits_from = i;
    bool digits = false;
    std::uint64_t whole = 0;
    std::size_t decimals = 0;
    for (; i < t.size() && digit(t[i]); ++i) {
        digits = true;
        // A long text may wrap this unsigned value around; it is read only when at most
        // kExactDigits digits were counted.
        whole = whole * 10 + static_cast<unsigned>(t[i] - '0');
    }
    if (form == NumberForm::decimal && i < t.size() && t[i] == '.')
        for (++i; i < t.size() && digit(t[i]); ++i) {
            digits = true;
            whole = whole * 10 + static_cast<unsigned>(t[i] - '0');
            ++decimals;
        }
    // A point in a whole number, a second point or any other foreign character stops the scan
    // early and ends here as none.
    if (!digits || i != t.size()) return out;
    out.kind = NumberText::Kind::number;

    // Digits and at most one point: the count of digits without the point.
    const std::size_t count = t.size() - digits_from - (decimals > 0 || t.back() == '.' ? 1 : 0);
    if (count <= kExactDigits) {
        // "-12.50" gives whole 1250 and decimals 2, so 12.5 before the sign. decimals never
        // exceeds count, which keeps the index inside kTens.
        const double v = static_cast<double>(whole) / kTens[decimals];
        out.value = t[0] == '-' ? -v : v;
        return out;
    }
    // std::from_chars takes no plus sign, so the sign stays out here and is applied at the end.
    std::string number(t.substr(digits_from));
    if (number.front() == '.') number.insert(number.begin(), '0');
    if (number.back() == '.') number.pop_back();
    double v = 0;
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::infinity();
    out.value = t[0] == '-' ? -v : v;
    return out;
}

std::optional<long> leading_whole(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || !digit(text[i])) return std::nullopt;
    long value = 0;
    constexpr long kMost = std::numeric_limits<long>::max();
    for (; i < text.size() && digit(text[i]); ++i) {
        const int d = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. Once at kMost the value
        // stays there through further digits.
        value = value > (kMost - d) / 10 ? kMost : value * 10 + d;
    }
    return negative ? -value : value;
}

}  // namespace sys
