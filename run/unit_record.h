#pragma once
// The record of the unit under test as the evaluation fills it and the result
// records read it. The run core holds the one instance (`run_record`).

#include <cstdint>

// fail_mask bits.
enum FailBit : std::int32_t {
    FAIL_A = 0x0001,
    FAIL_B = 0x0002,
    FAIL_C = 0x0004,
    FAIL_D = 0x0008,
    FAIL_SEN = 0x0010,
    FAIL_BAND2 = 0x0020,
    FAIL_BAND3 = 0x0040,
    FAIL_C2 = 0x0080,
    FAIL_PHASE = 0x0100,
    FAIL_THD = 0x0200,
    FAIL_BL = 0x0400,
    FAIL_SLOPE = 0x0800,
    FAIL_HI2 = 0x1000,
    FAIL_R = 0x2000,
    FAIL_R23 = 0x4000,
    FAIL_QR = 0x8000,
};

// Verdict characters: '0' passed, '1' failed, '*' not active.
struct UnitRecord {
    std::int32_t fail_mask = 0;
    std::int16_t fit_result = 0;
    std::int16_t resonance_verdict = 0;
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

// '0' + the mask bit when the test is active, else '*'.
inline char mask_verdict(const UnitRecord& r, std::int32_t bit, bool active) {
    return active ? ((r.fail_mask & bit) ? '1' : '0') : '*';
}
