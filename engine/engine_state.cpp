#include "engine/engine_state.h"

#include "app/state_resets.h"

EngineState engine_state;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(4, "engine", [] { engine_state.reset(); });

// In place: the object holds megabytes of arrays and atomics.
void EngineState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
