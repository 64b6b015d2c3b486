#pragma once
// The date and time stamp of a unit, a change-log entry and a printed page:
// twelve digits MMDDYYhhmmss of the local time.

#include <ctime>
#include <string>

namespace sys {

// Twelve digits and a terminator; the last stamp made.
extern char g_date_stamp[13];

// Refreshes g_date_stamp from the local time and returns it. Cannot fail.
const char* make_date_stamp();

// "MM/DD/YY" of a stamp's first six digits, as printed pages show it.
std::string stamp_date_text(const char* stamp);

// The source of the local time; tests install a fixed clock. nullptr restores
// the system clock. Returns the previous source.
using LocalTimeSource = std::tm (*)();
LocalTimeSource set_local_time_source(LocalTimeSource source);

}  // namespace sys
