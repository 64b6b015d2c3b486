/*
 * Returns the limit held in engine_state at the time of the call.
 */
#include "engine/links.h"

#include "engine/engine_state.h"

int engine_max_frequency() {
    return engine_state.max_frequency;
}
