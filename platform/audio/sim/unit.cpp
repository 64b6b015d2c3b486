/*
 * Builds a speaker's transfer functions as fractions in s over one shared denominator, den_, and
 * runs them sample by sample. design() forms den_ and the numerators, find_poles() factors den_
 * into decaying modes, make_output() weights those modes for each output, and fit_fir() then
 * corrects the source-driven current and pressure. step() advances separate mode states for the
 * source, the extra back EMF and the extra force, and reads outputs as weighted sums of them.
 * Weights, modes and den_ must therefore come from the same design() call; after a failed one,
 * step() returns zeros.
 */
#include "platform/audio/sim/unit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace audio::sim {
namespace {

using cplx = std::complex<double>;
using Poly = Loudspeaker::Poly;
constexpr double kPi = std::numbers::pi;

// Trailing zeros are trimmed so that deg names the true leading term: with le = 0, {re + rs, 0}
// has degree 0 and den_ has one pole fewer. The list may hold at most 8 values, the size of c.
Poly poly(std::initializer_list<double> c) {
    Poly p;
    int i = 0;
    for (double v : c) p.c[i++] = v;
    p.deg = std::max(0, i - 1);
    while (p.deg > 0 && p.c[p.deg] == 0) --p.deg;
    return p;
}

Poly mul(const Poly& a, const Poly& b) {
    Poly r;
    for (int i = 0; i <= a.deg; ++i)
        for (int j = 0; j <= b.deg; ++j) r.c[i + j] += a.c[i] * b.c[j];
    r.deg = a.deg + b.deg;
    while (r.deg > 0 && r.c[r.deg] == 0) --r.deg;
    return r;
}

Poly add(const Poly& a, const Poly& b) {
    Poly r;
    r.deg = std::max(a.deg, b.deg);
    for (int i = 0; i <= r.deg; ++i) r.c[i] = a.c[i] + b.c[i];
    while (r.deg > 0 && r.c[r.deg] == 0) --r.deg;
    return r;
}

Poly scaled(const Poly& a, double k) {
    Poly r = a;
    for (double& v : r.c) v *= k;
    return r;
}

cplx eval(const Poly& p, cplx s) {
    cplx r = 0;
    for (int i = p.deg; i >= 0; --i) r = r * s + p.c[i];
    return r;
}

cplx eval_derivative(const Poly& p, cplx s) {
    cplx r = 0;
    for (int i = p.deg; i >= 1; --i) r = r * s + double(i) * p.c[i];
    return r;
}

// Roots of a polynomial of degree 1..4 by Aberth's method, worked in the
// variable s / w0 so that the coefficients stay near 1, then polished.
bool roots(const Poly& p, double w0, std::array<cplx, Loudspeaker::kMaxPoles>& out, int& n) {
    n = p.deg;
    if (n < 1 || n > Loudspeaker::kMaxPoles || p.c[n] == 0) return false;
    Poly m;
    m.deg = n;
    double lead = p.c[n] * std::pow(w0, n);
    for (int i = 0; i <= n; ++i) m.c[i] = p.c[i] * std::pow(w0, i) / lead;
    double radius = 0;
    for (int i = 0; i < n; ++i)
        radius = std::max(radius, std::pow(std::abs(m.c[i]), 1.0 / (n - i)));
    // Twice the largest of these terms bounds every root, so the starting circle encloses them
    // all; the added 1 keeps it from shrinking to a point.
    radius = 2 * radius + 1;
    std::array<cplx, Loudspeaker::kMaxPoles> z{};
    // The 0.4 rad offset matters for real coefficients: two starts at 0 and pi would stay on the
    // real axis and never reach a complex pair.
    for (int k = 0; k < n; ++k) z[k] = std::polar(radius, 2 * kPi * k / n + 0.4);
    for (int iter = 0; iter < 2000; ++iter) {
        double largest = 0;
        for (int k = 0; k < n; ++k) {
            cplx f = eval(m, z[k]), fd = eval_derivative(m, z[k]);
            if (f == 0.0) continue;
            cplx ratio = fd == 0.0 ? cplx(1e-3 * (1 + std::abs(z[k]))) : f / fd;
            cplx sum = 0;
            for (int j = 0; j < n; ++j)
                if (j != k) sum += 1.0 / (z[k] - z[j]);
            // A Newton step bent away from the other estimates, so that two of them do not settle
            // on one root.
            cplx w = ratio / (1.0 - ratio * sum);
            z[k] -= w;
            largest = std::max(largest, std::abs(w) / std::max(std::abs(z[k]), 1e-300));
        }
        if (largest < 1e-15) break;
    }
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < 3; ++i) {
            cplx fd = eval_derivative(m, z[k]);
            if (fd != 0.0) z[k] -= eval(m, z[k]) / fd;
        }
        // Converged means the value is at rounding level of its terms.
        double terms = 0;
        for (int i = 0; i <= n; ++i) terms += std::abs(m.c[i]) * std::pow(std::abs(z[k]), i);
        // This test, not an early end of the loop, decides success; written as a negated <=, it
        // also refuses NaN.
        if (!(std::abs(eval(m, z[k])) <= 1e-9 * terms)) return false;
        out[k] = z[k] * w0;
    }
    return true;
}

// Solves (G + ridge) x = b for the symmetric Toeplitz G with first row g,
// by Cholesky; two right-hand sides at once.
void solve_toeplitz(const std::array<double, Loudspeaker::kFirLength>& g,
                    std::array<double, Loudspeaker::kFirLength>& b1,
                    std::array<double, Loudspeaker::kFirLength>& b2) {
    constexpr int n = Loudspeaker::kFirLength;
    std::array<std::array<double, n>, n> l{};
    // A small ridge keeps the taps tame where the fit has no grid points
    // (the last few percent below half the rate).
    double ridge = 1e-10 * g[0];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = g[std::abs(i - j)] + (i == j ? ridge : 0);
            for (int k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
            l[i][j] = i == j ? std::sqrt(std::max(sum, 1e-300)) : sum / l[j][j];
        }
    }
    // Works in place: the forward pass turns b into the solution of L y = b, the backward pass
    // reads l as its transpose and leaves x.
    for (auto* b : {&b1, &b2}) {
        auto& x = *b;
        for (int i = 0; i < n; ++i) {
            double sum = x[i];
            for (int k = 0; k < i; ++k) sum -= l[i][k] * x[k];
            x[i] = sum / l[i][i];
        }
        for (int i = n - 1; i >= 0; --i) {
            double sum = x[i];
            for (int k = i + 1; k < n; ++k) sum -= l[k][i] * x[k];
            x[i] = sum / l[i][i];
        }
    }
}

}  // namespace

bool Loudspeaker::find_poles() {
    double w0 = 2 * kPi * p_.fs;
    if (!roots(den_, w0, poles_, npoles_)) return false;
    nmodes_ = 0;
    for (int k = 0; k < npoles_; ++k) {
        cplx pk = poles_[k];
        // Only poles left of the imaginary axis give |exp(p t)| below 1, a recursion that dies
        // away; NaN is refused too.
        if (!(pk.real() < 0)) return false;
        // make_output() divides by the slope of den_ at each pole, which vanishes where two
        // coincide.
        for (int j = 0; j < k; ++j)
            if (std::abs(pk - poles_[j]) < 1e-7 * std::abs(pk)) return false;  // a double pole
        bool pair = std::abs(pk.imag()) > 1e-9 * std::abs(pk);
        if (pair && pk.imag() < 0) continue;  // its partner runs for both
        mode_pole_[nmodes_] = k;
        mode_weight_[nmodes_] = pair ? 2 : 1;
        if (!pair) poles_[k] = pk.real();
        mode_a_[nmodes_] = std::exp(poles_[k] * t_);
        ++nmodes_;
    }
    return true;
}

void Loudspeaker::make_output(Output& o, const Poly& num) const {
    o = Output{};
    o.num = num;
    Poly rest = num;
    if (num.deg >= den_.deg) {
        // num may match the degree of den_ but not exceed it. The constant part is split off first
        // because partial fractions need a remainder of lower degree; its cancelled top term is
        // set to exactly zero, as rounding may leave a residue.
        o.direct = num.c[den_.deg] / den_.c[den_.deg];
        rest = add(num, scaled(den_, -o.direct));
        rest.c[den_.deg] = 0;
        rest.deg = std::max(0, den_.deg - 1);
    }
    for (int m = 0; m < nmodes_; ++m) {
        cplx pk = poles_[mode_pole_[m]];
        // The residue at a simple pole: r / (s - p) has the impulse response r exp(p t), whose
        // samples, times t_, are what the recursion with mode_a_ generates. Weight 2 stands for
        // the conjugate partner, whose term has the same real part.
        cplx r = eval(rest, pk) / eval_derivative(den_, pk);
        if (mode_weight_[m] == 1) r = r.real();
        o.w[m] = mode_weight_[m] * t_ * r;
    }
}

Loudspeaker::cplx Loudspeaker::digital_response(const Output& o, double omega,
                                                bool with_fir) const {
    cplx z1 = std::polar(1.0, -omega * t_);
    cplx h = o.direct;
    for (int m = 0; m < nmodes_; ++m) {
        cplx r = o.w[m] / mode_weight_[m];
        h += r / (1.0 - mode_a_[m] * z1);
        if (mode_weight_[m] == 2) h += std::conj(r) / (1.0 - std::conj(mode_a_[m]) * z1);
    }
    if (!with_fir) return h;
    // The recursions are fed the input kDelay samples late while the FIR sees it at once, so only
    // h is delayed before the taps are added.
    h *= std::polar(1.0, -omega * t_ * kDelay);
    cplx zj = 1;
    for (int j = 0; j < kFirLength; ++j, zj *= z1) h += o.fir[j] * zj;
    return h;
}

// Least-squares fit of the FIR to what the recursions miss, on a grid up to
// 0.46 of the rate.
void Loudspeaker::fit_fir(Output& o) const {
    constexpr int kGrid = 96;
    double top = 0.46 * 2 * kPi * rate_;
    std::array<double, kFirLength> g{}, b{}, unused{};
    for (int m = 0; m < kGrid; ++m) {
        double w = top * m / (kGrid - 1);
        cplx h = eval(o.num, cplx(0, w)) / eval(den_, cplx(0, w));
        // The target is what the recursions miss, delayed by kDelay: the middle one of the 49 taps
        // then stands at time zero and the others can correct on both sides of it.
        cplx target = (h - digital_response(o, w, false)) * std::polar(1.0, -w * t_ * kDelay);
        for (int j = 0; j < kFirLength; ++j) {
            // Normal equations for real taps: entry (i, j) sums cos(w (i - j) t_), which depends
            // on |i - j| alone, so one row describes the whole matrix.
            g[j] += std::cos(w * j * t_);
            b[j] += (target * std::polar(1.0, w * j * t_)).real();
        }
    }
    solve_toeplitz(g, b, unused);
    o.fir = b;
}

bool Loudspeaker::design(const SpeakerParams& p, double source_resistance, double rate) {
    p_ = p;
    rs_ = source_resistance;
    rate_ = rate;
    // Set ahead of the checks, so designed_for() also recognises values that were refused.
    designed_ = true;
    t_ = 1.0 / rate;
    usable_ = false;
    reset();
    if (!(rate > 0) || !(p.re > 0) || !(p.fs > 0) || !(p.qms > 0) || !(p.mms > 0) || !(p.bl > 0) ||
        !(p.sd > 0) || !(p.distance > 0) || p.le < 0 || !(rs_ >= 0))
        return false;

    double ws = 2 * kPi * p.fs;
    double kms = ws * ws * p.mms;
    bool semi = p.l2 > 0 && p.r2 > 0;
    // Everything is multiplied by q = r2 + s l2 to clear the fraction s l2 r2 / q of the parallel
    // pair, which keeps all terms polynomials in s.
    Poly q = semi ? poly({p.r2, p.l2}) : poly({1});
    Poly zen = mul(poly({p.re + rs_, p.le}), q);
    if (semi) zen = add(zen, poly({0, p.l2 * p.r2}));
    Poly bl_q = scaled(q, p.bl);
    bool found = false;
    // A double pole (critical damping) cannot be split; nudge Qms off it.
    for (int attempt = 0; attempt < 4 && !found; ++attempt) {
        // Each retry raises Qms by one more part in 100000 (4.5, 4.500045, ...); poles refused for
        // another reason use up the four attempts and design() fails.
        double rms = ws * p.mms / (p.qms * (1 + 1e-5 * attempt));
        Poly zmn = poly({kms, rms, p.mms});
        den_ = add(mul(zen, zmn), mul(poly({0, p.bl * p.bl}), q));
        found = find_poles();
        if (found) {
            pressure_scale_ = kAirDensity * p.sd / (2 * kPi * p.distance);
            make_output(current_, mul(zmn, q));
            make_output(excursion_, bl_q);
            make_output(velocity_, mul(bl_q, poly({0, 1})));
            make_output(pressure_, scaled(mul(bl_q, poly({0, 0, 1})), pressure_scale_));
            make_output(force_current_, mul(scaled(q, -p.bl), poly({0, 1})));
            make_output(force_pressure_, scaled(mul(zen, poly({0, 0, 1})), pressure_scale_));
        }
    }
    if (!found) return false;
    // Must follow make_output(), which clears the taps. The other outputs keep zero taps, and
    // step() does not read them.
    fit_fir(current_);
    fit_fir(pressure_);

    // 1 m at 96 kHz is 96000 / 343 = 279.9, so 280 samples; the clamp keeps the delay inside
    // travel_buf_.
    travel_ = std::clamp(static_cast<int>(std::lround(p.distance / kSoundSpeed * rate)), 0,
                         kMaxTravel - 1);
    nonlinear_ = p.bl_asymmetry != 0 || p.bl_drop != 0;
    // Buzz: a resonance at 3.5 kHz, Q 6, whose ringing peaks at the kick.
    double theta = 2 * kPi * std::min(3500.0, 0.4 * rate) / rate;
    double radius = std::exp(-theta / (2 * 6.0));
    buzz_a1_ = 2 * radius * std::cos(theta);
    buzz_a2_ = radius * radius;
    buzz_gain_ = std::sin(theta);
    usable_ = true;
    return true;
}

void Loudspeaker::reset() {
    hist_.fill(0);
    pos_ = 0;
    s_.fill(0);
    se_.fill(0);
    sf_.fill(0);
    last_x_ = buzz1_ = buzz2_ = 0;
    travel_buf_.fill(0);
    travel_pos_ = 0;
}

Loudspeaker::Sample Loudspeaker::step(double v) {
    if (!usable_) return {0, 0, 0, 0};
    // Each input goes in twice, 64 apart, so h[0] back to h[-48] never wraps: at pos_ 0 the read
    // runs from hist_[64] down to hist_[16].
    pos_ = (pos_ + 1) & 63;
    hist_[pos_] = hist_[pos_ + 64] = v;
    const double* h = &hist_[pos_ + 64];  // h[-j] is the input j samples back
    double vd = h[-kDelay];
    for (int m = 0; m < nmodes_; ++m) s_[m] = mode_a_[m] * s_[m] + vd;

    auto out = [this](const Output& o, double x, const std::array<cplx, kMaxPoles>& st) {
        double y = o.direct * x;
        for (int m = 0; m < nmodes_; ++m)
            y += o.w[m].real() * st[m].real() - o.w[m].imag() * st[m].imag();
        return y;
    };
    // Both FIRs in one pass over the history: two independent sums run side
    // by side rather than one long chain after the other, each summed in the
    // same order as alone (the same bits). The model's costliest part.
    double fir_i = 0, fir_pr = 0;
    const double* ci = current_.fir.data();
    const double* cp = pressure_.fir.data();
    for (int j = 0; j < kFirLength; ++j) {
        const double x = h[-j];
        fir_i += ci[j] * x;
        fir_pr += cp[j] * x;
    }
    double i = out(current_, vd, s_) + fir_i;
    double pr = out(pressure_, vd, s_) + fir_pr;
    double x = 0, u = 0;
    if (nonlinear_ || p_.rub_buzz) {
        x = out(excursion_, vd, s_);
        u = out(velocity_, vd, s_);
    }
    if (nonlinear_) {
        double xi = x / p_.xmax;
        // x, u and i are the linear values here, so the corrections never feed back into
        // themselves. With bl = 7, no asymmetry, bl_drop = 0.3 and x at half xmax, dbl is -7 * 0.3
        // * 0.25 = -0.525.
        double dbl = p_.bl * (p_.bl_asymmetry * xi - p_.bl_drop * xi * xi);
        double e = -dbl * u;  // extra back EMF, as a source voltage
        double f = dbl * i;   // extra force
        for (int m = 0; m < nmodes_; ++m) {
            se_[m] = mode_a_[m] * se_[m] + e;
            sf_[m] = mode_a_[m] * sf_[m] + f;
        }
        i += out(current_, e, se_) + out(force_current_, f, sf_);
        pr += out(pressure_, e, se_) + out(force_pressure_, f, sf_);
    }
    if (p_.rub_buzz) {
        double xr = p_.rub_excursion;
        double kick = 0;
        // Strikes only on the way out: with xr at 2 mm, going from 1.9 to 2.1 mm kicks, while 2.1
        // to 2.3 mm or the way back does not.
        if ((x > xr && last_x_ <= xr) || (x < -xr && last_x_ >= -xr))
            kick = buzz_gain_ * p_.rub_level * std::abs(u);
        double b = buzz_a1_ * buzz1_ - buzz_a2_ * buzz2_ + kick;
        buzz2_ = buzz1_;
        buzz1_ = b;
        pr += b;
        last_x_ = x;
    }
    if (p_.polarity_reversed) pr = -pr;

    travel_buf_[travel_pos_] = static_cast<float>(pr);
    // Read after the write, so a travel of 0 returns this sample. The mask wraps negative indices,
    // (3 - 280) & 8191 = 7915, and needs kMaxTravel to be a power of two.
    double at_mic = travel_buf_[(travel_pos_ - travel_) & (kMaxTravel - 1)];
    travel_pos_ = (travel_pos_ + 1) & (kMaxTravel - 1);
    return {i, vd - rs_ * i, at_mic, x};
}

std::complex<double> Loudspeaker::current_response(double f) const {
    cplx s(0, 2 * kPi * f);
    return eval(current_.num, s) / eval(den_, s);
}

std::complex<double> Loudspeaker::pressure_response(double f) const {
    cplx s(0, 2 * kPi * f);
    return eval(pressure_.num, s) / eval(den_, s);
}

// At 96 kHz the 24-sample delay turns a 1 kHz response by 24 / 96, a quarter turn, against
// current_response().
std::complex<double> Loudspeaker::model_current_response(double f) const {
    return digital_response(current_, 2 * kPi * f, true);
}

std::complex<double> Loudspeaker::model_pressure_response(double f) const {
    return digital_response(pressure_, 2 * kPi * f, true);
}

}  // namespace audio::sim
