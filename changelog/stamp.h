#pragma once
// Date stamps MMDDYYhhmmss of entries and backups, put in time order.

#include <cstdint>
#include <string>
#include <string_view>

namespace changelog {

// The four-digit year of a two-digit one: 70..99 are 1970..1999, 00..69 are
// 2000..2069.
int full_year(int two_digits);

// YYYYMMDD of a stamp (or of any text whose first six characters are
// MMDDYY); -1 when those are not digits.
long stamp_day(std::string_view stamp);
// YYYYMMDDhhmmss of a stamp; -1 when it is not twelve digits.
std::int64_t stamp_order(std::string_view stamp);

// The stamp one second later (the day, month and year carried over).
std::string next_second(std::string_view stamp);

// A stamp for a new entry in g_date_stamp: the local time, or one second
// after the last stamp given out when the clock has not passed it, so that
// no two entries (and so no two backups) share a stamp.
const char* make_entry_stamp();
// Forgets the last stamp given out (tests).
void reset_entry_stamps();

}  // namespace changelog
