#pragma once
// Butterworth low-, high- and band-pass designs by bilinear transform with
// pre-warped corners, as cascades of second-order sections.
//
// Section i (0-based) has the denominator 1 + a1 z^-1 + a2 z^-2, stored as
// coefs[2i] = a2 (multiplies the section's value of two samples back) and
// coefs[2i+1] = a1 (one sample back); the cascade subtracts them:
//     w = v - coefs[2i] * w2 - coefs[2i+1] * w1
// The numerators are fixed and not stored: 1, 2, 1 for low-pass sections and
// 1, -2, 1 for high-pass sections; a band-pass of order n has n sections whose
// numerators multiply to (1 + z^-1)^n (1 - z^-1)^n. The gain is applied once,
// at the input of the first section, and makes the passband unity (at DC,
// at half the rate, at the band centre).
//
// Sections run from the pole pair nearest the unit circle outwards. A
// band-pass gives two sections per prototype pair, its pole below the band
// centre first, then the one above; so the first two sections of "BpBu4" hold
// the band's two outermost, least damped pole pairs.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace filters {

// Corners are limited into [kMinCorner, kMaxCorner] x rate: a corner at or
// above half the rate cannot be designed, and one at or near 0 Hz would put
// poles on the unit circle.
inline constexpr double kMaxCorner = 0.499;
inline constexpr double kMinCorner = 1e-7;
inline constexpr int kMaxSections = 6;

enum class Band { lowpass, highpass, bandpass };

struct Design {
    Band band = Band::lowpass;
    int sections = 0;
    double gain = 0;
    std::array<double, 2 * kMaxSections> coefs{};  // unused tail is zero
};

// Designs "LpBu4", "LpBu6", "LpBu8", "LpBu12", "HpBu2", "HpBu8", "HpBu12" or
// "BpBu4" at `rate` Hz with the corner f0, or for "BpBu4" the band f0..f1
// (f1 is ignored otherwise). Empty for an unknown name, a rate that is not
// positive, a corner that is not finite, or a band whose edges, once limited,
// do not rise from f0 to f1.
std::optional<Design> design(std::string_view design_name, double rate, double f0, double f1 = 0);

// The designer as the filter records use it: writes the design's feedback
// coefficients into `coefs`, whose size must be exactly twice the section
// count, and returns the gain. Empty, with `coefs` untouched, when design()
// fails or the size does not match.
std::optional<double> fid_design_coef(std::span<double> coefs, std::string_view design_name,
                                      double rate, double f0, double f1 = 0);

}  // namespace filters
