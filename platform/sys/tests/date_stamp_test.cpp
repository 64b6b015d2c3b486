/*
 * Checks make_date_stamp() through a replaceable time source. The fixture installs fixed_time(),
 * which returns the g_fixed that at() fills, and restores the previous source afterwards, so a
 * test may switch sources itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sys/date_stamp.h"

namespace {

using namespace sys;

std::tm g_fixed{};
std::tm fixed_time() {
    return g_fixed;
}

class DateStampTest : public ::testing::Test {
  protected:
    void SetUp() override { previous_ = set_local_time_source(&fixed_time); }
    void TearDown() override { set_local_time_source(previous_); }
    static void at(int year, int month, int day, int hour, int minute, int second) {
        g_fixed = {};
        // std::tm counts years from 1900 and months from 0: March 2026 is stored as 126 and 2.
        g_fixed.tm_year = year - 1900;
        g_fixed.tm_mon = month - 1;
        g_fixed.tm_mday = day;
        g_fixed.tm_hour = hour;
        g_fixed.tm_min = minute;
        g_fixed.tm_sec = second;
    }
    LocalTimeSource previous_ = nullptr;
};

TEST_F(DateStampTest, TwelveDigitsMonthDayYearHourMinuteSecond) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* stamp;
    } cases[] = {
        {2026, 3, 5, 9, 7, 3, "030526090703"},
        {1999, 12, 31, 23, 59, 59, "123199235959"},
        {2000, 1, 1, 0, 0, 0, "010100000000"},
    };
    for (const Case& c : cases) {
        at(c.y, c.mo, c.d, c.h, c.mi, c.s);
        const char* stamp = make_date_stamp();
        // Compares pointers: the result must be g_date_stamp itself, not a copy.
        EXPECT_EQ(stamp, g_date_stamp);
        EXPECT_STREQ(stamp, c.stamp);
    }
}

TEST_F(DateStampTest, SystemClockGivesDigitsOnly) {
    set_local_time_source(nullptr);
    const char* stamp = make_date_stamp();
    ASSERT_EQ(std::strlen(stamp), 12u);
    // With the length already known to be 12, a digit run of 12 covers the whole stamp.
    EXPECT_EQ(std::strspn(stamp, "0123456789"), 12u);
}

}  // namespace
