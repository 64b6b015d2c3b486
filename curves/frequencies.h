#pragma once
// The test frequencies of each system, engine_state.point_frequencies, belong to the
// measurement engine, which fills them when it plans a sweep. The evaluation,
// the level tests and the slope read them through the curves' link table, which the
// program's start-up points at the engine's table; until then they read zeros.

#include "curves/curves_state.h"
#include "curves/links.h"
#include "typedb/type_setup.h"

// Point i of system s at [i]; POINT[s] points are valid.
const float* point_frequencies(int system);
