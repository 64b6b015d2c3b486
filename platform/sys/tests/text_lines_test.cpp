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

// Read in place, a line says where it begins and where the next one does,
// so that a reader keeps positions in the file; the first line begins after
// the byte-order mark.
TEST(TextLines, ReadInPlaceEachLineKnowsItsPlace) {
    struct Line {
        std::string text;
        std::size_t begin, next;
        bool ended;
        bool operator==(const Line&) const = default;
    };
    struct Case {
        std::string text;
        std::vector<Line> lines;
    } cases[] = {
        {"ab\r\ncd", {{"ab", 0, 4, true}, {"cd", 4, 6, false}}},
        {"ab\rcd\r", {{"ab", 0, 3, true}, {"cd", 3, 6, true}}},
        {"\n\r\n", {{"", 0, 1, true}, {"", 1, 3, true}}},
        {"\xEF\xBB\xBF"
         "ab\n",
         {{"ab", 3, 6, true}}},
        {"\xEF\xBB\xBF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Line> got;
        for (auto l = sys::line_at(c.text, 0); l; l = sys::line_at(c.text, l->next)) {
            got.push_back({std::string(l->text), l->begin, l->next, l->ended});
            // The line end in front of the next line is this line's own.
            if (l->ended) {
                EXPECT_EQ(sys::line_end_before(c.text, l->next), l->begin + l->text.size());
            }
        }
        EXPECT_EQ(got, c.lines);
    }
    EXPECT_EQ(sys::line_end_before("ab\r\ncd", 0), 0u);
}

// A line end is found wherever it falls in a long line (the search goes a
// block of bytes at a time), and a byte of the line that merely looks like
// one in its high or low bits is none.
TEST(TextLines, LineEndAtEveryPlaceOfALongLine) {
    const std::string ends[] = {"\r\n", "\n", "\r"};
    for (const std::string& end : ends)
        for (std::size_t at = 0; at < 40; ++at) {
            SCOPED_TRACE(testing::Message() << "end " << end.size() << " at " << at);
            // Bytes one bit away from CR and LF (0x0C, 0x0B, 0x8D, 0x8A) fill the lines.
            std::string first, second;
            for (std::size_t i = 0; i < at; ++i) first += "\x0C\x0B\x8D\x8A"[i % 4];
            for (std::size_t i = 0; i < 37; ++i) second += "\x8A\x0B"[i % 2];
            const std::string text = first + end + second + end + "x";
            const std::vector<std::string_view> got = sys::text_lines(text);
            EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()),
                      (std::vector<std::string>{first, second, "x"}));
            EXPECT_EQ(sys::count_line_ends(text), 2);
        }
    EXPECT_EQ(sys::count_line_ends("a\r\r\nb\n\n\r"), 5);
    EXPECT_EQ(sys::count_line_ends("\nabc"), 1);
}

}  // namespace
