#pragma once
// The fold of two records' curves with the processor's 256-bit integer
// steps, where it has them: the same sums, squares, minima and maxima as the
// 128-bit steps every x86-64 processor takes, twice the points a step.

#include <cstdint>

// The least and the most value each lane of the steps has seen, the curves
// of a record pair together; zero before the first.
struct FoldBounds {
    alignas(32) std::int16_t least[16] = {};
    alignas(32) std::int16_t most[16] = {};
};

// Folds the points [0, 16k) of curves `a` and `b` (the most whole steps of
// 16 in n) into lo, hi, sum and square, and their values into `bounds`; the
// count of points folded. Only on a processor that takes those steps
// (`__builtin_cpu_supports("avx2")`): its file is built with their
// instructions.
int fold_pairs_avx2(const std::int16_t* a, const std::int16_t* b, int n, std::int16_t* lo,
                    std::int16_t* hi, std::int32_t* sum, std::uint32_t* square, FoldBounds& bounds);
