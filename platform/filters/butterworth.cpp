#include "platform/filters/butterworth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace filters {

namespace {

using cplx = std::complex<double>;

struct Kind {
    std::string_view design_name;
    Band band;
    int order;
};

constexpr Kind kKinds[] = {
    {"LpBu4", Band::lowpass, 4},    {"LpBu6", Band::lowpass, 6},  {"LpBu8", Band::lowpass, 8},
    {"LpBu12", Band::lowpass, 12},  {"HpBu2", Band::highpass, 2}, {"HpBu8", Band::highpass, 8},
    {"HpBu12", Band::highpass, 12}, {"BpBu4", Band::bandpass, 4},
};

// Analogue corner in the frequency scale of s = (z - 1) / (z + 1).
double prewarp(double f, double rate) {
    return std::tan(std::numbers::pi * f / rate);
}

// Prototype pole k of order n in the upper half plane; k = 0 lies nearest
// the imaginary axis.
cplx prototype_pole(int k, int n) {
    double a = std::numbers::pi * (2 * k + 1) / (2 * n);
    return {-std::sin(a), std::cos(a)};
}

// Maps the analogue pole pair s, conj(s) to the section's a2, a1, written
// without differences of nearly equal terms so that corners far below the
// rate keep their precision. Returns |1 - s|^2 for the gain.
double add_section(Design& d, cplx s) {
    double sigma = s.real();
    double mag2 = std::norm(s);
    double den = 1 - 2 * sigma + mag2;
    d.coefs[2 * d.sections] = (1 + 2 * sigma + mag2) / den;
    d.coefs[2 * d.sections + 1] = -2 * (1 - mag2) / den;
    ++d.sections;
    return den;
}

bool stable(const Design& d) {
    if (!std::isfinite(d.gain) || d.gain <= 0) return false;
    for (int i = 0; i < d.sections; ++i) {
        double a2 = d.coefs[2 * i];
        double a1 = d.coefs[2 * i + 1];
        if (!(std::abs(a2) < 1 && std::abs(a1) < 1 + a2)) return false;
    }
    return true;
}

}  // namespace

std::optional<Design> design(std::string_view design_name, double rate, double f0, double f1) {
    const Kind* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const Kind& k) { return k.design_name == design_name; });
    if (kind == std::end(kKinds)) return std::nullopt;
    if (!std::isfinite(rate) || rate <= 0 || !std::isfinite(f0)) return std::nullopt;
    if (kind->band == Band::bandpass && !std::isfinite(f1)) return std::nullopt;

    auto limit = [&](double f) { return std::clamp(f, kMinCorner * rate, kMaxCorner * rate); };
    const int n = kind->order;
    Design d;
    d.band = kind->band;
    double gain = 1;

    if (kind->band == Band::bandpass) {
        double w1 = prewarp(limit(f0), rate);
        double w2 = prewarp(limit(f1), rate);
        if (!(w1 < w2)) return std::nullopt;
        double centre2 = w1 * w2;
        double width = w2 - w1;
        for (int k = 0; k < n / 2; ++k) {
            // Each prototype pole p becomes the roots of s^2 - p width s + centre^2.
            // Take the larger root directly and the smaller from their product,
            // which avoids cancellation when the band is wide.
            cplx half = prototype_pole(k, n) * (width / 2);
            cplx root = std::sqrt(half * half - centre2);
            cplx big = std::real(std::conj(half) * root) >= 0 ? half + root : half - root;
            cplx small = centre2 / big;
            gain *= width * width / (add_section(d, small) * add_section(d, big));
        }
    } else {
        double w = prewarp(limit(f0), rate);
        // Low- and high-pass prototypes share their poles: w / p is the conjugate of w p.
        for (int k = 0; k < n / 2; ++k) {
            cplx s = prototype_pole(k, n) * w;
            double den = add_section(d, s);
            gain *= (kind->band == Band::lowpass ? std::norm(s) : 1.0) / den;
        }
    }
    d.gain = gain;
    if (!stable(d)) return std::nullopt;
    return d;
}

std::optional<double> fid_design_coef(std::span<double> coefs, std::string_view design_name,
                                      double rate, double f0, double f1) {
    auto d = design(design_name, rate, f0, f1);
    if (!d || coefs.size() != static_cast<std::size_t>(2 * d->sections)) return std::nullopt;
    std::copy_n(d->coefs.begin(), coefs.size(), coefs.begin());
    return d->gain;
}

}  // namespace filters
