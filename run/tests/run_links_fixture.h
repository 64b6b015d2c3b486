#pragma once
// The run's links as a test without the engine, the operator list, the
// adaptive limits or the average log needs them: no values linked, nothing
// cleared, polarity good, no operator, no adaptive limits, no log line.

#include "run/links.h"
#include "run/test_conditions.h"
#include "rundisplay/level_tests.h"
#include "rundisplay/links.h"

inline void install_quiet_run_links() {
    RunLinks& l = g_run_links;
    l = RunLinks{};
    l.clear_points_above_limit = [](const LoadedType&, int, int, int) {};
    l.clear_harmonic_points_above_limit = [](const LoadedType&, int, int, int) {};
    l.polarity_failed = [] { return short{0}; };
    l.operator_number = [] { return 0; };
    l.load_adaptive_limits = [](LoadedType&, const char*, int, int) {};
    l.learn_adaptive_limits = [](LoadedType&, const char*, int, int) { return std::string(); };
    g_level_test_links.write_ave_log_line = [](const LoadedType&, float, int, int) {};
    g_level_test_links.band_average_defined = band_average_defined;
}
