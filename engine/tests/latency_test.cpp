// The windows of a measurement follow the loop latency the driver reports:
// an interface with longer latencies gives the same curves for the same
// unit; latencies that change between units are read again; a measurement
// in which the driver lost a buffer is not taken as the unit's.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/engine_state.h"
#include "engine/measurement.h"
#include "fixture.h"
#include "platform/audio/host.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

constexpr int kPoints = 200;

audio::sim::Settings with_latencies(int input, int output) {
    auto s = quiet_settings();
    s.input_latency = input;
    s.output_latency = output;
    return s;
}

class Latency : public EngineTest {
  protected:
    void SetUp() override {}
    void TearDown() override {
        free_curve_buffers();
        engine_state.measurement_engine = audio_engine_operations();
        if (opened_) EngineTest::TearDown();
    }
    UnitCurves measure(const audio::sim::Settings& s, int rate_setting) {
        free_curve_buffers();
        open(s, rate_setting);
        alloc_curve_buffers();
        run_unit_measurement(kPoints);
        EXPECT_EQ(engine_state.measurement_failed, 0);
        return measured_curves(kPoints);
    }
};

TEST_F(Latency, LongerReportedLatenciesGiveTheSameCurves) {
    struct Case {
        int rate_setting;  // 0 96 kHz, 1 48 kHz, 2 192 kHz
        int input, output;
    } cases[] = {
        {0, 32 + 128, 32 + 128},  // a server period of 256 against buffers of 128
        {0, 32 + 896, 32 + 896},  // a period of 1024
        {1, 32 + 384, 32 + 128},
        {2, 32 + 896, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rate " << c.rate_setting << ", latencies " << c.input << "/" << c.output);
        const UnitCurves shipped = measure(quiet_settings(), c.rate_setting);
        const UnitCurves longer = measure(with_latencies(c.input, c.output), c.rate_setting);
        EXPECT_EQ(points_off(shipped, longer), 0);
    }
}

TEST_F(Latency, ChangedLatenciesAreReadAgainBeforeTheNextUnit) {
    const UnitCurves shipped = measure(quiet_settings(), 0);
    const int before = engine_state.loop_latency;
    // The interface now answers later; the driver says so between units.
    audio::sim::station().configure(with_latencies(32 + 512, 32 + 512));
    on_asio_message(audio::kLatenciesChanged, 0, nullptr, nullptr);
    run_unit_measurement(kPoints);
    EXPECT_EQ(engine_state.loop_latency, before + 1024);
    EXPECT_EQ(engine_state.measurement_failed, 0);
    EXPECT_EQ(points_off(shipped, measured_curves(kPoints)), 0);
}

// The driver's notices while the stream runs, as a resync request from a
// lost period, a latency change or a new rate arrive.
struct Notice {
    static inline void (*send)() = nullptr;
    static bool run(int s, int t) {
        if (send) send();
        return start_stepped_run(s, t);
    }
};

void measure_with_notices() {
    prepare_unit_measurement(kPoints);
    engine_state.measurement_engine.start_stepped_run = Notice::run;
    run_measurement(g_typedb.loaded, kPoints, 0, 0);
}

TEST_F(Latency, AMeasurementInWhichTheDriverLostABufferIsNotTheUnits) {
    struct Case {
        const char* name;
        void (*send)();
    } cases[] = {
        {"resync request", [] { on_asio_message(audio::kResyncRequest, 0, nullptr, nullptr); }},
        {"reset request", [] { on_asio_message(audio::kResetRequest, 0, nullptr, nullptr); }},
        {"latencies changed",
         [] { on_asio_message(audio::kLatenciesChanged, 0, nullptr, nullptr); }},
    };
    const UnitCurves shipped = measure(quiet_settings(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < kPoints; ++k) g_typedb.loaded.curves.input_data[k] = -1;
        Notice::send = c.send;
        measure_with_notices();
        EXPECT_EQ(engine_state.measurement_failed, kMeasurementDisturbed);
        EXPECT_EQ(engine_state.link_broken.load(), 0);
        // Measured again without a notice: the unit's curves.
        Notice::send = nullptr;
        run_unit_measurement(kPoints);
        EXPECT_EQ(engine_state.measurement_failed, 0);
        EXPECT_EQ(points_off(shipped, measured_curves(kPoints)), 0);
    }
}

TEST_F(Latency, AForeignRateSpoilsEveryMeasurementUntilItIsBack) {
    measure(quiet_settings(), 0);
    Notice::send = [] { on_asio_sample_rate_changed(48000); };
    measure_with_notices();
    EXPECT_EQ(engine_state.measurement_failed, kMeasurementDisturbed);
    Notice::send = nullptr;
    run_unit_measurement(kPoints);
    EXPECT_EQ(engine_state.measurement_failed, kMeasurementDisturbed) << "still at 48 kHz";
    on_asio_sample_rate_changed(96000);
    run_unit_measurement(kPoints);
    EXPECT_EQ(engine_state.measurement_failed, 0);
}

}  // namespace
