#pragma once
// Program-wide values of the production run that other subsystems read
// before the run itself is built around them.

#include <cstdint>

// The test system of the running test, 1..3 in multi-system operation (0 or
// 1 with one system).
inline std::int16_t g_system_number = 0;

// The record of the unit under test, as far as the instrument's result lines
// and the start inputs read it.
struct RunRecord {
    std::uint32_t failure_mask = 0;     // 0x1 .. 0x8000
    std::int16_t resonance_failed = 0;  // 1 = failed
    char verdict[13] = {};              // '0' pass, '1' fail, '*' not active
    int system = 0;
    std::int16_t delete_allowed = 0;
    std::int16_t delete_mark[4] = {};   // per chain step
    int chain_counter = 0;              // selects a delete mark
};
inline RunRecord run_record;

// 1 when the last measurement found the wrong polarity (run/run_state.cpp).
extern std::int16_t g_polarity_failed;
