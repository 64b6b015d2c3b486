/*
 * Turns a curve code into a pointer to the curve's point 0 inside the caller's CurveBuffers, and
 * tells the limit codes from the others. The extra tests are looked up first in a table of code
 * runs; the remaining codes go through a switch. Nothing is copied, so writing through the pointer
 * changes the curve itself, and callers must test for nullptr.
 */
#include "curves/curve_codes.h"

#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

std::int16_t* measured(const CurveBuffers& curves, int group) {
    return curves.input_data + group * INPUT_BLOCK;
}

// The runs must not overlap, as the first match wins: the run from 51 ends at 58, which leaves 59
// and 60 to the noise check.
constexpr ExtraTestCodes kExtraTests[] = {{35, GROUP_C2, LIMIT_C2},
                                          {43, GROUP_PHASE, LIMIT_PHASE},
                                          {51, GROUP_THD, LIMIT_THD},
                                          {61, GROUP_BL, LIMIT_BL},
                                          {73, GROUP_R23, LIMIT_R23}};

}  // namespace

const ExtraTestCodes* extra_test_codes(int code) {
    for (const ExtraTestCodes& e : kExtraTests)
        if (code >= e.first && code < e.first + 8) return &e;
    return nullptr;
}

// system goes unchecked into the offsets, so the caller must pass a valid slot.
std::int16_t* curve_of_code(const CurveBuffers& curves, int code, int ch, int system) {
    const int s = system;
    const bool channel = ch >= 0 && ch < 4;
    if (const ExtraTestCodes* e = extra_test_codes(code)) {
        // The distance from the run's start picks the curve: code 45 is 43 + 2, the measured phase
        // curve. Distances 3 to 7, the statistics curves, give nullptr.
        switch (code - e->first) {
            case 0:
                return curves.upper_limit_x + limit_block_offset(e->limit_block, s);
            case 1:
                return curves.lower_limit_x + limit_block_offset(e->limit_block, s);
            case 2:
                return measured(curves, e->group);
            default:
                return nullptr;
        }
    }
    switch (code) {
        case 1:
            return channel ? curves.upper_limit_x + limit_channel_offset(s, ch) : nullptr;
        case 2:
            return channel ? curves.lower_limit_x + limit_channel_offset(s, ch) : nullptr;
        case 3:
            // Code 3 takes every group as ch; code 6 stops at the four channels.
            return ch >= 0 && ch < GROUP_COUNT ? measured(curves, ch) : nullptr;
        case 6:
            return channel ? measured(curves, ch) : nullptr;
        case 5:
            return curves.co_curve + s * MAX_POINTS;
        case 12:
            return curves.master_ref_curve;
        case 19:
            return curves.best_fit_ref_curve;
        case 34:
            return curves.master_ref_test;
        case 20:
            return curves.upper_limit_x + limit_band2_offset(s);
        case 21:
            return curves.lower_limit_x + limit_band2_offset(s);
        case 22:
            return curves.upper_limit_x + limit_band3_offset(s);
        case 23:
            return curves.lower_limit_x + limit_band3_offset(s);
        case 60:
            return curves.upper_limit_x + limit_block_offset(LIMIT_NOISE, s);
        case 59:
            return measured(curves, GROUP_NOISE);
        case 71:
            return curves.lower_limit_x + limit_block_offset(LIMIT_HI2, s);
        default:
            return nullptr;
    }
}

bool is_limit_code(int code) {
    switch (code) {
        case 1:
        case 2:
        case 20:
        case 21:
        case 22:
        case 23:
        case 35:
        case 36:
        case 43:
        case 44:
        case 51:
        case 52:
        case 60:
        case 61:
        case 62:
        case 73:
        case 74:
            return true;
        default:
            return false;
    }
}
