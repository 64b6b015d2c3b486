/*
 * Formats the local time, taken from a replaceable clock source, into one shared buffer. A new
 * stamp overwrites the last, so a caller that keeps one must copy it.
 */
#include "platform/sys/date_stamp.h"

#include <atomic>
#include <cstdio>

namespace sys {

char g_date_stamp[13] = {};

namespace {

std::tm system_local_time() {
    std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    // A failed conversion gives a zeroed time, which stamps as 010000000000.
    return t ? *t : std::tm{};
}

std::atomic<LocalTimeSource> g_source{&system_local_time};

// Two digits of a clock field; out-of-range fields from a broken clock must
// not overrun the stamp.
unsigned two_digits(int v) {
    return static_cast<unsigned>(v < 0 ? 0 : v % 100);
}

}  // namespace

LocalTimeSource set_local_time_source(LocalTimeSource source) {
    return g_source.exchange(source ? source : &system_local_time);
}

const char* make_date_stamp() {
    std::tm t = g_source.load()();
    // The year keeps its last two digits: tm_year 124 is 2024, printed as 24.
    std::snprintf(g_date_stamp, sizeof g_date_stamp, "%02u%02u%02u%02u%02u%02u",
                  two_digits(t.tm_mon + 1), two_digits(t.tm_mday), two_digits(t.tm_year + 1900),
                  two_digits(t.tm_hour), two_digits(t.tm_min), two_digits(t.tm_sec));
    return g_date_stamp;
}

std::string stamp_date_text(const char* stamp) {
    // Needs at least six characters: 031524 gives 03/15/24.
    std::string d(stamp, 2);
    d += '/';
    d.append(stamp + 2, 2);
    d += '/';
    d.append(stamp + 4, 2);
    return d;
}

}  // namespace sys
