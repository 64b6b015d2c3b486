/*
 * Decides whether a unit's slope lies within its limits and keeps the measured value per chain
 * step in run_state. judge_slope fills that state and slope_judged reads it afterwards, so the two
 * must run in that order for a unit. slope_span_holds_a_slope tries the same span without touching
 * the state.
 */
#include "run/slope_test.h"

#include <cmath>

#include "run/run_state.h"
#include "testdialogs/slope.h"
#include "typedb/typedb_state.h"

bool slope_test_set(const LoadedType& loaded, int s, int k) {
    return loaded.setup.group_enabled[s][0] == 1 && loaded.setup.lin_log[s][0] == 0 &&
           loaded.setup.SLP_UPPER[k][s] > loaded.setup.SLP_LOWER[k][s];
}

int judge_slope(const LoadedType& loaded, int s, int k) {
    // Returning here leaves the step's stored slope and done flag as they were, which is why
    // slope_judged asks slope_test_set again.
    if (!slope_test_set(loaded, s, k)) return -1;
    int points = 0;
    double octaves = 0;
    const double slope = compute_curve_slope(
        loaded, loaded.setup.SLP_START[k][s], loaded.setup.SLP_END[k][s], static_cast<short>(s),
        loaded.setup.SLP_HZPTS[k][s], loaded.setup.SLP_SPAN[k][s], &points, &octaves);
    run_state.step_slope_value[k] = slope;
    // A span of fewer than two points has no slope: the test did not run.
    run_state.step_slope_done[k] = std::isfinite(slope) ? 1 : 0;
    if (!run_state.step_slope_done[k]) return -1;
    // Both limits count as inside: with limits 6 and 12, a slope of 12 gives 0 and 12.1 gives 1.
    return slope > loaded.setup.SLP_UPPER[k][s] || slope < loaded.setup.SLP_LOWER[k][s] ? 1 : 0;
}

bool slope_span_holds_a_slope(const LoadedType& loaded, int s, int k) {
    if (!loaded.curves.input_data) return false;
    // Whatever the curve holds, the slope is a number only over a span.
    return std::isfinite(compute_curve_slope(
        loaded, loaded.setup.SLP_START[k][s], loaded.setup.SLP_END[k][s], static_cast<short>(s),
        loaded.setup.SLP_HZPTS[k][s], loaded.setup.SLP_SPAN[k][s], nullptr, nullptr));
}

bool slope_judged(const LoadedType& loaded, int s, int k) {
    return slope_test_set(loaded, s, k) && run_state.step_slope_done[k] == 1 &&
           std::isfinite(run_state.step_slope_value[k]);
}
