/*
 * Holds the table of pointers through which the run code reaches the measurement engine and the
 * operator list, and wraps some entries in plain functions. The table is replaced whole by
 * install_run_links, and missing_run_links names the entries still unset.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "run/links.h"

RunLinks g_run_links;

void install_run_links(const RunLinks& links) {
    g_run_links = links;
}

std::vector<std::string> missing_run_links() {
    const RunLinks& links = g_run_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(RunLinks) == 9 * sizeof(void*));
    std::vector<std::string> missing;
    if (links.measured_re == nullptr) missing.push_back("measured_re");
    if (links.c_level_exact == nullptr) missing.push_back("c_level_exact");
    if (links.c2_level_exact == nullptr) missing.push_back("c2_level_exact");
#define Z950_CHECK(entry) \
    if (!link_installed(links.entry)) missing.push_back(#entry)
    Z950_CHECK(clear_points_above_limit);
    Z950_CHECK(clear_harmonic_points_above_limit);
    Z950_CHECK(polarity_failed);
    Z950_CHECK(operator_number);
    Z950_CHECK(load_adaptive_limits);
    Z950_CHECK(learn_adaptive_limits);
#undef Z950_CHECK
    return missing;
}

double measured_re() {
    return g_run_links.measured_re ? *g_run_links.measured_re : 0.0;
}

short polarity_failed() {
    // Called without a check, so the table has to be installed before a unit is judged.
    return g_run_links.polarity_failed();
}

void operator_field(char* out, int width) {
    std::memset(out, ' ', static_cast<std::size_t>(width));
    const int n = g_run_links.operator_number();
    if (n <= 0) return;
    char text[16];
    const int len = std::snprintf(text, sizeof text, "ID %d", n);
    // A text longer than the field loses its end: with width 4, number 123 is written as "ID 1".
    std::memcpy(out, text, static_cast<std::size_t>(std::min(len, width)));
}
