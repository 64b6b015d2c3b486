/*
 * Turns MMDDYYhhmmss stamps into numbers that sort by time and hands out stamps for new entries.
 * make_entry_stamp reads the clock, compares it with the last stamp through stamp_order and steps
 * on with next_second when the clock is not ahead. The last stamp stays in a file-level string
 * until reset_entry_stamps empties it.
 */
#include "changelog/stamp.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/date_stamp.h"

namespace changelog {

namespace {

std::string g_last_stamp;

bool digits(std::string_view s, std::size_t n) {
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

int two(std::string_view s, std::size_t at) {
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index: next_second passes the month digits on unchecked.
    if (month < 1 || month > 12) return 31;
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

int full_year(int two_digits) {
    return two_digits >= 70 ? 1900 + two_digits : 2000 + two_digits;
}

long stamp_day(std::string_view stamp) {
    if (!digits(stamp, 6)) return -1;
    // "030526" gives 2026 * 10000 + 3 * 100 + 5 = 20260305.
    return full_year(two(stamp, 4)) * 10000L + two(stamp, 0) * 100L + two(stamp, 2);
}

std::int64_t stamp_order(std::string_view stamp) {
    if (!digits(stamp, 12)) return -1;
    return stamp_day(stamp) * 1000000LL + two(stamp, 6) * 10000LL + two(stamp, 8) * 100LL +
           two(stamp, 10);
}

std::string next_second(std::string_view stamp) {
    if (!digits(stamp, 12)) return std::string(stamp);
    int month = two(stamp, 0), day = two(stamp, 2), yy = two(stamp, 4);
    int hour = two(stamp, 6), minute = two(stamp, 8), second = two(stamp, 10) + 1;
    // The carries run from small unit to large, as each may push the next one over.
    if (second > 59) second = 0, ++minute;
    if (minute > 59) minute = 0, ++hour;
    if (hour > 23) hour = 0, ++day;
    if (day > days_in(month, full_year(yy))) day = 1, ++month;
    if (month > 12) month = 1, yy = (yy + 1) % 100;
    char out[80];
    std::snprintf(out, sizeof out, "%02d%02d%02d%02d%02d%02d", month, day, yy, hour, minute,
                  second);
    return out;
}

const char* make_entry_stamp() {
    sys::make_date_stamp();
    // "<=" also covers a clock that was set back.
    if (!g_last_stamp.empty() && stamp_order(sys::g_date_stamp) <= stamp_order(g_last_stamp)) {
        const std::string next = next_second(g_last_stamp);
        // Twelve digits and the closing NUL.
        std::memcpy(sys::g_date_stamp, next.c_str(), 13);
    }
    g_last_stamp = sys::g_date_stamp;
    return sys::g_date_stamp;
}

void reset_entry_stamps() {
    g_last_stamp.clear();
}

}  // namespace changelog
