/*
 * Defines the one state object and registers its reset during static initialization.
 */
#include "utility/utility_state.h"

#include <memory>

#include "app/state_resets.h"

UtilityState g_utility;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(7, "utility", [] { g_utility.reset(); });

void UtilityState::reset() {
    // Pointers into its vectors dangle after this; the object's own address stays valid.
    std::destroy_at(this);
    std::construct_at(this);
}
