#include "run/run_state.h"

#include <memory>

ProductionRunState run_state;

void ProductionRunState::reset() {
    std::destroy_at(this);
    std::construct_at(this);
}
