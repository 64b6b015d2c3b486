#include "engine/engine_state.h"

EngineState engine_state;

// In place: the object holds megabytes of arrays and atomics.
void EngineState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
