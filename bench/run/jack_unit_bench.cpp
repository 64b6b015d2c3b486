// Whole units through run_test at 96 kHz with buffers of 128 samples: on the
// simulated station inside the program (realtime pacing, "sim") and on the
// same station as a client of a private JACK server run asynchronously at a
// period of 128 ("jack"). Per unit, in ms: "wall"; "repeats" counts the
// measurements made again after a lost period. The goal: jack within 2 % of
// sim. Skipped where jackd cannot run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "bench/run/bench_unit.h"
#include "engine/engine_state.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/sim/settings.h"
#include "platform/sys/temp_dir.h"
#include "run/run_state.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace {

constexpr int kPoints = 200;

audio::sim::Settings realtime_station() {
    auto s = speaker_station();
    s.pacing = audio::sim::Pacing::realtime;
    return s;
}

void prepare_run() {
    prepare_bench_unit();
    store_results_as_text();
    std::strcpy(g_global_settings[16], "ON ");
    std::strcpy(g_global_settings[17], "ALL");
    run_state.serial_auto[0] = 1;
    run_state.run_system_loaded[0] = 1;
    g_setup.group_enabled[0][1] = g_setup.group_enabled[0][3] = 0;
    set_speaker_type(kPoints);
}

void time_units(benchmark::State& state) {
    const UnitLoopStation st = instrument_station();
    double wall = 0;
    int repeats = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const UnitOutcome out = run_test(0, st);
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        repeats += out.measurements - 1;
        if (engine_state.link_broken.load()) {
            state.SkipWithError("the link broke");
            break;
        }
    }
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["wall"] = wall / n;
    state.counters["repeats"] = repeats;
}

void unit_through_sim(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    if (!open_sim_engine(dir, realtime_station(), 0)) {
        state.SkipWithError("the simulated station did not open");
        return;
    }
    prepare_run();
    time_units(state);
    free_curve_buffers();
    close_sim_engine();
}

void unit_through_jack(benchmark::State& state) {
    jacktest::Server server(96000, 128);
    if (!server.up()) {
        state.SkipWithError(server.why().c_str());
        return;
    }
    jacktest::StationClient sim(server, audio::sim::format_settings(realtime_station()));
    jacktest::StationDir station(server, jacktest::station_ports(server));
    engine_at_rest();
    if (!sim.up() || open_instrument_audio() != 0 || allocate_sample_buffers() != 0) {
        state.SkipWithError("the JACK station did not open");
        return;
    }
    prepare_run();
    time_units(state);
    free_curve_buffers();
    close_instrument_audio();
    free_sample_buffers();
}

}  // namespace

BENCHMARK(unit_through_sim)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(unit_through_jack)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
