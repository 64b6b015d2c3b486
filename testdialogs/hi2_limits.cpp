/*
 * Draws the two Hi-2 limit curves of one system into the shared curve buffers, one level code per
 * measuring point. The reference line goes into the lower block and the limit line is then derived
 * from that block, so the reference must be in place first. System, step and point count are
 * clamped before they index a buffer.
 */
#include "testdialogs/hi2_limits.h"

#include <algorithm>

#include "curves/frequencies.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kReference = 3583, kBelow = kReference - 1024;

int points(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
}

}  // namespace

void set_hi2_band_edges(LoadedType& loaded, int system) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int n = points(loaded, s);
    const float* f = point_frequencies(s);
    std::int16_t* lower = loaded.curves.lower_limit_x + limit_block_offset(LIMIT_HI2, s);
    // The start values -1 and n mean "edge not found"; the two scans end as soon as they replace
    // them.
    int first = -1, last = n;
    for (int i = 0; i < n && first < 0; ++i)
        if (f[i] >= 20.0f) first = i;
    for (int i = n - 1; i >= 0 && last == n; --i)
        if (f[i] <= 200.0f) last = i;
    for (int i = 0; i < n; ++i) {
        if (i < first) lower[i] = kReference;
        if (i >= last) lower[i] = kBelow;
    }
    // The ramp needs both edges and at least one point between them; otherwise the divisor below
    // could be zero.
    if (first < 0 || last >= n || last - first < 1) return;
    const int count = last - first;
    const double to = lower[last];
    // With 10 points in the ramp, j = 5 gives 3583 - 1024 / 10 * 5 = 3071. Point j = 0 keeps 3583,
    // and lower[last] already holds 2559.
    for (int j = 0; j < count; ++j) {
        const int v = static_cast<int>(kReference + (to - kReference) / count * j);
        lower[first + j] = static_cast<std::int16_t>(std::clamp(v, 0, 4095));
    }
}

void apply_hi2_limit_offset(LoadedType& loaded, int system, int step) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    // A limit of 12 gives 612 codes, which turns the reference 3583 into 2971.
    const int offset = 51 * loaded.setup.H_LIMIT[k][s];
    const std::int16_t* lower = loaded.curves.lower_limit_x + limit_block_offset(LIMIT_HI2, s);
    std::int16_t* upper = loaded.curves.upper_limit_x + limit_block_offset(LIMIT_HI2, s);
    for (int i = 0; i < points(loaded, s); ++i)
        upper[i] = static_cast<std::int16_t>(lower[i] - offset);
}
