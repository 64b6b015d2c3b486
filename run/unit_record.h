#pragma once
// The bits of the unit record's failure mask and its verdict helper.

#include <cstdint>

#include "engine/run_record.h"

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

// '0' + the mask bit when the test is active, else '*'.
inline char mask_verdict(const UnitRecord& r, std::int32_t bit, bool active) {
    return active ? ((r.fail_mask & bit) ? '1' : '0') : '*';
}
