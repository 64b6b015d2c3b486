// One calibration reads a known resistor true in production: the Re a unit's
// record holds and every point of the swept impedance curve, at every rate
// and buffer size, with the factors of the shipped calibration file and the
// fixture's 1.0 ohm of wiring.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "curves/limits.h"
#include "curves/units.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "platform/sys/testing/build_paths.h"
#include "run/curve_preparation.h"
#include "run/tests/run_links_fixture.h"
#include "settings/calibration.h"
#include "settings/hw_config.h"
#include "station_fixture.h"

namespace {

constexpr int kPoints = 50;

// A plain resistor of `ohm` behind the fixture's wiring.
audio::sim::Settings resistor(double ohm, int buffer_size) {
    audio::sim::Settings s = quiet_station();
    s.buffer_size = buffer_size;
    s.fixture_resistance = 1.0;
    for (auto& u : s.systems) {
        u.re = ohm;
        u.le = u.l2 = 0;
        u.bl = 1e-3;
    }
    return s;
}

std::string shipped_station() {
    return (std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path().parent_path() /
            "station")
        .string();
}

class CalibrationMatrix : public ::testing::Test {
  protected:
    void TearDown() override {
        close();
        g_settings.ext_amplifier = 0;
        g_typedb.loaded.setup.OUT_CH[0] = 0;
        g_typedb.loaded.setup.right_out_on[0] = 0;
        g_app.instrument_serial = 0;
        g_settings.calibration_gain = 1.0;
        for (int o = 0; o < 2; ++o)
            g_settings.output_cal[o] = g_settings.impedance_cal[o] = g_settings.load_cal[o] = 1.0;
    }
    void open(const audio::sim::Settings& s, int rate_key) {
        close();
        reset_all_state();
        install_quiet_run_links();
        set_setup_start_values();
        dir_.make_station();
        ASSERT_TRUE(open_sim_engine(dir_, s, rate_key));
        // The rate and buffer size of the case, not the helper's.
        close_instrument_audio();
        g_settings.asio_buffer_size = s.buffer_size;
        ASSERT_EQ(open_instrument_audio(g_typedb.loaded), 0);
        alloc_curve_buffers();
        opened_ = true;
    }
    void close() {
        if (!opened_) return;
        free_curve_buffers();
        close_sim_engine();
        opened_ = false;
    }

    // The Re pulse train and the sweep of a production type with channel C
    // on the dB scale; leaves the Re and the curve's lowest and highest
    // points in ohm.
    void measure(double& re, double& lowest, double& highest, int output = 0) {
        engine_state.measurement_engine = audio_engine_operations();
        auto& t = g_typedb.loaded.setup;
        t.OUT_CH[0] = static_cast<std::int16_t>(output);
        t.right_out_on[0] = static_cast<std::int16_t>(output);
        t.START_FREQ[0] = 100;
        t.END_FREQ[0] = 10000;
        t.POINT[0] = kPoints;
        t.SWEEP_TIME[0] = 10;
        t.DELAY_TIME[0] = 20;
        t.OUT_LEVEL2[0] = 2000;
        t.group_enabled[0][2] = 1;
        t.lin_log[0][2] = 0;
        t.uses_measured_re[0][0] = 1;
        init_instrument_outputs();
        set_input_range(g_typedb.loaded, -1, 0);
        choose_channel_c_range(g_typedb.loaded, 0);
        set_input_range(g_typedb.loaded, 2, 0);
        send_data_block();
        switch_output_on();
        plan_system_0_sweep();
        run_measurement(g_typedb.loaded, kPoints, 0, 0);
        ASSERT_EQ(engine_state.measurement_failed, 0);
        link_engine_values();
        convert_c_to_impedance(g_typedb.loaded, 0, 2);
        convert_c_to_impedance(g_typedb.loaded, 2, 2);
        re = engine_state.pulse_level;
        std::vector<double> ohm;
        for (int k = 0; k < kPoints; ++k)
            ohm.push_back(std::pow(
                10.0,
                curve_value_to_unit(g_typedb.loaded, GROUP_C,
                                    g_typedb.loaded.curves.input_data[GROUP_C * 501 + k], 0, 0) /
                    20));
        const auto [lo, hi] = std::minmax_element(ohm.begin(), ohm.end());
        lowest = *lo;
        highest = *hi;
    }

    sys::TempDir dir_;
    bool opened_ = false;
};

TEST_F(CalibrationMatrix, ProductionReAndCurveReadTheLoadWithTheShippedFactors) {
    for (int rate_key : {1, 0, 2}) {
        for (int buffer : {128, 256}) {
            for (double load : {2.0, 10.0, 20.0}) {
                SCOPED_TRACE(std::to_string(rate_key) + " " + std::to_string(buffer) + " " +
                             std::to_string(load));
                open(resistor(load, buffer), rate_key);
                BoxScript boxes;
                g_app.instrument_serial = 210001;
                read_calibration_file(shipped_station());
                ASSERT_TRUE(boxes.shown().empty());
                double re = 0, lowest = 0, highest = 0;
                measure(re, lowest, highest);
                EXPECT_NEAR(re, load, load * 0.01);
                EXPECT_NEAR(lowest, load, load * 0.01);
                EXPECT_NEAR(highest, load, load * 0.01);
            }
        }
    }
}

// A station with an external amplifier on output B (20 V, 0.1 ohm sense
// resistance, its values in the Global Menu) calibrated as wired: the load
// factor of output B is stepped at 2 ohm until the Re reads 2.00, as the
// calibration dialog does. With the amplifier taken from the instrument's
// status bit as Run takes it, loads of 2, 10 and 20 ohm read true on the Re
// and every point of the curve: production takes the amplifier's voltage and
// sense resistance, not the built-in amplifier's 14 V and 0.05 ohm.
TEST_F(CalibrationMatrix, AnExternalAmplifierReadsTheLoadWhenCalibratedAsWired) {
    auto amplified = [](double load) {
        audio::sim::Settings s = resistor(load, 128);
        s.ext_amplifier = true;
        s.ext_amp_vout = 20;
        s.ext_amp_rs = 0.1;
        return s;
    };
    auto take_station = [this] {
        BoxScript boxes;
        g_app.instrument_serial = 210001;
        read_calibration_file(shipped_station());
        ASSERT_TRUE(boxes.shown().empty());
        g_settings.ext_amp_vout = 20;
        g_settings.ext_amp_rs = 0.1;
        // As Run starts: the instrument's inputs read, the amplifier taken
        // from its status bit.
        g_settings.ext_amplifier = 0;
        send_i2c_enable_begin();
        ASSERT_NE(read_instrument_inputs(), -1);
        take_ext_amplifier(engine_state.instrument_status.load());
        ASSERT_EQ(g_settings.ext_amplifier, 1);
    };
    double re = 0, lowest = 0, highest = 0;
    open(amplified(2), 1);
    take_station();
    g_settings.load_cal[1] = 0;
    measure(re, lowest, highest, 1);
    // Each 0.001 of the load factor takes 4.32 x 0.001 ohm off the Re.
    const double load_factor = std::round((re - 2) / 4.32 * 1000) / 1000;
    for (double load : {2.0, 10.0, 20.0}) {
        SCOPED_TRACE(load);
        open(amplified(load), 1);
        take_station();
        g_settings.load_cal[1] = load_factor;
        measure(re, lowest, highest, 1);
        EXPECT_NEAR(re, load, load * 0.01);
        EXPECT_NEAR(lowest, load, load * 0.01);
        EXPECT_NEAR(highest, load, load * 0.01);
    }
}

}  // namespace
