/*
 * Holds the one state both readouts share and rebuilds it on a reset.
 */
#include "hwcal/hwcal_state.h"

#include <memory>

#include "app/state_resets.h"

HwcalState g_hwcal;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(5, "hwcal", [] { g_hwcal.reset(); });

void HwcalState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
