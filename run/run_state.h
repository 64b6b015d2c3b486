#pragma once
// Program-wide values of the production run that other subsystems read
// before the run itself is built around them.

#include <cstdint>

// The test system of the running test, 1..3 in multi-system operation (0 or
// 1 with one system).
inline std::int16_t g_system_number = 0;
