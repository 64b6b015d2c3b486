#include "run/run_state.h"

std::int16_t g_polarity_failed = 0;
