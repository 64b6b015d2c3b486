#pragma once
// Several independent block filters of one length run side by side, one per
// SIMD lane. Each lane does exactly the scalar cascade's operations in the
// same order, so its samples and state come out bit for bit the same.

#include <cstdint>

struct LaneJob {
    const double* coefs;  // a FilterCoefs record
    double* state;        // a FilterState; only the first `sections` pairs change
    int sections;         // 1..6
    bool highpass;
    bool gain;
    const std::int32_t* in;
    std::int32_t* out;
};

// Lanes of the widest kernel this processor runs (8, 4, or 1 for none),
// never more than the limit set below.
int filter_lane_width();
// 1 keeps every filter on the scalar path; 0 lifts the limit.
void set_filter_lane_limit(int lanes);

// Runs up to filter_lane_width() jobs over n samples.
void run_filter_lanes(const LaneJob* jobs, int count, int n);

// The kernels, built for their instruction sets in their own files: eight
// lanes, and four with AVX-512's 32 registers or AVX2's 16.
void run_filter_lanes_avx512(const LaneJob* jobs, int count, int n);
void run_filter_lanes_avx512_4(const LaneJob* jobs, int count, int n);
void run_filter_lanes_avx2(const LaneJob* jobs, int count, int n);
