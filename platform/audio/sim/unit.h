#pragma once
// The loudspeaker under test, from its Thiele & Small parameters, driven by
// an ideal voltage source through a series (sense) resistance.
//
// Electrical side: Re + s Le + (s L2 || R2) in series with the motional
// impedance Bl^2 / (s Mms + Rms + Kms / s). Acoustic side: the pressure of a
// piston in a baffle (half space) at the microphone distance, p = rho Sd a /
// (2 pi r), reaching the microphone after the travel time (whole samples).
//
// Digital form: the linear transfer functions are split into their poles;
// each pole runs as a one-pole recursion (impulse invariance), and a short
// FIR fitted per design corrects the aliasing, so that the response matches
// the analytic one closely up to 0.46 of the sample rate. The price is a
// fixed delay of kDelay samples on every output.
//
// Distortion: Bl(x) = Bl (1 + a x/xmax - b (x/xmax)^2) acts as an extra
// force and an extra back EMF, fed through the same poles (first order in
// the nonlinearity). Rub & buzz: each time the coil passes the rub excursion
// a 3.5 kHz resonance is struck in proportion to the cone velocity.
//
// design() and step() allocate nothing: a unit can change inside the stream.

#include <array>
#include <complex>
#include <cstdint>

namespace audio::sim {

struct SpeakerParams {  // SI units
    double re = 6.6, le = 0, l2 = 0, r2 = 0, fs = 45, qms = 4.5, bl = 7, mms = 0.0149, sd = 0.013;
    double xmax = 0.006, bl_asymmetry = 0, bl_drop = 0;
    double rub_excursion = 0.002, rub_level = 0;
    double distance = 1;
    bool polarity_reversed = false;
    bool rub_buzz = false;

    bool operator==(const SpeakerParams&) const = default;
};

class Loudspeaker {
  public:
    static constexpr int kDelay = 24;
    static constexpr int kFirLength = 2 * kDelay + 1;
    static constexpr int kMaxPoles = 4;
    static constexpr int kMaxTravel = 8192;       // samples of travel time
    static constexpr double kAirDensity = 1.204;  // kg/m3
    static constexpr double kSoundSpeed = 343;    // m/s

    // False when the parameters give no usable model (the unit then stays
    // silent and draws no current).
    bool design(const SpeakerParams& p, double source_resistance, double rate);
    // Back to rest: no signal in flight.
    void reset();
    // Whether design() was last given these values.
    bool designed_for(const SpeakerParams& p, double source_resistance, double rate) const {
        return designed_ && p == p_ && source_resistance == rs_ && rate == rate_;
    }

    struct Sample {
        double current;    // A through the source resistance
        double voltage;    // V on the unit's terminals
        double pressure;   // Pa at the microphone
        double excursion;  // m
    };
    // One sample of source voltage; the outputs lag it by kDelay samples
    // (the pressure by the travel time as well).
    Sample step(double source_volts);

    // Analytic responses per volt of source voltage at f Hz.
    std::complex<double> current_response(double f) const;
    std::complex<double> pressure_response(double f) const;  // without the travel time
    // The digital model's own response (with its delay), for checks.
    std::complex<double> model_current_response(double f) const;
    std::complex<double> model_pressure_response(double f) const;
    int travel_samples() const { return travel_; }
    const SpeakerParams& params() const { return p_; }
    bool usable() const { return usable_; }

    // Polynomials in s, coefficients from s^0 up.
    struct Poly {
        std::array<double, 8> c{};
        int deg = 0;
    };

  private:
    using cplx = std::complex<double>;
    // One output as the poles combine: y = direct x + Re sum w_k state_k.
    struct Output {
        Poly num;
        double direct = 0;
        std::array<cplx, kMaxPoles> w{};
        std::array<double, kFirLength> fir{};
    };
    bool find_poles();
    void make_output(Output& o, const Poly& num) const;
    void fit_fir(Output& o) const;
    cplx digital_response(const Output& o, double omega, bool with_fir) const;

    SpeakerParams p_;
    double rs_ = 0.05, rate_ = 96000, t_ = 1.0 / 96000;
    bool usable_ = false;
    bool designed_ = false;
    Poly den_;
    int npoles_ = 0;
    std::array<cplx, kMaxPoles> poles_{};
    // The poles that run: one of each conjugate pair (weighted twice).
    int nmodes_ = 0;
    std::array<cplx, kMaxPoles> mode_a_{};
    std::array<int, kMaxPoles> mode_pole_{};
    std::array<double, kMaxPoles> mode_weight_{};
    Output current_, pressure_, velocity_, excursion_;  // source voltage in
    Output force_current_, force_pressure_;             // force in
    double pressure_scale_ = 0;
    int travel_ = 0;
    bool nonlinear_ = false;
    double buzz_a1_ = 0, buzz_a2_ = 0, buzz_gain_ = 0;

    // Signal state.
    std::array<double, 2 * 64> hist_{};  // source voltage, twice over for a straight read
    int pos_ = 0;
    std::array<cplx, kMaxPoles> s_{}, se_{}, sf_{};
    double last_x_ = 0, buzz1_ = 0, buzz2_ = 0;
    std::array<float, kMaxTravel> travel_buf_{};
    int travel_pos_ = 0;
};

}  // namespace audio::sim
