#include "hwcal/hwcal_state.h"

#include <memory>

HwcalState g_hwcal;

void HwcalState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
