/*
 * Instantiates the shared lane kernel at eight and four lanes for AVX-512.
 */
#include "engine/filter_lanes_kernel.h"

void run_filter_lanes_avx512(const LaneJob* jobs, int count, int n) {
    run_lanes_any<8>(jobs, count, n);
}

void run_filter_lanes_avx512_4(const LaneJob* jobs, int count, int n) {
    run_lanes_any<4>(jobs, count, n);
}
