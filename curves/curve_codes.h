#pragma once
// The curves that the edit primitives and the scaled copy address by their
// curve code: limits, measured curves and the reference curves.

#include <cstdint>

struct CurveBuffers;

// Point 0 of the curve that `code` names for channel or group ch, with the
// limit blocks, compensation curve and limit bands of system s; nullptr for
// a code (or a channel) that names no curve. Codes: 1, 2 limits of channel
// ch (0..3); 3 measured curve of group ch (0..10); 6 measured curve of
// channel ch (0..3); 5 compensation, 12 master, 19 best-fit, 34 master test;
// 20, 21 and 22, 23 the second and third limit band; 35-37 C2, 43-45 phase,
// 51-53 THD, 60 and 59 noise check, 61-63 Bl, 71 Hi-2 lower limit, 73-75 R-23
// (upper, lower, measured).
std::int16_t* curve_of_code(const CurveBuffers& curves, int code, int ch, int system);

// An extra test whose eight curve codes run from `first`: upper limit,
// lower limit, measured curve, then the statistics curves minimum, average,
// maximum, +n and -n sigma.
struct ExtraTestCodes {
    int first;
    int group;        // TestGroup of the measured curve
    int limit_block;  // LIMIT_C2 .. LIMIT_R23
};
// The extra test (C2, phase, THD, Bl, R-23) whose codes hold `code`, or
// nullptr; noise check and Hi-2 keep codes of their own.
const ExtraTestCodes* extra_test_codes(int code);

// The limit codes: one limit curve each.
bool is_limit_code(int code);
