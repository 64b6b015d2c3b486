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

}  // namespace
