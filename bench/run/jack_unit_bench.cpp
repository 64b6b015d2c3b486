// Whole units through run_test at 96 kHz with buffers of 128 samples: on the
// simulated station inside the program (realtime pacing, "sim") and on the
// same station as a client of a private JACK server run asynchronously at a
// period of 128 ("jack"). Per unit, in ms: "wall"; "repeats" counts the
// measurements made again after a lost period; "per_measurement" is the wall
// time over all measurements. The goal: jack within 2 % of sim. The server
// alone, with no station on it, shows how often it loses a period by itself
// ("server_xruns_per_s"): a loaded or virtual machine that wakes its driver
// late loses some, and each one costs a unit a repeat. Skipped where jackd
// cannot run.

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "bench/run/bench_unit.h"
#include "bench/smoke.h"
#include "engine/engine_state.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/sim/settings.h"
#include "platform/sys/temp_dir.h"
#include "run/run_state.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kPoints = 200;

audio::sim::Settings realtime_station() {
    auto s = speaker_station();
    s.pacing = audio::sim::Pacing::realtime;
    return s;
}

void prepare_run() {
    prepare_bench_unit();
    link_engine_values();
    store_results_as_text();
    std::strcpy(g_settings.global_settings[16], "ON ");
    std::strcpy(g_settings.global_settings[17], "ALL");
    run_state.serial_auto[0] = 1;
    run_state.run_system_loaded[0] = 1;
    g_typedb.loaded.setup.group_enabled[0][1] = g_typedb.loaded.setup.group_enabled[0][3] = 0;
    set_speaker_type(kPoints);
}

void time_units(benchmark::State& state) {
    const UnitLoopStation st = instrument_station(g_typedb.loaded);
    double wall = 0;
    int repeats = 0, measurements = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const UnitOutcome out = run_test(g_typedb.loaded, 0, st);
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        repeats += out.measurements - 1;
        measurements += out.measurements;
        if (engine_state.link_broken.load()) {
            state.SkipWithError("the link broke");
            break;
        }
    }
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["wall"] = wall / n;
    state.counters["repeats"] = repeats;
    state.counters["per_measurement"] = wall / std::max(measurements, 1);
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
    jacktest::Server server(96000, static_cast<int>(state.range(0)));
    if (!server.up()) {
        state.SkipWithError(server.why().c_str());
        return;
    }
    jacktest::StationClient sim(server, audio::sim::format_settings(realtime_station()));
    jacktest::StationDir station(server, jacktest::station_ports(server));
    engine_at_rest();
    if (!sim.up() || open_instrument_audio(g_typedb.loaded) != 0 ||
        allocate_sample_buffers() != 0) {
        state.SkipWithError("the JACK station did not open");
        return;
    }
    prepare_run();
    time_units(state);
    free_curve_buffers();
    close_instrument_audio();
    free_sample_buffers();
}

int count_xrun(void* arg) {
    static_cast<std::atomic<int>*>(arg)->fetch_add(1);
    return 0;
}

// For as long as a unit's stimulus, a client that only listens.
void server_alone(benchmark::State& state) {
    jacktest::Server server(96000, 128);
    if (!server.up()) {
        state.SkipWithError(server.why().c_str());
        return;
    }
    jack_status_t status{};
    jack_client_t* c = jack_client_open(
        "listener", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
        server.name().c_str());
    if (!c) {
        state.SkipWithError("no client on the server");
        return;
    }
    std::atomic<int> xruns{0};
    jack_set_xrun_callback(c, &count_xrun, &xruns);
    jack_activate(c);
    constexpr double kSeconds = 4.35;
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    jack_deactivate(c);
    jack_client_close(c);
    state.counters["server_xruns_per_s"] =
        xruns.load() / (kSeconds * static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(server_alone)
    ->Iterations(bench::sized(3, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(unit_through_sim)
    ->Iterations(bench::sized(10, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(unit_through_jack)
    ->ArgName("period")
    ->Arg(128)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(bench::sized(10, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
