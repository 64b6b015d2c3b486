// What the program reads from the simulated station: tones played through
// the host interface, captured as the engine captures them (range factor,
// sign) and converted with the program's level scales, against the unit's
// analytic model.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "platform/audio/z950_protocol.h"
#include "sim_host.h"

namespace {

using namespace z950;
using simtest::Samples;
using simtest::SimHost;

// Level ratio c of a channel as the response analysis computes it from the
// captured ring (input sample >> 8, times the range factor, signed by ring).
double level_ratio(const Samples& in, int channel, int code, int model, double f, double rate,
                   std::size_t from, std::size_t to) {
    Samples v(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) v[i] = in[i] >> 8;
    double peak = simtest::amplitude(v, f, rate, from, to) * range_factor(channel, code, model);
    double rms = peak / std::sqrt(2.0);
    return kLevelFactor * level_k(channel, model) * rms * kCrest / kFullScale24;
}

double db(double x) {
    return 20 * std::log10(x);
}

struct Channels {
    int a = 12, b = 4, c = 13, d = 3;  // mic, terminal voltage, current, unused
};

// Plays `volts` at each frequency in turn and checks channels A (sound
// pressure), B (terminal voltage) and C (current) against the model.
void check_tones(double rate, const std::vector<double>& freqs, double volts, double tolerance_db) {
    auto s = simtest::quiet_settings();
    s.sample_rate = rate;
    simtest::StationDir dir;
    SimHost host(s, 256);
    Channels ch;
    simtest::send_data_block(host, simtest::word_table({ch.a, ch.b, ch.c, ch.d}));
    const auto& unit = host.station().speaker(0);
    double mic = s.mic_sensitivity[0];

    std::size_t seg = static_cast<std::size_t>(0.25 * rate),
                tail = static_cast<std::size_t>(0.1 * rate);
    Samples stimulus;
    for (double f : freqs) {
        Samples t = simtest::tone(f, volts, rate, seg);
        stimulus.insert(stimulus.end(), t.begin(), t.end());
    }
    int delay = audio::sim::Station::loop_delay(s, rate, 256);
    std::vector<Samples> out(6);
    out[0] = stimulus;
    auto in = host.run(out, stimulus.size() + delay);

    for (std::size_t k = 0; k < freqs.size(); ++k) {
        double f = freqs[k];
        std::size_t to = delay + (k + 1) * seg, from = to - tail;
        // Sound pressure in dB SPL: the program's scale with the microphone.
        double ca =
            level_ratio(in[kChannelInput[kChannelA]], kChannelA, ch.a, 0, f, rate, from, to);
        double spl = 94 + mic + db(kRangeFullScale[ch.a]) + db(ca);
        double spl_model = db(volts * std::abs(unit.pressure_response(f)) / 20e-6);
        EXPECT_NEAR(spl, spl_model, tolerance_db) << f << " Hz at " << rate;

        double cb =
            level_ratio(in[kChannelInput[kChannelB]], kChannelB, ch.b, 0, f, rate, from, to);
        auto i_model = volts * unit.current_response(f);
        // The fixture's wiring lies in series with the sense resistor.
        const double series = kSenseResistor + s.fixture_resistance;
        double v_model = std::abs(volts - series * i_model);
        EXPECT_NEAR(db(cb * kRangeFullScale[ch.b]), db(v_model), tolerance_db)
            << f << " Hz at " << rate;

        // Impedance the program's way: K / u - Rs with K = V Rs / full scale.
        double cc =
            level_ratio(in[kChannelInput[kChannelC]], kChannelC, ch.c, 0, f, rate, from, to);
        double z = volts * kSenseResistor / kRangeFullScale[ch.c] / cc - series;
        double z_model = std::abs(1.0 / unit.current_response(f)) - series;
        EXPECT_NEAR(db(z), db(z_model), tolerance_db) << f << " Hz at " << rate;
    }
}

TEST(Measurement, ToneLevelsMatchTheModelAt48k) {
    check_tones(48000, {20, 45, 100, 1000, 10000, 20000}, 4.69, 0.1);
}

TEST(Measurement, ToneLevelsMatchTheModelAt96k) {
    check_tones(96000, {25, 45, 300, 3000, 20000, 40000}, 4.69, 0.1);
}

TEST(Measurement, ToneLevelsMatchTheModelAt192k) {
    check_tones(192000, {30, 45, 2000, 20000, 50000}, 4.69, 0.1);
}

TEST(Measurement, DefaultUnitReadsAsAnEightOhm88dBUnit) {
    // The shipped unit at 2.83 V (1 W into 8 ohm), microphone at 1 m, 1 kHz.
    auto s = simtest::quiet_settings();
    const double f = 1000, volts = 2.83;

    // What its settings give in closed form, independent of the model code.
    const auto& u = s.systems[0];
    const std::complex<double> jw(0, 2 * std::numbers::pi * f);
    const double ws = 2 * std::numbers::pi * u.fs, mms = u.mms * 1e-3;
    auto zm = jw * mms + ws * mms / u.qms + ws * ws * mms / jw;
    auto ze = u.re + jw * u.le * 1e-3 + jw * u.l2 * 1e-3 * u.r2 / (jw * u.l2 * 1e-3 + u.r2);
    auto spl_at = [&](double series, double* z) {
        auto current = volts / (ze + u.bl * u.bl / zm + series);
        double pascal = std::abs(1.204 * u.sd * 1e-4 * jw * u.bl * current / zm) /
                        (2 * std::numbers::pi * u.distance);
        *z = volts / std::abs(current) - series;
        return db(pascal / 20e-6);
    };
    double z_unit = 0;
    EXPECT_NEAR(spl_at(kSenseResistor, &z_unit), 88, 0.5);
    EXPECT_NEAR(z_unit, 8, 1.0);
    // In the fixture its wiring lies in series, as the calibration's load value says.
    double z_expected = 0;
    const double spl_expected = spl_at(kSenseResistor + s.fixture_resistance, &z_expected);

    simtest::StationDir dir;
    SimHost host(s, 256);
    simtest::send_data_block(host, simtest::word_table({12, 4, 13, 3}));
    double rate = host.rate();
    std::size_t len = static_cast<std::size_t>(0.3 * rate);
    std::vector<Samples> out(6);
    out[0] = simtest::tone(f, volts, rate, len);
    auto in = host.run(out, len);
    double ca = level_ratio(in[0], kChannelA, 12, 0, f, rate, len / 2, len);
    double spl = 94 + s.mic_sensitivity[0] + db(kRangeFullScale[12]) + db(ca);
    EXPECT_NEAR(spl, spl_expected, 0.1);
    double cc = level_ratio(in[1], kChannelC, 13, 0, f, rate, len / 2, len);
    double z =
        volts * kSenseResistor / kRangeFullScale[13] / cc - kSenseResistor - s.fixture_resistance;
    EXPECT_NEAR(db(z), db(z_expected), 0.1);
}

}  // namespace
