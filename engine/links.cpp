#include "engine/links.h"

#include "engine/engine_state.h"

int engine_max_frequency() {
    return g_max_frequency;
}
