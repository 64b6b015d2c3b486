#include "platform/sys/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using sys::NumberForm;
using Kind = sys::NumberText::Kind;

// The characters say the number whole or they are none: leading digits are
// never taken for it, and a field of asterisks (a number that did not fit)
// is no number.
TEST(NumberText, TheCharactersSayTheNumberWholeOrNone) {
    struct Case {
        const char* text;
        NumberForm form;
        Kind kind;
        double value;
        const char* kept;  // the characters without the blanks around them
    } cases[] = {
        {"  42", NumberForm::whole, Kind::number, 42, "42"},
        {"-1 ", NumberForm::whole, Kind::number, -1, "-1"},
        {"+5", NumberForm::whole, Kind::number, 5, "+5"},
        {"\t7\t", NumberForm::whole, Kind::number, 7, "7"},
        {"1.5", NumberForm::decimal, Kind::number, 1.5, "1.5"},
        {"-.25", NumberForm::decimal, Kind::number, -0.25, "-.25"},
        {"3.", NumberForm::decimal, Kind::number, 3, "3."},
        {"    ", NumberForm::whole, Kind::blank, 0, ""},
        {"", NumberForm::decimal, Kind::blank, 0, ""},
        {"***", NumberForm::whole, Kind::none, 0, "***"},
        {" **** ", NumberForm::decimal, Kind::none, 0, "****"},
        {"5abc", NumberForm::whole, Kind::none, 0, "5abc"},
        {"1O0", NumberForm::whole, Kind::none, 0, "1O0"},
        {" 1e3", NumberForm::decimal, Kind::none, 0, "1e3"},
        {"0x10", NumberForm::whole, Kind::none, 0, "0x10"},
        {"1,5", NumberForm::decimal, Kind::none, 0, "1,5"},
        {"1.5", NumberForm::whole, Kind::none, 0, "1.5"},
        {"- 5", NumberForm::whole, Kind::none, 0, "- 5"},
        {"5 5", NumberForm::whole, Kind::none, 0, "5 5"},
        {"-", NumberForm::whole, Kind::none, 0, "-"},
        {".", NumberForm::decimal, Kind::none, 0, "."},
        {"1.2.3", NumberForm::decimal, Kind::none, 0, "1.2.3"},
        {"12\"", NumberForm::whole, Kind::none, 0, "12\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const sys::NumberText n = sys::read_number(c.text, c.form);
        EXPECT_EQ(n.kind, c.kind);
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.text, c.kept);
    }
    // Digits beyond a double are still a number, one that fits nowhere.
    EXPECT_TRUE(std::isinf(sys::read_number(std::string(400, '9'), NumberForm::whole).value));
}

// Short numbers and long ones are read by different means: each must give
// the double nearest to what the characters say, the one the C library's
// own reading gives, for every count of digits and place of the point.
TEST(NumberText, EveryCountOfDigitsAndPlaceOfThePointRoundsToTheNearestDouble) {
    std::uint64_t seed = 0x9e3779b97f4a7c15u;
    const auto next_digit = [&] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<char>('0' + (seed >> 33) % 10);
    };
    for (int count = 1; count <= 20; ++count)
        for (int point = -1; point <= count; ++point)
            for (int sample = 0; sample < 25; ++sample) {
                std::string text = sample % 2 ? "-" : "";
                for (int d = 0; d < count; ++d) {
                    if (d == point) text += '.';
                    text += sample == 0 ? '9' : next_digit();
                }
                if (point == count) text += '.';
                SCOPED_TRACE(text);
                const NumberForm form = point < 0 ? NumberForm::whole : NumberForm::decimal;
                const sys::NumberText n = sys::read_number(text, form);
                ASSERT_EQ(n.kind, Kind::number);
                const double expected = std::strtod(text.c_str(), nullptr);
                EXPECT_EQ(n.value, expected);
                EXPECT_EQ(std::signbit(n.value), std::signbit(expected));
            }
}

// Where a reading stops at the first other character: blanks, a sign and the
// digits right after it; nothing where no digit follows.
TEST(NumberText, TheLeadingWholeNumberStopsAtTheFirstOtherCharacter) {
    const struct {
        const char* text;
        std::optional<long> read;
    } cases[] = {
        {"12ab", 12},
        {"  12x", 12},
        {"-5x", -5},
        {"+7", 7},
        {"12\"", 12},
        {"007", 7},
        {"1.5", 1},
        {"abc", std::nullopt},
        {"- 5", std::nullopt},
        {"***", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"99999999999999999999", LONG_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::leading_whole(c.text), c.read) << c.text;
}

}  // namespace
