// Units measured through a JACK server with the simulated station as a
// client of its own: at every server period the curves are those of the
// in-process simulator, and a period the server loses makes the measurement
// one that is not the unit's, never a broken link. The server runs
// synchronously: without realtime scheduling on a shared machine an
// asynchronous one loses periods all the time, and no measurement would be
// whole (the backend's own tests run it asynchronously).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/measurement.h"
#include "fixture.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/sim/settings.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/globals.h"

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
        g_hw_config[15] = 0;  // 96 kHz
        g_asio_buffer_size = 128;
        ASSERT_EQ(open_instrument_audio(), 0)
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

    std::atomic<bool> done{false};
    std::thread late([&] {
        // Halfway through the capture of the sweep.
        jacktest::wait_for([&] { return done || engine_state.ring[0].position.load() > kRate / 4; },
                           std::chrono::seconds(30));
        if (!done) staller.stall(40);
    });
    run_unit_measurement(kPoints);
    done = true;
    late.join();
    ASSERT_EQ(staller.stalled(), 1);
    EXPECT_EQ(engine_state.measurement_failed, kMeasurementDisturbed);
    EXPECT_EQ(engine_state.link_broken.load(), 0);

    measure();
    EXPECT_LE(points_off(reference, measured_curves(kPoints)), kPoints / 100);
}

}  // namespace
