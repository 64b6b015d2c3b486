#pragma once
// What the statistics benchmarks share: a station folder with the program
// folder C:\V7, and one timed run repeated three times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "bench/smoke.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace utility_bench {

inline void make_station(const sys::TempDir& dir) {
    dir.make_station();
    sys::make_dirs("C:\\V7");
    std::strcpy(g_app.home_path, "C:\\V7");
}

// One run each, three times: the min and the median against the goals.
inline void timed_thrice(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(bench::sized(3, 1))
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
        });
}

}  // namespace utility_bench
