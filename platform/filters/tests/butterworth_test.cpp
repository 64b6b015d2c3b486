/*
 * Checks the filter designs from their stored coefficients: response() rebuilds the complex
 * frequency response and max_pole_radius() finds the poles, so nothing relies on the designer's
 * own stability check. Gains, magnitudes and phases are compared with the rows of a reference
 * file. Other tests cover section counts, the copy into a caller's record, refused input, and
 * corners limited at both ends of the range. The last one ties the section order of the band-pass
 * to the phase pre-filter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <limits>
#include <numbers>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/filters/butterworth.h"
#include "platform/sys/testing/build_paths.h"

namespace {

using filters::Band;
using filters::Design;
using cplx = std::complex<double>;

// The names design() knows, for the tests that sweep over all of them; a design missing here
// escapes the stability and limit checks.
const char* const kDesignNames[] = {"LpBu4", "LpBu6", "LpBu8",  "LpBu12",
                                    "HpBu2", "HpBu8", "HpBu12", "BpBu4"};
const double kRates[] = {44100, 48000, 96000, 192000};

// Response of the first `sections` sections with their fixed numerators;
// `lp_numerators` runs every section as a low-pass, as the phase pre-filter does.
cplx response(const Design& d, double f, double rate, int sections, bool lp_numerators) {
    // This is z^-1 on the unit circle at frequency f, so a section's denominator is 1 + a1 zi + a2
    // zi^2.
    cplx zi = std::polar(1.0, -2 * std::numbers::pi * f / rate);
    cplx h = d.gain;
    for (int i = 0; i < sections; ++i)
        h /= 1.0 + d.coefs[2 * i + 1] * zi + d.coefs[2 * i] * zi * zi;
    // Counts the sections with low-pass and high-pass numerators, each giving a squared factor.
    // The whole "BpBu4" has 2 and 2, hence (1 + zi)^4 (1 - zi)^4. The even split holds only for
    // the full cascade; its first two sections alone are asked for with lp_numerators.
    int lp = sections, hp = sections;
    if (lp_numerators || d.band == Band::lowpass)
        hp = 0;
    else if (d.band == Band::highpass)
        lp = 0;
    else
        lp = hp = sections / 2;
    return h * std::pow(1.0 + zi, 2 * lp) * std::pow(1.0 - zi, 2 * hp);
}

// Largest pole radius of the cascade.
double max_pole_radius(const Design& d) {
    double r = 0;
    for (int i = 0; i < d.sections; ++i) {
        double a2 = d.coefs[2 * i], a1 = d.coefs[2 * i + 1];
        // The poles solve z^2 + a1 z + a2 = 0. The root is taken as complex because a conjugate
        // pair makes the term negative: a1 = 0, a2 = 0.25 gives poles at +-0.5i and radius 0.5.
        // Both roots are measured, as a real pair can differ in size.
        cplx root = std::sqrt(cplx(a1 * a1 - 4 * a2));
        r = std::max({r, std::abs((-a1 + root) / 2.0), std::abs((-a1 - root) / 2.0)});
    }
    return r;
}

// One line of the reference file. For a "gain" row `values` starts with the gain; for the others
// it holds the frequency in Hz, the magnitude and the phase in radians.
struct RefRow {
    std::string what, design_name;
    double rate, f0, f1;
    std::vector<double> values;
};

std::vector<RefRow> reference_rows() {
    std::ifstream in(std::string(Z950_TEST_DATA) + "/reference.csv");
    std::vector<RefRow> rows;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with # carry no data.
        if (line.empty() || line[0] == '#') continue;
        std::stringstream ss(line);
        RefRow r;
        std::string field;
        std::getline(ss, r.what, ',');
        std::getline(ss, r.design_name, ',');
        std::vector<double> nums;
        while (std::getline(ss, field, ',')) nums.push_back(std::stod(field));
        // at() throws on a row with too few numbers, and these three calls also make sure that
        // begin() + 3 below stays within the vector.
        r.rate = nums.at(0);
        r.f0 = nums.at(1);
        r.f1 = nums.at(2);
        r.values.assign(nums.begin() + 3, nums.end());
        rows.push_back(r);
    }
    return rows;
}

TEST(Butterworth, MatchesReferenceGainMagnitudeAndPhase) {
    auto rows = reference_rows();
    // A file that cannot be opened yields no rows, and the loop would then pass without checking
    // anything.
    ASSERT_GT(rows.size(), 200u);
    int gains = 0, responses = 0, phase_bands = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what + " " + r.design_name + " rate " + std::to_string(r.rate) +
                     " corners " + std::to_string(r.f0) + " " + std::to_string(r.f1));
        auto d = filters::design(r.design_name, r.rate, r.f0, r.f1);
        ASSERT_TRUE(d);
        if (r.what == "gain") {
            // Compared as a ratio, since gains of low corners are tiny and an absolute tolerance
            // would accept any value there.
            EXPECT_NEAR(d->gain / r.values[0], 1.0, 1e-9);
            ++gains;
            continue;
        }
        double f = r.values[0], mag = r.values[1], phase = r.values[2];
        SCOPED_TRACE("at " + std::to_string(f) + " Hz");
        cplx h = r.what == "phase_band" ? response(*d, f, r.rate, 2, true)
                                        : response(*d, f, r.rate, d->sections, false);
        // Feedback coefficients rounded to doubles cost up to ~1e-7 far below the corner
        // of a design near DC; a wrong pole or corner costs orders of magnitude more.
        EXPECT_NEAR(std::abs(h) / mag, 1.0, 1e-6);
        // Angles wrap at pi: 3.1415 against -3.1415 differs by 6.283, which remainder() folds to
        // about -0.0002.
        EXPECT_NEAR(std::remainder(std::arg(h) - phase, 2 * std::numbers::pi), 0.0, 1e-6);
        ++(r.what == "phase_band" ? phase_bands : responses);
    }
    // Counting the rows by kind catches a kind that has dropped out of the file or is spelled
    // differently.
    EXPECT_EQ(gains, 25);
    EXPECT_GT(responses, 150);
    EXPECT_GT(phase_bands, 20);
}

TEST(Butterworth, RecordSizesAndWritingThemOut) {
    struct Case {
        const char* design_name;
        Band band;
        int sections;
    };
    // Low- and high-pass designs have half as many sections as their order, the band-pass as many
    // as its order.
    const Case cases[] = {
        {"LpBu4", Band::lowpass, 2},   {"LpBu6", Band::lowpass, 3},  {"LpBu8", Band::lowpass, 4},
        {"LpBu12", Band::lowpass, 6},  {"HpBu2", Band::highpass, 1}, {"HpBu8", Band::highpass, 4},
        {"HpBu12", Band::highpass, 6}, {"BpBu4", Band::bandpass, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design_name);
        auto d = filters::design(c.design_name, 48000, 1000, 2000);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->band, c.band);
        EXPECT_EQ(d->sections, c.sections);
        for (int i = 2 * c.sections; i < 2 * filters::kMaxSections; ++i) EXPECT_EQ(d->coefs[i], 0);

        // A record: gain in front, then exactly the design's coefficients.
        double rec[14];
        // A stable section has |a2| < 1 and |a1| < 2, so -7 cannot be a coefficient and marks the
        // slots left untouched.
        std::fill(std::begin(rec), std::end(rec), -7.0);
        auto gain = filters::fid_design_coef(std::span(rec + 1, 2 * c.sections), c.design_name,
                                             48000, 1000, 2000);
        ASSERT_TRUE(gain);
        EXPECT_EQ(*gain, d->gain);
        EXPECT_TRUE(std::equal(rec + 1, rec + 1 + 2 * c.sections, d->coefs.begin()));
        EXPECT_EQ(rec[0], -7.0);
        EXPECT_EQ(rec[1 + 2 * c.sections], -7.0);

        // A wrong count writes nothing.
        for (int n : {2 * c.sections - 1, 2 * c.sections + 2}) {
            std::fill(std::begin(rec), std::end(rec), -7.0);
            EXPECT_FALSE(
                filters::fid_design_coef(std::span(rec, n), c.design_name, 48000, 1000, 2000));
            EXPECT_TRUE(
                std::all_of(std::begin(rec), std::end(rec), [](double v) { return v == -7.0; }));
        }
    }
}

TEST(Butterworth, RejectsWhatItCannotDesign) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Names must match whole and in case: stray blanks, a further letter, or an order or type
    // outside the list are refused.
    for (const char* design_name : {"", "LpBu", "LpBu5", "LpBu10", "lpbu4", "LpBu4 ", " HpBu8",
                                    "BpBu8", "BsBu4", "LpCh4", "HpBu12x"}) {
        SCOPED_TRACE(design_name);
        EXPECT_FALSE(filters::design(design_name, 48000, 1000));
    }
    struct Case {
        const char* design_name;
        double rate, f0, f1;
    };
    // Each row breaks one condition. In the band 1000 to 0 the upper edge is first limited to
    // 0.0048 Hz, still below the lower one; equal edges leave no width.
    const Case cases[] = {
        {"LpBu4", 0, 1000, 0},
        {"LpBu4", -48000, 1000, 0},
        {"LpBu4", nan, 1000, 0},
        {"LpBu4", inf, 1000, 0},
        {"HpBu8", 48000, nan, 0},
        {"HpBu8", 48000, inf, 0},
        {"BpBu4", 48000, 1000, nan},
        {"BpBu4", 48000, 2000, 1000},
        {"BpBu4", 48000, 1000, 1000},
        {"BpBu4", 48000, 1000, 0},
        // Both edges at or above half the rate meet at the limit: no band is left.
        {"BpBu4", 44100, 30000, 41000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.design_name) + " " + std::to_string(c.rate) + " " +
                     std::to_string(c.f0) + " " + std::to_string(c.f1));
        EXPECT_FALSE(filters::design(c.design_name, c.rate, c.f0, c.f1));
    }
    // The second corner only counts for the band-pass.
    EXPECT_TRUE(filters::design("LpBu8", 48000, 1000, nan));
}

// Corners a type can produce: far below the rate, just below half the rate,
// at it and beyond, zero and negative. Every design must come out with all
// poles inside the unit circle.
TEST(Butterworth, StableFromNearDcToBeyondNyquist) {
    // Fractions of the rate, placed on both sides of the two limits: 0.4989 is just inside the
    // upper one, 0.4999 already beyond it.
    const double fractions[] = {-1.0,  0.0,    1e-9, filters::kMinCorner,
                                1e-6,  1e-5,   1e-4, 1e-3,
                                0.1,   0.3,    0.45, 0.4989,
                                0.499, 0.4999, 0.5,  0.6,
                                1.0,   1e6};
    for (const char* design_name : kDesignNames) {
        for (double rate : kRates) {
            for (double fr : fractions) {
                double f0 = fr * rate;
                if (std::string_view(design_name) == "BpBu4") {
                    // A band from the corner up, and one ending at it.
                    for (double lo : {f0, f0 / 2.33}) {
                        SCOPED_TRACE(std::string(design_name) + " rate " + std::to_string(rate) +
                                     " band " + std::to_string(lo) + " " +
                                     std::to_string(lo * 2.33));
                        // The upper edge is limited on its own: from 0.4989 x rate it drops to
                        // 0.499 x rate, and the thin band left must still be designed. With the
                        // lower edge at 0 both land on kMinCorner and no design comes out, so
                        // below that limit only the poles of a design that exists are checked.
                        auto d = filters::design(design_name, rate, lo, lo * 2.33);
                        // Edges that stay apart once limited make a band.
                        if (lo >= filters::kMinCorner * rate && lo < filters::kMaxCorner * rate) {
                            ASSERT_TRUE(d);
                        }
                        if (d) {
                            EXPECT_LT(max_pole_radius(*d), 1.0);
                        }
                    }
                    continue;
                }
                SCOPED_TRACE(std::string(design_name) + " rate " + std::to_string(rate) +
                             " corner " + std::to_string(f0));
                auto d = filters::design(design_name, rate, f0);
                // A low- or high-pass has one corner, which is limited into the range, so no
                // finite value may be refused.
                ASSERT_TRUE(d);
                EXPECT_LT(max_pole_radius(*d), 1.0);
                EXPECT_GT(d->gain, 0);
                EXPECT_TRUE(std::isfinite(d->gain));
            }
        }
    }
}

TEST(Butterworth, CornersOutsideTheDesignableRangeAreLimitedIntoIt) {
    for (const char* design_name : kDesignNames) {
        bool band = std::string_view(design_name) == "BpBu4";
        for (double rate : kRates) {
            SCOPED_TRACE(std::string(design_name) + " rate " + std::to_string(rate));
            const double top = filters::kMaxCorner * rate, bottom = filters::kMinCorner * rate;
            // For the band-pass one edge stays fixed, at a quarter of the rate or at 1000 Hz,
            // while the other is pushed out of range.
            auto at_top = band ? filters::design(design_name, rate, rate / 4, top)
                               : filters::design(design_name, rate, top);
            auto at_bottom = band ? filters::design(design_name, rate, bottom, 1000)
                                  : filters::design(design_name, rate, bottom);
            ASSERT_TRUE(at_top && at_bottom);
            // The warping tangent repeats with each multiple of the rate, so without the limit a
            // corner at the rate or three times it would act like one near 0 Hz.
            for (double f : {rate / 2, rate, 3 * rate}) {
                auto d = band ? filters::design(design_name, rate, rate / 4, f)
                              : filters::design(design_name, rate, f);
                ASSERT_TRUE(d);
                // Exact equality is right here: a limited corner becomes the same double as the
                // limit itself, and the same calculation follows.
                EXPECT_EQ(d->coefs, at_top->coefs);
                EXPECT_EQ(d->gain, at_top->gain);
            }
            for (double f : {0.0, -2.5}) {
                auto d = band ? filters::design(design_name, rate, f, 1000)
                              : filters::design(design_name, rate, f);
                ASSERT_TRUE(d);
                EXPECT_EQ(d->coefs, at_bottom->coefs);
                EXPECT_EQ(d->gain, at_bottom->gain);
            }
        }
    }
}

// The phase pre-filter runs the first two "BpBu4" sections as low-passes; the
// phase analysis takes off 165 degrees for it at the point frequency, which
// only holds when those sections carry the band's two outer pole pairs.
TEST(Butterworth, BandPassLeadsWithTheSectionsThePhasePreFilterUses) {
    for (double rate : kRates) {
        for (double f : {5.0, 20.0, 100.0, 1000.0, 5000.0}) {
            SCOPED_TRACE("rate " + std::to_string(rate) + " at " + std::to_string(f) + " Hz");
            // The band scales with f, so the angle is nearly the same at each frequency. Corner
            // warping shifts it a little near the top: at 5000 Hz and 44100 Hz the edge ratios
            // 0.75 and 1.75 become about 0.74 and 1.93, which the 3 degrees allow for.
            auto d = filters::design("BpBu4", rate, 0.75 * f, 1.75 * f);
            ASSERT_TRUE(d);
            // The gain is positive and so does not turn the angle; it comes from the two sections
            // alone.
            double deg = std::arg(response(*d, f, rate, 2, true)) * 180 / std::numbers::pi;
            EXPECT_NEAR(deg, -165.0, 3.0);
        }
    }
}

}  // namespace
