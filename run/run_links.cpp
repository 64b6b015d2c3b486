/*
 * Reads the installed sources behind null checks, so callers get 0 or a blank field while a source
 * is not set.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "run/run_links.h"
#include "run/run_state.h"

double measured_re() {
    return run_state.run_links.measured_re ? *run_state.run_links.measured_re : 0.0;
}

short polarity_failed() {
    return run_state.run_links.polarity_failed ? run_state.run_links.polarity_failed() : 0;
}

void operator_field(char* out, int width) {
    std::memset(out, ' ', static_cast<std::size_t>(width));
    const int n = run_state.run_links.operator_number ? run_state.run_links.operator_number() : 0;
    if (n <= 0) return;
    char text[16];
    const int len = std::snprintf(text, sizeof text, "ID %d", n);
    // Copies no terminator and cuts what does not fit: operator 12 in width 4 gives "ID 1".
    std::memcpy(out, text, static_cast<std::size_t>(std::min(len, width)));
}
