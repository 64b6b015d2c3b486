#pragma once
// The record of the unit under test: the evaluation fills it, the run core,
// the result records and the Run windows read it, and the instrument's result
// lines and start inputs read their share. It sits here, below the run, so
// that the engine can read it too.

#include <cstdint>

// Verdict characters: '0' passed, '1' failed, '*' not active.
struct UnitRecord {
    std::int32_t fail_mask = 0;
    std::int16_t fit_result = 0;
    std::int16_t resonance_verdict = 0;  // 1 failed
    char r_char = '*';
    char qr_char = '*';
    char f_char = '*';
    char q_char = '*';
    char ebp_char = '*';
    char fave_char = '*';
    char ave_char[2] = {'*', '*'};
    char sen_char[5] = {'*', '*', '*', '*', '*'};
    char loud_value_text[14] = "*";
    // Loudness is not measured: '*', never a pass it did not earn.
    char loud_char = '*';
    std::int16_t last_system = 0;
    std::int16_t system = 0;
    std::int16_t pass_loop = 0;
    std::int16_t chain_counter = 0;
    std::int16_t rejected = 0;
    std::int16_t measured = 0;
    std::int16_t first_step_stored[3] = {};
    std::int16_t layout_done = 0;
    std::int16_t step_deleted[4] = {};
    std::int16_t save_kind = 0;
    char first_type_name[13] = {};
    std::int32_t stat_step = 0;
};
