#include "platform/sys/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whichever editor saved a station's text file: CR LF, LF and CR alone each
// end one line, a byte-order mark is none of the first line's text.
TEST(TextLines, EveryEditorsLineEndsAndByteOrderMark) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb\r\n\r\n", {"a", "", "b", ""}},
        {"\xEF\xBB\xBF"
         "a\rb",
         {"a", "b"}},
        {"\xEF\xBB"
         "a",
         {"\xEF\xBB"
          "a"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string_view> got = sys::text_lines(c.text);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines);
    }
}

// A number a file of the program's own gives: digits only, within 64 bits.
TEST(TextLines, DigitsNumbersAreDigitsOnly) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> number;
    } cases[] = {
        {"0", 0},
        {"0042", 42},
        {"18446744073709551615", 18446744073709551615u},
        {"18446744073709551616", std::nullopt},
        {"123456789012345678901234", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {"-5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sys::digits_number(c.text), c.number);
    }
}

}  // namespace
