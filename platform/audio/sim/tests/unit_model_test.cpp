// The loudspeaker model on its own: its digital response against the
// analytic one, its nonlinearity and defects, and how units are drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/audio/sim/station.h"
#include "platform/audio/sim/unit.h"
#include "sim_host.h"

namespace {

using audio::sim::Loudspeaker;
using audio::sim::SpeakerParams;
constexpr double kPi = std::numbers::pi;

// Sets le together with l2 and r2, so that the cases start from a coil with a lossy inductance;
// the other parameters keep their defaults.
SpeakerParams nominal() {
    SpeakerParams p;
    p.le = 0.25e-3;
    p.l2 = 0.4e-3;
    p.r2 = 2.5;
    return p;
}

struct ModelCase {
    const char* what;
    SpeakerParams p;
};

// Most cases start again from nominal(). The second builds on the one before it: l2 and r2 are
// still zero there, so clearing le leaves no inductance at all.
std::vector<ModelCase> model_cases() {
    std::vector<ModelCase> v{{"nominal", nominal()}};
    SpeakerParams p = nominal();
    p.l2 = p.r2 = 0;
    v.push_back({"plain Le", p});
    p.le = 0;
    v.push_back({"no inductance", p});
    p = nominal();
    // With a coil of 8 ohms the time constant is 0.25 microseconds, far below the 5.2 of one
    // sample at 192000, which tries the digital model with a very fast pole.
    p.le = 2e-6;
    v.push_back({"tiny Le", p});
    p = nominal();
    p.le = 3e-3;
    p.fs = 20;
    p.qms = 15;
    p.mms = 0.08;
    v.push_back({"heavy woofer", p});
    p = nominal();
    p.fs = 1500;
    p.mms = 0.0005;
    p.bl = 2.5;
    v.push_back({"tweeter", p});
    p = nominal();
    p.l2 = p.r2 = 0;
    p.le = 0;
    p.qms = 1.0;
    p.bl = 3.71;  // close to critical damping with the source resistance
    v.push_back({"near critical", p});
    return v;
}

TEST(UnitModel, DigitalResponseFollowsTheAnalyticOneToNearHalfTheRate) {
    for (const auto& c : model_cases())
        for (double rate : {48000.0, 96000.0, 192000.0}) {
            Loudspeaker u;
            ASSERT_TRUE(u.design(c.p, 0.05, rate)) << c.what;
            // Errors relative to the response, or to a floor 40 dB below its
            // peak where it is lower (a tweeter's pressure at 10 Hz).
            double peak_i = 0, peak_p = 0;
            // Steps of 3 %, evenly spread on a logarithmic scale: about 260 frequencies from 10 Hz
            // to 22 kHz at a rate of 48000.
            for (double f = 10; f < 0.46 * rate; f *= 1.03) {
                peak_i = std::max(peak_i, std::abs(u.current_response(f)));
                peak_p = std::max(peak_p, std::abs(u.pressure_response(f)));
            }
            double worst = 0;
            for (double f = 10; f < 0.46 * rate; f *= 1.03) {
                // The digital model answers kDelay samples late. The analytic response is turned
                // by the same delay, or the phase alone would make the difference large at high
                // frequencies.
                auto delay = std::polar(1.0, -2 * kPi * f / rate * Loudspeaker::kDelay);
                auto i = u.current_response(f) * delay, p = u.pressure_response(f) * delay;
                // The difference is complex, so phase errors count as well as errors of level.
                worst = std::max(worst, std::abs(u.model_current_response(f) - i) /
                                            std::max(std::abs(i), 1e-2 * peak_i));
                worst = std::max(worst, std::abs(u.model_pressure_response(f) - p) /
                                            std::max(std::abs(p), 1e-2 * peak_p));
            }
            EXPECT_LT(worst, 2e-3) << c.what << " at " << rate;  // 0.02 dB
        }
}

TEST(UnitModel, AnalyticResponsesAreThoseOfTheTsModel) {
    SpeakerParams p = nominal();
    Loudspeaker u;
    ASSERT_TRUE(u.design(p, 0.05, 96000));
    // The mechanical resistance follows from Qms: 2 pi fs Mms / Qms.
    double bl2 = p.bl * p.bl, rms = 2 * kPi * p.fs * p.mms / p.qms;
    // At resonance the motional impedance is Bl^2 / Rms, real.
    auto zm_at = [&](double f) {
        std::complex<double> s(0, 2 * kPi * f);
        // Mass, resistance and stiffness in series, the stiffness being (2 pi fs)^2 Mms. At fs the
        // first and last terms cancel and rms is left.
        return s * p.mms + rms + (2 * kPi * p.fs) * (2 * kPi * p.fs) * p.mms / s;
    };
    auto z_at = [&](double f) {
        std::complex<double> s(0, 2 * kPi * f);
        // l2 and r2 lie in parallel with each other and in series with re and le.
        auto ze = p.re + s * p.le + s * p.l2 * p.r2 / (s * p.l2 + p.r2);
        return ze + bl2 / zm_at(f);
    };
    // The cone velocity Bl i / Zm radiates rho Sd s v / (2 pi r) into half space.
    auto p_at = [&](double f) {
        std::complex<double> s(0, 2 * kPi * f);
        // The 0.05 ohm source resistance given to design is part of the loop, so it is added here
        // and taken off again where the impedance is compared.
        auto i = 1.0 / (z_at(f) + 0.05);
        return Loudspeaker::kAirDensity * p.sd * s * (p.bl * i / zm_at(f)) / (2 * kPi * p.distance);
    };
    for (double f : {20.0, 45.0, 200.0, 1000.0, 15000.0}) {
        auto z = 1.0 / u.current_response(f) - 0.05;
        EXPECT_NEAR(std::abs(z - z_at(f)), 0, 1e-9 * std::abs(z_at(f))) << f;
        // Compared as complex numbers against a formula without a travel time, so the analytic
        // pressure must leave that delay out of its phase.
        EXPECT_NEAR(std::abs(u.pressure_response(f) - p_at(f)), 0, 1e-9 * std::abs(p_at(f))) << f;
    }
    // Well above resonance and below the inductance: the mass-controlled
    // sensitivity rho Sd Bl / (2 pi r Re Mms) per volt.
    Loudspeaker flat;
    SpeakerParams q = p;
    // Without inductance the response stays flat above resonance, and 3000 Hz can stand for the
    // whole band.
    q.le = q.l2 = q.r2 = 0;
    ASSERT_TRUE(flat.design(q, 0, 96000));
    double expected =
        Loudspeaker::kAirDensity * p.sd * p.bl / (2 * kPi * p.distance * p.re * p.mms);
    EXPECT_NEAR(std::abs(flat.pressure_response(3000)) / expected, 1, 2e-3);
}

TEST(UnitModel, RefusesParametersWithoutAModel) {
    // Pointers to members, so that one parameter at a time is set to zero while the others stay
    // valid.
    for (auto bad : {&SpeakerParams::mms, &SpeakerParams::bl, &SpeakerParams::fs,
                     &SpeakerParams::re, &SpeakerParams::distance}) {
        SpeakerParams p = nominal();
        p.*bad = 0;
        Loudspeaker u;
        EXPECT_FALSE(u.design(p, 0.05, 48000));
        // A refused design must still leave a unit that can be stepped, and gives silence rather
        // than a division by zero.
        auto s = u.step(1.0);
        EXPECT_EQ(s.current, 0);
        EXPECT_EQ(s.pressure, 0);
    }
}

// Harmonics of one output of a sine drive at the model, after settling.
struct Harmonics {
    double h1, h2, h3;
};

// Correlates the output with sine and cosine at f, 2f and 3f. The window is one second, so a whole
// number for f gives whole cycles and the harmonics do not leak into each other. The unit keeps
// its state, so callers reset or design it first.
Harmonics harmonics(Loudspeaker& u, double f, double volts, bool pressure) {
    double rate = 48000;
    std::size_t settle = 24000, len = 48000;
    simtest::Samples dummy;
    std::vector<double> y;
    for (std::size_t i = 0; i < settle + len; ++i) {
        // The volts are RMS, hence the factor for the peak.
        auto s = u.step(volts * std::sqrt(2.0) * std::sin(2 * kPi * f * i / rate));
        if (i >= settle) y.push_back(pressure ? s.pressure : s.current);
    }
    auto amp = [&](double fh) {
        double a = 0, b = 0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            // The phase counts from the start of the drive, including the settling time.
            double w = 2 * kPi * fh * (i + settle) / rate;
            a += y[i] * std::sin(w);
            b += y[i] * std::cos(w);
        }
        // The sums grow with half the number of samples, so 2 / N gives the peak amplitude.
        return 2 * std::hypot(a, b) / y.size();
    };
    return {amp(f), amp(2 * f), amp(3 * f)};
}

TEST(UnitModel, DistortionGrowsWithLevelAndFollowsTheBlShape) {
    SpeakerParams p = nominal();
    p.bl_asymmetry = 0.1;
    p.bl_drop = 0.2;
    Loudspeaker u;
    ASSERT_TRUE(u.design(p, 0.05, 48000));
    Harmonics low = harmonics(u, 40, 0.5, true);
    u.reset();
    Harmonics high = harmonics(u, 40, 4.0, true);
    // The drive rises 8 times, from 0.5 to 4 V. For small distortion the second harmonic's share
    // would grow about 8 times and the third's about 64 times, so the factors 4 and 10 leave room
    // for compression.
    EXPECT_GT(high.h2 / high.h1, 4 * low.h2 / low.h1);   // 2nd grows with excursion
    EXPECT_GT(high.h3 / high.h1, 10 * low.h3 / low.h1);  // 3rd with its square
    EXPECT_GT(high.h2 / high.h1, 0.003);

    // A symmetric Bl(x) gives no even harmonics; an offset coil does, also
    // in the current that the Bl test watches.
    p.bl_asymmetry = 0;
    // Changed parameters take effect through design, not by writing to p.
    ASSERT_TRUE(u.design(p, 0.05, 48000));
    Harmonics sym = harmonics(u, 40, 4.0, false);
    EXPECT_LT(sym.h2 / sym.h1, 1e-6);
    EXPECT_GT(sym.h3 / sym.h1, 1e-3);
    p.bl_asymmetry = 0.1;
    p.bl_drop = 0;
    ASSERT_TRUE(u.design(p, 0.05, 48000));
    Harmonics offset = harmonics(u, 40, 4.0, false);
    EXPECT_GT(offset.h2 / offset.h1, 1e-3);

    // Linear unit: clean.
    p.bl_asymmetry = 0;
    ASSERT_TRUE(u.design(p, 0.05, 48000));
    Harmonics clean = harmonics(u, 40, 4.0, true);
    EXPECT_LT(clean.h2 / clean.h1, 1e-6);
    EXPECT_LT(clean.h3 / clean.h1, 1e-6);
}

// The buzz alone: pressure with the defect minus pressure without.
double buzz_rms(double f, double volts) {
    SpeakerParams p = nominal();
    p.rub_level = 0.05;
    p.rub_excursion = 0.002;
    Loudspeaker with, without;
    p.rub_buzz = true;
    with.design(p, 0.05, 48000);
    p.rub_buzz = false;
    without.design(p, 0.05, 48000);
    double sum = 0;
    int n = 48000;
    for (int i = 0; i < n; ++i) {
        double v = volts * std::sqrt(2.0) * std::sin(2 * kPi * f * i / 48000);
        double d = with.step(v).pressure - without.step(v).pressure;
        sum += d * d;
    }
    return std::sqrt(sum / n);
}

TEST(UnitModel, RubAndBuzzAppearsAtLargeExcursionOnly) {
    double at_resonance = buzz_rms(45, 4.69);
    EXPECT_GT(at_resonance, 1e-3);
    // Exactly zero, as both models do the same arithmetic until the rub is reached. Well above
    // resonance excursion falls with the square of frequency: from 45 to 400 Hz by roughly 79
    // times.
    EXPECT_EQ(buzz_rms(400, 4.69), 0);  // the coil stays clear of the rub
    EXPECT_EQ(buzz_rms(45, 0.5), 0);    // too little excursion
}

TEST(UnitModel, PolarityAndTravelTime) {
    SpeakerParams p = nominal();
    Loudspeaker a, b, far;
    a.design(p, 0.05, 96000);
    p.polarity_reversed = true;
    b.design(p, 0.05, 96000);
    p.polarity_reversed = false;
    p.distance = 2.0;
    far.design(p, 0.05, 96000);
    // The nominal unit at 1 m gives 96000 / 343, rounded to 280 samples; 2 m gives 560, so the
    // shift is 280.
    int shift = far.travel_samples() - a.travel_samples();
    EXPECT_EQ(a.travel_samples(), std::lround(96000 / 343.0));
    std::vector<double> pa, pf;
    for (int i = 0; i < 2000; ++i) {
        // A single 10 V sample, short enough to show a delay that is wrong by one sample.
        double v = i == 10 ? 10.0 : 0.0;
        auto sa = a.step(v), sb = b.step(v), sf = far.step(v);
        // Exact equality: reversal flips the sign of the pressure and leaves the current as it is.
        EXPECT_EQ(sb.pressure, -sa.pressure);
        EXPECT_EQ(sb.current, sa.current);
        pa.push_back(sa.pressure);
        pf.push_back(sf.pressure * 2);  // twice as far: half the pressure
    }
    for (int i = shift; i < 2000; ++i) EXPECT_NEAR(pf[i], pa[i - shift], 1e-6);
}

TEST(UnitDraw, SpreadAndDefectsFollowTheSeed) {
    audio::sim::UnitSettings u;
    u.defect_rate = 20;
    u.defects = audio::sim::kDefectPolarity | audio::sim::kDefectRubBuzz;
    // A draw depends on its arguments alone: the same fixture and number give the same unit again,
    // while another number or another fixture gives a different one.
    auto a = audio::sim::draw_unit(u, 0, 7), b = audio::sim::draw_unit(u, 0, 7);
    EXPECT_EQ(a.params.fs, b.params.fs);
    EXPECT_NE(a.params.fs, audio::sim::draw_unit(u, 0, 8).params.fs);
    EXPECT_NE(a.params.fs, audio::sim::draw_unit(u, 1, 7).params.fs);

    int n = 4000, defects = 0, distortion = 0;
    double sum = 0, sum2 = 0;
    for (int i = 1; i <= n; ++i) {
        auto d = audio::sim::draw_unit(u, 0, i);
        defects += d.defects != 0;
        distortion += (d.defects & audio::sim::kDefectDistortion) != 0;
        // Checked for every unit drawn, so the defect flags and the parameters cannot drift apart.
        EXPECT_EQ(d.params.polarity_reversed, (d.defects & audio::sim::kDefectPolarity) != 0);
        double x = d.params.fs / u.fs - 1;
        sum += x;
        sum2 += x * x;
    }
    // Four standard deviations of a binomial count: 800 expected of 4000, with a deviation of
    // about 25, so roughly 101 either way.
    EXPECT_NEAR(defects, 0.2 * n, 4 * std::sqrt(0.16 * n));
    EXPECT_EQ(distortion, 0);  // not listed
    // The standard deviation from the two running sums, mean of squares less square of mean,
    // against the spread given in percent.
    EXPECT_NEAR(std::sqrt(sum2 / n - (sum / n) * (sum / n)), u.spread_fs / 100,
                0.1 * u.spread_fs / 100);

    u.spread_fs = u.spread_re = u.spread_le = u.spread_qms = u.spread_bl = u.spread_mms = 0;
    u.defect_rate = 0;
    // Set directly, this defect appears even at a defect rate of 0.
    u.rub_buzz = true;
    auto nom = audio::sim::draw_unit(u, 2, 5);
    EXPECT_EQ(nom.params.fs, u.fs);
    EXPECT_EQ(nom.params.re, u.re);
    // The setting is in grams and the model in kilograms, so equality is checked to within
    // rounding.
    EXPECT_DOUBLE_EQ(nom.params.mms, u.mms * 1e-3);
    EXPECT_EQ(nom.defects, audio::sim::kDefectRubBuzz);
}

TEST(UnitDraw, EachDefectChangesWhatItNames) {
    using namespace audio::sim;
    UnitSettings u;
    u.spread_fs = u.spread_re = u.spread_le = u.spread_qms = u.spread_bl = u.spread_mms = 0;
    // Every unit is defective and the loop below lists one kind at a time, so the outcome is
    // certain for any number drawn.
    u.defect_rate = 100;
    // For each defect the expected parameters, with the untouched ones at their nominal values: a
    // defect must not change anything else.
    const struct {
        unsigned defect;
        double re, fs;
        bool reversed, rub;
    } cases[] = {
        {kDefectPolarity, u.re, u.fs, true, false},
        {kDefectRubBuzz, u.re, u.fs, false, true},
        {kDefectOpenCoil, kOpenCoilRe, u.fs, false, false},
        {kDefectFsShift, u.re, u.fs * kFsShiftFactor, false, false},
    };
    for (const auto& c : cases) {
        u.defects = c.defect;
        for (int n = 1; n <= 3; ++n) {
            const auto d = draw_unit(u, 0, n);
            EXPECT_EQ(d.defects, c.defect);
            EXPECT_DOUBLE_EQ(d.params.re, c.re) << c.defect;
            EXPECT_DOUBLE_EQ(d.params.fs, c.fs) << c.defect;
            EXPECT_EQ(d.params.polarity_reversed, c.reversed);
            EXPECT_EQ(d.params.rub_buzz, c.rub);
        }
    }

    // The shipped mix: about one unit in ten, every kind drawn.
    u.defect_rate = 10;
    u.defects = kDefectPolarity | kDefectRubBuzz | kDefectOpenCoil | kDefectFsShift;
    unsigned seen = 0;
    int faulty = 0;
    for (int n = 1; n <= 2000; ++n) {
        const auto d = draw_unit(u, 0, n);
        // Collects the kinds seen; the equality below also fails if a kind that is not listed
        // turns up.
        seen |= d.defects;
        faulty += d.defects != 0;
    }
    EXPECT_EQ(seen, u.defects);
    // The deviation is the root of 2000 x 0.1 x 0.9, about 13.4, so counts from 147 to 253 pass.
    EXPECT_NEAR(faulty, 200, 4 * std::sqrt(0.09 * 2000));
}

}  // namespace
