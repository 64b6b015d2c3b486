#include "modes/modes_state.h"

#include <memory>

#include "app/state_resets.h"

ModesState modes_state;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(7, "modes", [] { modes_state.reset(); });

// Built again in place: the atomic flag makes the state neither copyable nor
// assignable, and a fresh object has exactly the initialisers' values.
void ModesState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
