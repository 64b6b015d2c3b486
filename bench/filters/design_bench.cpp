// Designing one record per call at the highest rate, as the set-ups do for
// every point, channel and MOD-HP set.
#include <benchmark/benchmark.h>

#include "platform/filters/butterworth.h"

namespace {

const char* const kDesignNames[] = {"LpBu4", "LpBu6", "LpBu8",  "LpBu12",
                                    "HpBu2", "HpBu8", "HpBu12", "BpBu4"};

void BM_Design(benchmark::State& state) {
    const char* design_name = kDesignNames[state.range(0)];
    state.SetLabel(design_name);
    double f = 1000;
    for (auto _ : state) {
        auto d = filters::design(design_name, 192000, 0.75 * f, 1.75 * f);
        benchmark::DoNotOptimize(d);
        f = f < 20000 ? f * 1.01 : 1000;
    }
}
BENCHMARK(BM_Design)->DenseRange(0, 7);

}  // namespace
