// A unit of known parameters measured on the simulated station, its channel C
// prepared as the run prepares it and read back in ohm as the graphs and the
// result records read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curves/limits.h"
#include "curves/units.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/sweep_plan.h"
#include "run/curve_preparation.h"
#include "station_fixture.h"

namespace {

constexpr int kPoints = 500;
// The load factor that takes off 1.0 ohm of wiring with the nominal 0.05 ohm
// sense resistance: 4.32 x (0.05 + f) - 0.05 = 1.0.
constexpr double kWiringLoadFactor = 1.05 / 4.32 - 0.05;

// Re 6.2 ohm, fs 55 Hz, Qts 0.4 (Qms 4, Qes 0.444 from Bl 8.51 T m and Mms
// 15 g): the impedance peaks at Re (1 + Qms / Qes), 62 ohm.
audio::sim::Settings station_settings() {
    // The fixture's 1.0 ohm of wiring comes off by the load factor of the
    // calibration.
    return speaker_station();
}

class ImpedanceScale : public SimStation {
  protected:
    void SetUp() override { open(station_settings()); }
    void TearDown() override {
        g_settings.load_cal[0] = 1.0;
        SimStation::TearDown();
    }

    // Measures the unit with channel C on the dB (0) or linear (1) scale and
    // prepares it; leaves the ohm of every point.
    void measure(int lin_log) {
        engine_state.measurement_engine = audio_engine_operations();
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
        g_typedb.loaded.setup.POINT[0] = kPoints;
        g_typedb.loaded.setup.SWEEP_TIME[0] = 42;
        g_typedb.loaded.setup.DELAY_TIME[0] = 50;
        g_typedb.loaded.setup.OUT_LEVEL2[0] = 1389;  // 2.83 V
        g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][2] = 1;
        g_typedb.loaded.setup.channel_options.MUX[0][0] = 21;
        g_typedb.loaded.setup.channel_gain[0][0] = 10;
        g_typedb.loaded.setup.lin_log[0][2] = static_cast<short>(lin_log);
        g_settings.load_cal[0] = kWiringLoadFactor;
        init_instrument_outputs();
        set_input_range(g_typedb.loaded, -1, 0);
        set_input_range(g_typedb.loaded, 0, 0);
        choose_channel_c_range(g_typedb.loaded, 0);
        set_input_range(g_typedb.loaded, 2, 0);
        send_data_block();
        switch_output_on();
        plan_system_0_sweep();
        run_measurement(g_typedb.loaded, kPoints, 0, 0);
        ASSERT_EQ(engine_state.measurement_failed, 0);

        ASSERT_EQ(get_active_system_slot(), 0);
        convert_c_to_impedance(g_typedb.loaded, 0, 2);
        ohm_.clear();
        for (int k = 0; k < kPoints; ++k) {
            const double x =
                curve_value_to_unit(g_typedb.loaded, GROUP_C,
                                    g_typedb.loaded.curves.input_data[GROUP_C * 501 + k], 0, 0);
            ohm_.push_back(lin_log ? x : std::pow(10.0, x / 20));
        }
    }
    static double f(int k) { return engine_state.point_frequencies[0][k]; }
    int point_at(double hz) const {
        int k = 0;
        while (k + 1 < kPoints && f(k) < hz) ++k;
        return k;
    }
    double re() const {
        std::vector<double> band(ohm_.begin() + point_at(2000), ohm_.begin() + point_at(8000));
        std::sort(band.begin(), band.end());
        return band[band.size() / 2];
    }
    // The peak's centre: the motional impedance is symmetric on the log
    // frequency axis, so fs is the geometric mean of the two frequencies where
    // the curve crosses a level on its flanks (also where the top is clipped).
    double crossing(int below, int above, double level) const {
        const double t = (level - ohm_[below]) / (ohm_[above] - ohm_[below]);
        return f(below) * std::pow(f(above) / f(below), t);
    }
    double peak_centre(double level) const {
        int first = 0, last = kPoints - 1;
        while (first < kPoints && ohm_[first] < level) ++first;
        while (last >= 0 && ohm_[last] < level) --last;
        EXPECT_GT(first, 0);
        EXPECT_LT(last, kPoints - 1);
        if (first <= 0 || last >= kPoints - 1) return 0;
        return std::sqrt(crossing(first - 1, first, level) * crossing(last + 1, last, level));
    }

    std::vector<double> ohm_;
};

TEST_F(ImpedanceScale, PreparedCurveReadsReAndFsOnBothScales) {
    for (int lin_log : {0, 1}) {
        SCOPED_TRACE(lin_log ? "linear scale" : "dB scale");
        measure(lin_log);
        EXPECT_NEAR(re(), 6.2, 6.2 * 0.03);
        EXPECT_NEAR(peak_centre(30), 55, 55 * 0.02);
        if (lin_log == 0) {
            // The top itself, below the dB scale's 316 ohm.
            const auto top = std::max_element(ohm_.begin(), ohm_.end()) - ohm_.begin();
            EXPECT_NEAR(f(static_cast<int>(top)), 55, 55 * 0.02);
            EXPECT_NEAR(ohm_[top], 62, 62 * 0.05);
        }
    }
}

}  // namespace
