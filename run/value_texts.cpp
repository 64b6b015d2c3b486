/*
 * Turns the resonance results in run_state into short texts, each in a static buffer of its
 * routine. A routine first checks that the value applies to the system and step, then scales it to
 * a whole number of tenths or hundredths, truncates it and sets the decimal point by integer
 * division. The impedance and bandwidth routines also store their number in
 * run_state.last_unit_values, so calling them does more than format.
 */
#include "run/value_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "curves/frequencies.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "typedb/typedb_state.h"

namespace {

// Cuts a text that is too long to size - 1 characters and always ends it with a zero; size must be
// at least 1.
const char* put(char* buf, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return buf;
}

long trunc_long(double x) {
    return static_cast<long>(std::trunc(x));
}

// v / 10 "." the last digit.
std::string one_decimal(long v) {
    return std::to_string(v / 10) + "." + std::to_string(std::labs(v % 10));
}

// v / 100 "." two digits.
std::string two_decimals(long v) {
    // The leading zero keeps 1205 from reading 12.5 instead of 12.05.
    const long f = std::labs(v % 100);
    return std::to_string(v / 100) + "." + (f < 10 ? "0" : "") + std::to_string(f);
}

std::string unit_text(const LoadedType& loaded, int s) {
    return loaded.setup.lin_log[s][2] == 0 ? " dBR" : " Ohm";
}

// A point outside the table gives 0, which is shown as "0.0 Hz".
float frequency_at(int s, int point) {
    return point >= 0 && point < MAX_POINTS ? point_frequencies(s)[point] : 0.0f;
}

}  // namespace

bool resonance_shown(const LoadedType& loaded, int s, int k) {
    return resonance_test_on(loaded, s, k) && loaded.setup.group_enabled[s][2] == 1;
}

bool r2_point_valid(const LoadedType& loaded, int s, int k) {
    // These two are indexed by step first, unlike group_enabled and lin_log, which take the system
    // first. With a window of 10 to 20 the points 11 to 19 are valid; a negative end of the window
    // makes none valid.
    const int start = loaded.setup.R_START[k][s], end = loaded.setup.R_END[k][s];
    return start >= 0 && end >= 0 && loaded.setup.group_enabled[s][2] == 1 &&
           start < run_state.r2_point && run_state.r2_point < end;
}

const char* format_res_freq_text(const LoadedType& loaded, int flag, int s, int k) {
    // Both flags share this buffer, so the text for one must be copied before the other is asked
    // for.
    static char text[12];
    if (!resonance_shown(loaded, s, k)) return put(text, sizeof text, "*");
    const int p = flag == 0 ? run_state.res_point : run_state.zmin_point;
    return put(text, sizeof text, one_decimal(trunc_long(10.0 * frequency_at(s, p))) + " Hz");
}

const char* format_zlevel_text(const LoadedType& loaded, int s, int k) {
    static char text[14];
    if (!r2_point_valid(loaded, s, k)) return put(text, sizeof text, "*");
    const long d = trunc_long(100 * impedance_value(loaded, run_state.r2_level, s));
    return put(text, sizeof text, two_decimals(d) + unit_text(loaded, s));
}

const char* format_zvalue_text(const LoadedType& loaded, int flag, int s, int k) {
    static char text[14];
    if (!resonance_shown(loaded, s, k)) return put(text, sizeof text, "*");
    const double z =
        impedance_value(loaded, flag == 0 ? run_state.res_level : run_state.zmin_level, s);
    // Keeps the value untruncated, in slot 2 for the resonance point and 4 for the minimum. When
    // "*" is returned above, the slot keeps what it held.
    run_state.last_unit_values[k][flag == 0 ? 2 : 4] = z;
    return put(text, sizeof text, two_decimals(trunc_long(100 * z)) + unit_text(loaded, s));
}

const char* format_freq_at_point_text(const LoadedType& loaded, int s, int no_unit, int k) {
    static char text[12];
    if (!r2_point_valid(loaded, s, k)) return put(text, sizeof text, "*");
    const std::string v = one_decimal(trunc_long(10.0 * frequency_at(s, run_state.r2_point)));
    return put(text, sizeof text, no_unit == 0 ? v + " Hz" : v);
}

const char* format_ebp_text(const LoadedType& loaded, int s, int k) {
    static char text[20];
    if (!resonance_shown(loaded, s, k)) return put(text, sizeof text, "*");
    const double x = run_state.ebp_value;
    const long i = trunc_long(x);
    // Two decimals below 10, one from there on: 57.38 gives 573 - 570 = 3 and so "57.3".
    if (x < 10) return put(text, sizeof text, two_decimals(trunc_long(100 * x)));
    return put(text, sizeof text,
               std::to_string(i) + "." + std::to_string(std::labs(trunc_long(10 * x) - 10 * i)));
}

const char* format_hundredths_text(const LoadedType& loaded, int s, int k) {
    static char text[20];
    if (!resonance_shown(loaded, s, k)) return put(text, sizeof text, "*");
    const long v = run_state.q_x100;
    // 345 gives "3.45"; 1234 is first cut to 123 tenths and gives "12.3".
    return put(text, sizeof text, v < 1000 ? two_decimals(v) : one_decimal(v / 10));
}

const char* format_bandwidth_text(const LoadedType& loaded, int s, int k) {
    static char text[20];
    if (!resonance_shown(loaded, s, k) || run_state.q_bw_x100 <= 0)
        return put(text, sizeof text, "*");
    // One factor of 100 undoes the scale of q_bw_x100, the other yields hundredths of a Hz: 85 Hz
    // with 340 gives 2500, "25.00". The test above keeps the divisor positive.
    const long v = trunc_long(frequency_at(s, run_state.res_point) * 10000.0 / run_state.q_bw_x100);
    // Stored from the truncated hundredths, so it agrees with the text to two decimals.
    run_state.last_unit_values[k][6] = v / 100.0;
    return put(text, sizeof text, v < 10000 ? two_decimals(v) : one_decimal(v / 10));
}
