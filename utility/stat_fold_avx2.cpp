/*
 * Folds two curves into running minima, maxima, sums and sums of squares, 16 points a step. The
 * results are added to what the arrays already hold, so calls for further record pairs build up
 * one statistic. The value bounds are loaded once, kept in registers and stored at the end.
 */
#include "utility/stat_fold.h"

#include <immintrin.h>

int fold_pairs_avx2(const std::int16_t* a, const std::int16_t* b, int n, std::int16_t* lo,
                    std::int16_t* hi, std::int32_t* sum, std::uint32_t* square,
                    FoldBounds& bounds) {
    auto add32 = [](auto* to, __m256i lanes) {
        auto* p = reinterpret_cast<__m256i*>(to);
        _mm256_storeu_si256(p, _mm256_add_epi32(_mm256_loadu_si256(p), lanes));
    };
    // Multiplying by one and adding neighbours turns each x, y pair into its 32-bit sum.
    const __m256i ones = _mm256_set1_epi16(1);
    auto* least = reinterpret_cast<__m256i*>(bounds.least);
    auto* most = reinterpret_cast<__m256i*>(bounds.most);
    // The aligned load relies on the alignas(32) of FoldBounds.
    __m256i mn = _mm256_load_si256(least), mx = _mm256_load_si256(most);
    int j = 0;
    // Only whole steps are taken: of 500 points 496 are folded, and the caller has to fold the
    // other 4.
    for (; j + 16 <= n; j += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + j));
        const __m256i low_of = _mm256_min_epi16(x, y), high_of = _mm256_max_epi16(x, y);
        mn = _mm256_min_epi16(mn, low_of);
        mx = _mm256_max_epi16(mx, high_of);
        auto* l = reinterpret_cast<__m256i*>(lo + j);
        auto* h = reinterpret_cast<__m256i*>(hi + j);
        _mm256_storeu_si256(l, _mm256_min_epi16(_mm256_loadu_si256(l), low_of));
        _mm256_storeu_si256(h, _mm256_max_epi16(_mm256_loadu_si256(h), high_of));
        // The pairs interleave within each 128-bit half: points 0-3 and 8-11
        // in the low pairs, 4-7 and 12-15 in the high ones.
        const __m256i low = _mm256_unpacklo_epi16(x, y), high = _mm256_unpackhi_epi16(x, y);
        const __m256i s0 = _mm256_madd_epi16(low, ones), s1 = _mm256_madd_epi16(high, ones);
        // Two squares of at most 2^30 each: 2^31 at most, which the lane
        // holds as the unsigned part takes it.
        const __m256i q0 = _mm256_madd_epi16(low, low), q1 = _mm256_madd_epi16(high, high);
        // Selector 0x20 joins the two low halves, points 0-7, and 0x31 the two high halves, points
        // 8-15, which restores the curve order.
        add32(sum + j, _mm256_permute2x128_si256(s0, s1, 0x20));
        add32(sum + j + 8, _mm256_permute2x128_si256(s0, s1, 0x31));
        add32(square + j, _mm256_permute2x128_si256(q0, q1, 0x20));
        add32(square + j + 8, _mm256_permute2x128_si256(q0, q1, 0x31));
    }
    _mm256_store_si256(least, mn);
    _mm256_store_si256(most, mx);
    return j;
}
