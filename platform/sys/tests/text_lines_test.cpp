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

}  // namespace
