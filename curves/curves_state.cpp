/*
 * Holds the curve operations' shared state and registers its reset.
 */
#include "curves/curves_state.h"

#include "app/state_resets.h"

CurvesState g_curves;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(3, "curves", [] { g_curves.reset(); });
