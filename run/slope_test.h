#pragma once
// The slope test of a unit at one chain step.

#include <cstdint>

#include "typedb/type_setup.h"

struct LoadedType;

// Channel A measured on the dB scale and SLP_UPPER > SLP_LOWER.
bool slope_test_set(const LoadedType& loaded, int system, int step);
// Measures and judges the slope of system s at step k: -1 when the test is
// not set or its span holds fewer than two points (not active), else 1 when
// the slope lies outside SLP_LOWER..SLP_UPPER, 0 inside. A degenerate span
// leaves the step's slope unmeasured.
int judge_slope(const LoadedType& loaded, int system, int step);
// The step's slope entered the verdict: the test is set and was measured.
bool slope_judged(const LoadedType& loaded, int system, int step);
// The span of the step's slope test holds a slope on the planned sweep of
// system s (two points or more, in a unit the test knows).
bool slope_span_holds_a_slope(const LoadedType& loaded, int system, int step);
