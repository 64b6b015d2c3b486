// A simulated unit of known parameters measured through run_measurement on
// the simulated station, its curves read back in physical units.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curves/units.h"
#include "engine/audio_engine.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

// Ohm from channel C's exact code, as the calibration readout converts it:
// V Rs / full scale of the range / v - Rs - the load calibration.
double impedance(double code) {
    const int o = g_typedb.loaded.setup.OUT_CH[0];
    const double v_out =
        out_level_to_volts(g_typedb.loaded.setup.OUT_LEVEL2[0]) * g_settings.impedance_cal[o];
    const double rs = 0.05 * g_settings.output_cal[o];
    const int c = g_typedb.loaded.setup.channel_gain[0][2];
    const double r = c >= 0 && c <= 17 ? g_range_full_scale[c] : 1.0;
    const double v = std::pow(10.0, -(80 - code * 80.0 / 4096) / 20);
    return v_out * rs / r / v - rs - g_settings.load_cal[o];
}

// The unit of the check: Re 6.2 ohm, fs 55 Hz, Qts 0.4 (Qms 4, Qes 0.444
// from Bl 8.51 T m and Mms 15 g), Sd 101 cm2 for 88 dB at 2.83 V / 1 m.
audio::sim::UnitSettings test_unit() {
    audio::sim::UnitSettings u;
    u.re = 6.2;
    u.fs = 55;
    u.qms = 4;
    u.mms = 15;
    u.bl = 8.51;
    u.sd = 101;
    u.le = u.l2 = 0;
    u.spread_re = u.spread_le = u.spread_fs = u.spread_qms = u.spread_bl = u.spread_mms = 0;
    u.defect_rate = 0;
    u.bl_asymmetry = u.bl_drop = 0;
    return u;
}

// A resistor: no motor to speak of.
audio::sim::UnitSettings load(double ohm) {
    audio::sim::UnitSettings u = test_unit();
    u.re = ohm;
    u.bl = 1e-3;
    return u;
}

constexpr int kPoints = 500;

class EndToEnd : public EngineTest {
  protected:
    void TearDown() override {
        free_curve_buffers();
        EngineTest::TearDown();
    }
    // One measurement of `unit` at the rate setting (1 48 kHz, 0 96 kHz,
    // 2 192 kHz): A the microphone on input 21, C the current, THD on A.
    void measure(int rate_setting, const audio::sim::UnitSettings& unit, bool polarity = false) {
        auto s = quiet_settings();
        s.systems[0] = unit;
        open(s, rate_setting);
        alloc_curve_buffers();
        run_unit_measurement(kPoints, polarity);
        ASSERT_EQ(engine_state.measurement_failed, 0);
    }
    static double f(int k) { return engine_state.point_frequencies[0][k]; }
    static double z(int k) { return impedance(engine_state.c_level_exact[k]); }
    // dB SPL of channel A: its dBV on the range, less the microphone's
    // sensitivity (dB re 1 V/Pa), re 20 uPa.
    static double spl(int k) {
        const double mic = audio::sim::Settings{}.mic_sensitivity[3];
        return raw_to_display_value(g_typedb.loaded, 0, g_typedb.loaded.curves.input_data[k], 0,
                                    g_typedb.loaded.setup.channel_gain[0][0]) +
               mic + 93.98;
    }
    static int thd(int k) { return g_typedb.loaded.curves.input_data[GROUP_THD * 501 + k]; }
    static int point_at(double hz) {
        int k = 0;
        while (k + 1 < kPoints && f(k) < hz) ++k;
        return k;
    }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

TEST_F(EndToEnd, UnitReadsItsParametersAtEveryRate) {
    for (int rate : {1, 0, 2}) {
        SCOPED_TRACE(testing::Message() << "rate setting " << rate);
        measure(rate, test_unit());
        // Impedance peak at fs: the largest point and its neighbours, a
        // parabola on the log frequency axis.
        int top = 0;
        for (int k = 1; k < kPoints; ++k)
            if (z(k) > z(top)) top = k;
        ASSERT_GT(top, 0);
        ASSERT_LT(top, kPoints - 1);
        const double a = z(top - 1), b = z(top), c = z(top + 1);
        const double shift = 0.5 * (a - c) / (a - 2 * b + c);
        const double step = std::log(f(top + 1) / f(top));
        const double fs = f(top) * std::exp(shift * step);
        EXPECT_NEAR(fs, 55, 55 * 0.02);
        // Re: the impedance well above resonance, where the motor's part is small.
        std::vector<double> band;
        for (int k = point_at(2000); k < point_at(8000); ++k) band.push_back(z(k));
        EXPECT_NEAR(median(band), 6.2, 6.2 * 0.03);
        // Sound pressure: the model's at the same drive, 500 Hz .. 5 kHz.
        const auto& speaker = station().speaker(0);
        std::vector<double> diff;
        for (int k = point_at(500); k < point_at(5000); ++k)
            diff.push_back(
                spl(k) - 20 * std::log10(2.83 * std::abs(speaker.pressure_response(f(k))) / 20e-6));
        EXPECT_NEAR(median(diff), 0, 0.5);
    }
}

TEST_F(EndToEnd, CalibrationLoadsReadTheirValue) {
    for (double ohm : {20.0, 2.0}) {
        measure(0, load(ohm));
        std::vector<double> band;
        for (int k = point_at(100); k < point_at(5000); ++k) band.push_back(z(k));
        EXPECT_NEAR(median(band), ohm, ohm * 0.01);
    }
}

TEST_F(EndToEnd, DistortionRisesWhereTheMotorIsNonlinear) {
    measure(0, test_unit());
    std::vector<int> linear;
    for (int k = 0; k < kPoints; ++k) linear.push_back(thd(k));
    auto u = test_unit();
    u.bl_asymmetry = 0.2;
    u.bl_drop = 0.3;
    u.xmax = 1;  // mm: the cone passes it below resonance
    measure(0, u);
    // Large excursion below and around fs: the harmonics rise by far;
    // at 2 kHz the cone hardly moves and nothing changes.
    const int low = point_at(40), high = point_at(2000);
    EXPECT_GT(thd(low) - linear[low], 10 * 51);
    EXPECT_NEAR(thd(high), linear[high], 3 * 51);
}

TEST_F(EndToEnd, ReversedPolarityIsFlagged) {
    measure(0, test_unit(), true);
    EXPECT_EQ(engine_state.polarity_failed, 0);
    auto u = test_unit();
    u.polarity_reversed = true;
    measure(0, u, true);
    EXPECT_EQ(engine_state.polarity_failed, 1);
}

}  // namespace
