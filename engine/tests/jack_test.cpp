// Units measured through a JACK server with the simulated station as a
// client of its own: at every server period the curves are those of the
// in-process simulator, and a period the server loses makes the measurement
// one that is not the unit's, never a broken link. A synchronous server
// loses no period by itself, so its curves are compared at every period; an
// asynchronous one, as users run it, may lose periods at any time on a
// shared machine without realtime scheduling, so there every measurement
// must be either the unit's or marked as disturbed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/box_script.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/measurement.h"
#include "fixture.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/sim/settings.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

constexpr int kPoints = 200;
constexpr int kRate = 96000;

// Noise as a real instrument has it: two measurements differ by it alone.
audio::sim::Settings station_settings() {
    auto s = quiet_settings();
    s.noise_floor = -110;
    return s;
}

class JackEngine : public EngineTest {
  protected:
    void SetUp() override {}
    void TearDown() override {
        free_curve_buffers();
        if (jack_open_) {
            close_instrument_audio();
            free_sample_buffers();
        }
        if (opened_) EngineTest::TearDown();
    }

    // The in-process simulator's curves of the same unit, measured once.
    const UnitCurves& in_process() {
        static std::optional<UnitCurves> curves;
        if (!curves) {
            open(station_settings(), 0);
            alloc_curve_buffers();
            run_unit_measurement(kPoints);
            EXPECT_EQ(engine_state.measurement_failed, 0);
            curves = measured_curves(kPoints);
            free_curve_buffers();
            EngineTest::TearDown();
        }
        return *curves;
    }

    void open_jack(const jacktest::Server& server) {
        reset_program_state();
        g_settings.hw_config[15] = 0;  // 96 kHz
        g_settings.asio_buffer_size = 128;
        ASSERT_EQ(open_instrument_audio(g_typedb.loaded), 0)
            << engine_state.asio_host.driver_info.error_message.data();
        ASSERT_EQ(allocate_sample_buffers(), 0);
        jack_open_ = true;
        alloc_curve_buffers();
    }

    // A synchronous server loses no buffer, but on a busy machine it still
    // reports late periods, which void the measurement for the run: the
    // curves are compared all the same.
    void measure() {
        run_unit_measurement(kPoints);
        EXPECT_EQ(engine_state.link_broken.load(), 0);
        EXPECT_NE(engine_state.measurement_failed, 1);
    }

    // Measures `count` times on an open link: every measurement is the
    // unit's or marked as disturbed; returns how many were disturbed.
    int measure_whole_or_disturbed(int count) {
        const UnitCurves& reference = in_process();
        int disturbed = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            run_unit_measurement(kPoints);
            EXPECT_EQ(engine_state.link_broken.load(), 0);
            EXPECT_NE(engine_state.measurement_failed, 1);
            if (engine_state.measurement_failed == kMeasurementDisturbed) {
                ++disturbed;
                continue;
            }
            EXPECT_LE(points_off(reference, measured_curves(kPoints)), kPoints / 100)
                << "damaged curves taken as the unit's";
        }
        return disturbed;
    }

    // Halfway through the capture of the sweep.
    static bool halfway() { return engine_state.ring[0].position.load() > kRate / 4; }

    bool jack_open_ = false;
};

class JackPeriod : public JackEngine, public ::testing::WithParamInterface<int> {};

TEST_P(JackPeriod, CurvesAreTheInProcessSimulatorsAtAnyServerPeriod) {
    const UnitCurves& reference = in_process();
    jacktest::Server server(kRate, GetParam(), jacktest::Mode::sync);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, audio::sim::format_settings(station_settings()));
    ASSERT_TRUE(sim.up());
    jacktest::StationDir station(server, jacktest::station_ports(server));
    open_jack(server);
    measure();
    EXPECT_LE(points_off(reference, measured_curves(kPoints)), kPoints / 100);
}

INSTANTIATE_TEST_SUITE_P(Periods, JackPeriod, ::testing::Values(128, 256, 512, 1024));

// A client that misses its deadline in the middle of a measurement: the
// server reports lost periods, the measurement is not the unit's, the link
// stays up, and the next measurement is whole again.
TEST_F(JackEngine, ALostPeriodSpoilsOnlyThatMeasurement) {
    const UnitCurves& reference = in_process();
    jacktest::Server server(kRate, 256, jacktest::Mode::sync);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, audio::sim::format_settings(station_settings()));
    ASSERT_TRUE(sim.up());
    jacktest::StationDir station(server, jacktest::station_ports(server));
    jacktest::Staller staller(server);
    ASSERT_TRUE(staller.up());
    open_jack(server);

    staller.stall_when(halfway, 40);
    run_unit_measurement(kPoints);
    staller.settle();
    ASSERT_EQ(staller.stalled(), 1);
    EXPECT_EQ(engine_state.measurement_failed, kMeasurementDisturbed);
    EXPECT_EQ(engine_state.link_broken.load(), 0);

    measure();
    EXPECT_LE(points_off(reference, measured_curves(kPoints)), kPoints / 100);
}

// As users run it: an asynchronous server, where a client late for its
// deadline loses the period. No count of whole measurements is asked for:
// the link stays up and nothing ends the program.
class JackAsync : public JackEngine, public ::testing::WithParamInterface<int> {};

TEST_P(JackAsync, EveryMeasurementIsTheUnitsOrMarkedDisturbed) {
    in_process();
    jacktest::Server server(kRate, GetParam(), jacktest::Mode::async);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, audio::sim::format_settings(station_settings()));
    ASSERT_TRUE(sim.up());
    jacktest::StationDir station(server, jacktest::station_ports(server));
    BoxScript boxes;
    open_jack(server);
    const int disturbed = measure_whole_or_disturbed(3);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    RecordProperty("disturbed", disturbed);
}

INSTANTIATE_TEST_SUITE_P(Periods, JackAsync, ::testing::Values(128, 256, 1024));

// A period held up on purpose under the asynchronous server is always seen;
// at a long period the server seldom loses one by itself meanwhile.
TEST_F(JackEngine, AForcedLostPeriodIsSeenUnderAnAsynchronousServer) {
    in_process();
    jacktest::Server server(kRate, 1024, jacktest::Mode::async);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, audio::sim::format_settings(station_settings()));
    ASSERT_TRUE(sim.up());
    jacktest::StationDir station(server, jacktest::station_ports(server));
    jacktest::Staller staller(server);
    ASSERT_TRUE(staller.up());
    BoxScript boxes;
    open_jack(server);

    std::atomic<std::int64_t> lost_at_stall{-1};
    staller.stall_when(
        [&] {
            if (!halfway()) return false;
            lost_at_stall = engine_state.lost_buffers.load();
            return true;
        },
        40);
    run_unit_measurement(kPoints);
    staller.settle();
    ASSERT_EQ(staller.stalled(), 1);
    EXPECT_GT(engine_state.lost_buffers.load(), lost_at_stall.load());
    EXPECT_EQ(engine_state.measurement_failed, kMeasurementDisturbed);
    EXPECT_EQ(engine_state.link_broken.load(), 0);

    measure_whole_or_disturbed(1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
}

// jackd runs periods that the program's buffer of 128 does not divide: the
// driver then stays closed with its own words instead of measuring.
TEST_F(JackEngine, APeriodTheBufferDoesNotDivideKeepsTheDriverClosed) {
    for (int period : {96, 192}) {
        SCOPED_TRACE(period);
        jacktest::Server server(kRate, period, jacktest::Mode::async);
        Z950_NEED_SERVER(server);
        jacktest::StationClient sim(server, audio::sim::format_settings(station_settings()));
        ASSERT_TRUE(sim.up());
        jacktest::StationDir station(server, jacktest::station_ports(server));
        reset_program_state();
        g_settings.hw_config[15] = 0;  // 96 kHz
        g_settings.asio_buffer_size = 128;
        EXPECT_NE(open_instrument_audio(g_typedb.loaded), 0);
        EXPECT_EQ(std::string(engine_state.asio_host.driver_info.error_message.data()),
                  "The JACK period of " + std::to_string(period) +
                      " frames is no multiple of the buffer size 128.");
        close_instrument_audio();
    }
}

// PipeWire's JACK interface, where it is installed: a private PipeWire
// daemon at 96 kHz, and this test again inside pw-jack, since the JACK
// library is chosen when a program starts.
constexpr const char* kPipeWireRemote = "Z950_PIPEWIRE_REMOTE";

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::filesystem::path p =
            std::filesystem::path(dirs.substr(from, to - from)) / program;
        if (::access(p.c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

TEST_F(JackEngine, PipeWiresJackInterfaceGivesTheInProcessCurves) {
    const UnitCurves& reference = in_process();
    if (const char* remote = std::getenv(kPipeWireRemote)) {
        jacktest::Server server(jacktest::Server::Running{remote}, kRate, 1024);
        jacktest::StationClient sim(server, audio::sim::format_settings(station_settings()));
        ASSERT_TRUE(sim.up()) << "the station client did not come up";
        jacktest::StationDir station(server, jacktest::station_ports(server));
        BoxScript boxes;
        open_jack(server);
        int whole = 0;
        for (int i = 0; i < 3 && whole == 0; ++i) {
            run_unit_measurement(kPoints);
            ASSERT_EQ(engine_state.link_broken.load(), 0);
            ASSERT_NE(engine_state.measurement_failed, 1);
            if (engine_state.measurement_failed == kMeasurementDisturbed) continue;
            ++whole;
            // A failure seen once on a loaded machine: the latencies the
            // windows were placed by say whether they were the cause.
            const AsioHostRecord& h = engine_state.asio_host;
            EXPECT_LE(points_off(reference, measured_curves(kPoints)), kPoints / 100)
                << "latencies: input " << h.input_latency << ", output " << h.output_latency
                << ", loop " << engine_state.loop_latency;
        }
        EXPECT_EQ(whole, 1) << "every measurement lost a period";
        EXPECT_TRUE(boxes.shown().empty());
        return;
    }
    if (!on_path("pw-jack") || !on_path("pipewire"))
        GTEST_SKIP() << "PipeWire's JACK interface is not installed (pw-jack, pipewire)";

    sys::TempDir dir;
    const std::string runtime = (dir / "run").string(), config = (dir / "config").string();
    std::filesystem::create_directories(dir / "config" / "pipewire" / "pipewire.conf.d");
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    std::ofstream(dir / "config" / "pipewire" / "pipewire.conf.d" / "z950.conf")
        << "context.properties = {\n  default.clock.rate = 96000\n"
           "  default.clock.allowed-rates = [ 96000 ]\n  default.clock.quantum = 1024\n"
           "  default.clock.min-quantum = 1024\n}\n";
    const std::vector<std::string> env{"env", "XDG_RUNTIME_DIR=" + runtime,
                                       "PIPEWIRE_RUNTIME_DIR=" + runtime,
                                       "XDG_CONFIG_HOME=" + config};
    std::vector<std::string> daemon = env;
    daemon.push_back("pipewire");
    const pid_t pw = jacktest::spawn(daemon);
    const bool ready = pw > 0 && jacktest::wait_for([&] {
                           return std::filesystem::exists(dir / "run" / "pipewire-0");
                       });
    if (!ready) {
        jacktest::end_child(pw, SIGKILL);
        GTEST_SKIP() << "the PipeWire daemon cannot run here";
    }
    std::vector<std::string> inner = env;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = (dir / "inner.log").string();
    inner.insert(
        inner.end(),
        {std::string(kPipeWireRemote) + "=pipewire-0", "sh", "-c",
         "exec pw-jack \"$0\" "
         "--gtest_filter=JackEngine.PipeWiresJackInterfaceGivesTheInProcessCurves > \"$1\" 2>&1",
         self, log});
    const pid_t child = jacktest::spawn(inner);
    int status = -1;
    const bool ended = jacktest::wait_for(
        [&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(120));
    if (!ended) jacktest::end_child(child, SIGKILL);
    jacktest::end_child(pw, SIGTERM);
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "through PipeWire:\n"
        << sys::read_all(log).value_or("(no output)");
}

}  // namespace
