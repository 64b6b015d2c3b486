#pragma once
// The smoke run of the benchmarks (scripts/bench --smoke, which scripts/test
// runs) sets Z950_BENCH_SMOKE: every benchmark runs once on small data, so
// that one that aborts fails the tests. Its figures are not judged.

#include <cstdlib>

namespace bench {

inline bool smoke() {
    const char* s = std::getenv("Z950_BENCH_SMOKE");
    return s && *s && *s != '0';
}

// `full` when measuring, `small` in the smoke run.
template <class T>
T sized(T full, T small) {
    return smoke() ? small : full;
}

}  // namespace bench
