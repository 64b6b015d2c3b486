// One unit measured through a JACK server, the simulated station running as
// a client of its own, gives the curves of the in-process simulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

struct Curves {
    std::vector<int> spl;
    std::vector<double> current;
};

Curves measured() {
    Curves c;
    for (int k = 0; k < kPoints; ++k) {
        c.spl.push_back(input_data[k]);
        c.current.push_back(engine_state.c_level_exact[k]);
    }
    return c;
}

class JackEngine : public EngineTest {
  protected:
    void SetUp() override {}
    void TearDown() override {
        free_curve_buffers();
        if (opened_) EngineTest::TearDown();
    }
};

TEST_F(JackEngine, MeasuresAUnitAsTheInProcessSimulator) {
    // Noise as a real instrument has it: the two runs differ by it alone.
    auto s = quiet_settings();
    s.noise_floor = -110;
    open(s, 1);  // 48 kHz
    alloc_curve_buffers();
    run_unit_measurement(kPoints);
    ASSERT_EQ(engine_state.measurement_failed, 0);
    const Curves in_process = measured();
    free_curve_buffers();
    EngineTest::TearDown();

    jacktest::Server server(48000);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, audio::sim::format_settings(s));
    ASSERT_TRUE(sim.up());
    jacktest::StationDir station(server, jacktest::station_ports(server));
    reset_program_state();
    g_hw_config[15] = 1;
    g_asio_buffer_size = 128;
    ASSERT_EQ(open_instrument_audio(), 0);
    ASSERT_EQ(allocate_sample_buffers(), 0);
    alloc_curve_buffers();
    run_unit_measurement(kPoints);
    ASSERT_EQ(engine_state.measurement_failed, 0);
    const Curves over_jack = measured();
    close_instrument_audio();
    free_sample_buffers();

    // Without realtime scheduling the server may lose a period on a busy
    // machine, which spoils a point or two; the curves agree everywhere else.
    int off = 0;
    std::vector<double> diffs;
    for (int k = 0; k < kPoints; ++k) {
        double spl = over_jack.spl[k] - in_process.spl[k];
        double current = over_jack.current[k] - in_process.current[k];
        diffs.push_back(std::abs(spl) + std::abs(current));
        if (std::abs(spl) > 10 || std::abs(current) > 10) ++off;  // 0.2 dB
    }
    std::sort(diffs.begin(), diffs.end());
    EXPECT_LE(off, kPoints / 20);
    EXPECT_LT(diffs[kPoints / 2], 3);
}

}  // namespace
