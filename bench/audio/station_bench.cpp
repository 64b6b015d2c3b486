// The simulated station's work per buffer at 192 kHz, as the driver thread
// does it around the engine's callback: fill the inputs, take the outputs
// (instrument, unit model, routing, converters, noise). "realtime" is how
// many seconds of audio one second of this work covers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/sim/station.h"
#include "platform/audio/sim/unit.h"

namespace {

constexpr double kRate = 192000;

void run_station(benchmark::State& state, audio::sim::Settings s) {
    int n = static_cast<int>(state.range(0));
    s.sample_rate = kRate;
    audio::sim::Station station(s);
    station.prepare(kRate, n, 6);
    station.begin_stream();
    std::vector<std::vector<std::int32_t>> in(6, std::vector<std::int32_t>(n)),
        out(6, std::vector<std::int32_t>(n, 0));
    std::vector<std::int32_t*> ip;
    std::vector<const std::int32_t*> op;
    for (int ch = 0; ch < 6; ++ch) {
        ip.push_back(in[ch].data());
        op.push_back(out[ch].data());
    }
    double phase = 0;
    for (auto _ : state) {
        // A 40 Hz tone near resonance at about 5 V, as a sweep's low end.
        for (int j = 0; j < n; ++j) {
            out[0][j] = static_cast<std::int32_t>(3.5e8 * std::sin(phase));
            phase += 2 * std::numbers::pi * 40 / kRate;
        }
        station.fill_inputs(ip.data(), 6, n);
        station.take_outputs(op.data(), 6, n);
        benchmark::DoNotOptimize(in[0].data());
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n / kRate, benchmark::Counter::kIsRate);
    station.end_stream();
}

void BM_StationBuffer(benchmark::State& state) {
    run_station(state, audio::sim::Settings{});
}
BENCHMARK(BM_StationBuffer)->Arg(128)->Arg(256)->Arg(1024);

// Every optional effect on: rub & buzz and ambient noise bursts.
void BM_StationBufferAllEffects(benchmark::State& state) {
    audio::sim::Settings s;
    s.systems[0].rub_buzz = true;
    s.systems[0].ambient_rate = 60;
    run_station(state, s);
}
BENCHMARK(BM_StationBufferAllEffects)->Arg(128);

// A new unit inside the stream (the measuring line going off).
void BM_UnitDesign(benchmark::State& state) {
    audio::sim::SpeakerParams p;
    p.le = 0.2e-3;
    p.l2 = 0.2e-3;
    p.r2 = 1;
    audio::sim::Loudspeaker u;
    for (auto _ : state) {
        p.fs = p.fs < 60 ? p.fs + 0.1 : 40;
        benchmark::DoNotOptimize(u.design(p, 0.05, kRate));
    }
}
BENCHMARK(BM_UnitDesign);

}  // namespace
