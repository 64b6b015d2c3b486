/*
 * Picks the widest lane kernel that the processor and the set limit allow, and runs a batch of
 * block filters on it. Callers size their batches by filter_lane_width(), since a wide kernel
 * takes no more jobs than it has lanes; without one, the jobs run one after another.
 */
#include "engine/filter_lanes.h"

#include <algorithm>
#include <atomic>

#include "engine/engine_state.h"
#include "engine/filter_lanes_kernel.h"

namespace {

int widest_lanes() {
    // AVX-512VL is needed besides AVX-512F because the four-lane kernel scatters with 256-bit
    // masked instructions.
    static const int lanes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                                 ? 8
                             : __builtin_cpu_supports("avx2") ? 4
                                                              : 1;
    return lanes;
}

}  // namespace

int filter_lane_width() {
    const int limit = engine_state.filter_lane_limit.load(std::memory_order_relaxed);
    const int lanes = widest_lanes();
    if (limit <= 0) return lanes;
    // A limit between two widths rounds down: 6 allows 4 lanes, 3 allows 1.
    return limit >= 8 ? lanes : limit >= 4 ? std::min(lanes, 4) : 1;
}

void set_filter_lane_limit(int lanes) {
    engine_state.filter_lane_limit.store(lanes, std::memory_order_relaxed);
}

void run_filter_lanes(const LaneJob* jobs, int count, int n) {
    const int lanes = filter_lane_width();
    // Half the lanes of a wide kernel would idle: a narrow one does the same
    // steps on more ports.
    if (lanes >= 8 && count <= 4)
        run_filter_lanes_avx512_4(jobs, count, n);
    else if (lanes >= 8)
        run_filter_lanes_avx512(jobs, count, n);
    else if (lanes >= 4)
        run_filter_lanes_avx2(jobs, count, n);
    else
        for (int l = 0; l < count; ++l) run_lanes_any<1>(jobs + l, 1, n);
}
