#include "platform/sys/number_text.h"

#include <charconv>
#include <limits>
#include <string>

namespace sys {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

NumberText read_number(std::string_view text, NumberForm form) {
    NumberText out;
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return out;
    out.text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    out.kind = NumberText::Kind::none;
    const std::string_view t = out.text;
    std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    const std::size_t digits_from = i;
    bool digits = false;
    for (; i < t.size() && digit(t[i]); ++i) digits = true;
    if (form == NumberForm::decimal && i < t.size() && t[i] == '.')
        for (++i; i < t.size() && digit(t[i]); ++i) digits = true;
    if (!digits || i != t.size()) return out;

    std::string number(t.substr(digits_from));
    if (number.front() == '.') number.insert(number.begin(), '0');
    if (number.back() == '.') number.pop_back();
    double v = 0;
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::infinity();
    out.kind = NumberText::Kind::number;
    out.value = t[0] == '-' ? -v : v;
    return out;
}

}  // namespace sys
