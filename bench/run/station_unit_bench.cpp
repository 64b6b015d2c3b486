// Units through run_test on the simulated station at fast pacing: what a unit
// costs beyond its stimulus. Per unit, in ms: "wall" the whole unit;
// "stimulus" the stepped run's stream until its last captured buffer
// ("stimulus_realtime" its length as a real station plays it); "overhead"
// wall less stimulus, made of "transfers" (control words: channel state,
// measuring line, result lines), "measure_rest" (the measurement around its
// stream: set-up and the analysis tail), "evaluation" and "stores" (the loop
// itself: result line, data record, statistics, serial number).
// "start_to_stimulus" runs from the unit's start to its stepped run,
// "capture_to_curves" from the run's last captured buffer to the finished
// curves. "data_blocks" and "io_writes" (of five transfers each) count the
// control words sent per unit. Arguments: the type's points, and -1 for
// fast pacing at 48 kHz with hardware p46 off.
//
// unit_realtime: the same unit at 96 kHz, 128-sample buffers and real-time
// pacing, as a station plays it; "beyond" is what the unit takes beyond its
// stimulus (wall less the stepped run's stream). Arguments: the points and
// Run Init (hardware p46) off or on; with it on, "beyond_less_pauses" takes
// out its designed instrument pauses (25 ms after the reset word, after the
// paced data block and after the measuring line, and the paced block's
// 10 ms before its start and after its stop).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "bench/run/bench_unit.h"
#include "bench/smoke.h"
#include "engine/engine_state.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/curve_preparation.h"
#include "run/evaluate.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/serial_numbers.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Spent {
    double stimulus = 0, transfers = 0, measurement = 0, evaluation = 0;
    // From the unit's start to its stepped run, and from the run's last
    // captured buffer to the curves.
    double start_to_stimulus = 0, capture_to_curves = 0;
};
Spent g_spent;
bool (*g_stepped_run)(int, int) = nullptr;
void (*g_wait_run_done)() = nullptr;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

template <class F>
void timed(double& into, F&& f) {
    const auto t0 = Clock::now();
    f();
    into += ms_since(t0);
}

// The stream runs from the start of the stepped run until it is stopped.
Clock::time_point g_stream_start, g_unit_start, g_run_returned;
double g_stimulus_nominal_ms = 0;
bool stepped_run_timed(int s, int t) {
    g_stream_start = Clock::now();
    g_spent.start_to_stimulus +=
        std::chrono::duration<double, std::milli>(g_stream_start - g_unit_start).count();
    const bool ran = g_stepped_run(s, t);
    g_run_returned = Clock::now();
    g_spent.stimulus +=
        std::chrono::duration<double, std::milli>(g_run_returned - g_stream_start).count();
    g_stimulus_nominal_ms =
        1000.0 * static_cast<double>(required_run_length()) / engine_state.sample_rate;
    return ran;
}
void run_done_timed() {
    g_wait_run_done();
}

// BENCH on the simulated station at 48 kHz: channels A and C (with C2), the
// polarity pulse, open limits; results as text lines and data records,
// statistics and automatic serial numbers.
bool open_station(const sys::TempDir& dir, int points, bool realtime = false) {
    auto settings = speaker_station();
    if (realtime) settings.pacing = audio::sim::Pacing::realtime;
    if (!open_sim_engine(dir, settings, realtime ? 0 : 1)) return false;
    prepare_bench_unit();
    link_engine_values();
    store_results_as_text();
    // The program folder keeps the unit's store mark and the run counts.
    sys::make_dirs("C:\\HOME");
    std::strcpy(g_app.home_path, "C:\\HOME");
    std::strcpy(g_settings.global_settings[16], "ON ");
    std::strcpy(g_settings.global_settings[17], "ALL");
    run_state.serial_auto[0] = 1;
    run_state.run_system_loaded[0] = 1;
    g_typedb.loaded.setup.group_enabled[0][1] = g_typedb.loaded.setup.group_enabled[0][3] = 0;
    g_typedb.loaded.setup.filter_type[0][2] = 1;
    g_typedb.loaded.setup.filter_har[0][2] = 1;
    g_typedb.loaded.setup.filter_fbw[0][2] = 0.4;
    set_speaker_type(points);
    g_stepped_run = engine_state.measurement_engine.start_stepped_run;
    g_wait_run_done = engine_state.measurement_engine.wait_run_done;
    engine_state.measurement_engine.start_stepped_run = stepped_run_timed;
    engine_state.measurement_engine.wait_run_done = run_done_timed;
    return true;
}

void close_station() {
    g_app.home_path[0] = '\0';
    free_curve_buffers();
    close_sim_engine();
}

void unit_on_station(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    const bool realtime = state.range(1) >= 0;
    if (!open_station(dir, static_cast<int>(state.range(0)), realtime)) {
        state.SkipWithError("the simulated station did not open");
        return;
    }
    const UnitLoopStation real = instrument_station(g_typedb.loaded);
    UnitLoopStation st = real;
    st.prepare = [&](int s, int k) { timed(g_spent.transfers, [&] { real.prepare(s, k); }); };
    st.result_outputs = [&](const UnitRecord& f, int s, int k) {
        timed(g_spent.transfers, [&] { real.result_outputs(f, s, k); });
    };
    st.measuring_line_off = [&](int s, int k) {
        timed(g_spent.transfers, [&] { real.measuring_line_off(s, k); });
    };
    st.measure_and_evaluate = [](UnitRecord& rec, int s, int k) {
        timed(g_spent.measurement,
              [&] { run_measurement(g_typedb.loaded, g_typedb.loaded.setup.POINT[s], s, k); });
        g_spent.capture_to_curves += ms_since(g_run_returned);
        timed(g_spent.evaluation, [&] {
            apply_input_offsets(g_typedb.loaded, s);
            sys::make_date_stamp();
            evaluate_unit(g_typedb.loaded, rec, k);
        });
    };

    if (realtime) g_settings.hw_config[kHwRunInit] = static_cast<int>(state.range(1));
    g_spent = {};
    const auto& sent = audio::sim::station().counters();
    const int data_before = sent.data_blocks, io_before = sent.io_blocks;
    double wall = 0;
    for (auto _ : state)
        timed(wall, [&] {
            g_unit_start = Clock::now();
            run_test(g_typedb.loaded, 0, st);
        });
    const auto n = static_cast<double>(state.iterations());
    const double stimulus = g_spent.stimulus / n;
    state.counters["wall"] = wall / n;
    state.counters["stimulus"] = stimulus;
    state.counters["stimulus_realtime"] = g_stimulus_nominal_ms;
    state.counters["overhead"] = wall / n - stimulus;
    state.counters["transfers"] = g_spent.transfers / n;
    state.counters["measure_rest"] = (g_spent.measurement - g_spent.stimulus) / n;
    state.counters["evaluation"] = g_spent.evaluation / n;
    state.counters["data_blocks"] = (sent.data_blocks - data_before) / n;
    state.counters["io_writes"] = (sent.io_blocks - io_before) / n;
    state.counters["stores"] =
        (wall - g_spent.transfers - g_spent.measurement - g_spent.evaluation) / n;
    state.counters["start_to_stimulus"] = g_spent.start_to_stimulus / n;
    state.counters["capture_to_curves"] = g_spent.capture_to_curves / n;
    if (realtime) {
        state.counters["beyond"] = wall / n - stimulus;
        if (state.range(1) == 1) state.counters["beyond_less_pauses"] = wall / n - stimulus - 95;
    }
    g_settings.hw_config[kHwRunInit] = 0;
    close_station();
}

}  // namespace

BENCHMARK(unit_on_station)
    ->ArgNames({"points", "run_init"})
    ->Args({200, -1})
    ->Args({500, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(unit_on_station)
    ->Name("unit_realtime")
    ->ArgNames({"points", "run_init"})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Iterations(bench::sized(3, 1))
    ->Repetitions(bench::sized(2, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
