#pragma once
// What the instrument's result lines and start inputs read of the unit under
// test. The production run fills it; the engine only reads it, so it sits here
// below the run.

#include <cstdint>

struct RunRecord {
    std::uint32_t failure_mask = 0;     // 0x1 .. 0x8000
    std::int16_t resonance_failed = 0;  // 1 = failed
    char verdict[13] = {};              // '0' pass, '1' fail, '*' not active
    int system = 0;
    std::int16_t delete_allowed = 0;
    std::int16_t delete_mark[4] = {};  // per chain step
    int chain_counter = 0;             // selects a delete mark
};
extern RunRecord run_record;

// 1 when the last measurement found the wrong polarity.
extern std::int16_t g_polarity_failed;
