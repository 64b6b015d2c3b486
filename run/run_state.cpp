/*
 * Holds the one run-state object and rebuilds it in place when a reset is asked for.
 */
#include "run/run_state.h"

#include <memory>

#include "app/state_resets.h"

ProductionRunState run_state;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(6, "run", [] { run_state.reset(); });

void ProductionRunState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
