// The "sim" driver at real-time pacing, opened through the host: one
// iteration is one buffer half reaching the callback. "realtime" is how many
// seconds of audio one second delivers, 1 when the pacing holds the buffer
// period, above 1 when it runs ahead.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio/driver_list.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "platform/audio/sim/station.h"
#include "platform/sys/temp_dir.h"

namespace {

constexpr double kRate = 192000;

std::atomic<long> g_buffers{0};

void BM_RealTimePacing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    sys::TempDir dir;
    dir.make_station();
    std::ofstream(dir / audio::kDriverListFile)
        << audio::kInstrumentDriverName << " = " << audio::kSimBackend << "\n";
    audio::register_sim_backend();
    audio::sim::reset_station();
    audio::sim::Settings s;
    s.pacing = audio::sim::Pacing::realtime;
    s.sample_rate = kRate;
    audio::sim::station().configure(s);

    audio::DriverInfo info;
    std::vector<audio::BufferInfo> infos;
    for (int io = 0; io < 2; ++io)
        for (int ch = 0; ch < 6; ++ch) infos.push_back({io == 0, ch, {}});
    static const audio::Callbacks callbacks{[](int, bool) { ++g_buffers; }, nullptr, nullptr,
                                            nullptr};
    if (!audio::load_driver(audio::kInstrumentDriverName) ||
        audio::init(&info) != audio::Result::ok ||
        audio::create_buffers(infos.data(), static_cast<int>(infos.size()), n, &callbacks) !=
            audio::Result::ok ||
        audio::start() != audio::Result::ok) {
        state.SkipWithError("the sim driver did not open");
        audio::remove_current_driver();
        return;
    }
    long seen = g_buffers;
    for (auto _ : state) {
        while (g_buffers == seen) std::this_thread::yield();
        seen = g_buffers;
    }
    audio::remove_current_driver();
    audio::sim::reset_station();
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RealTimePacing)->Arg(256)->Arg(1024)->UseRealTime();

}  // namespace
