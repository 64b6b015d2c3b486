/*
 * Checks the display codes that SpectrumFft writes into engine_state against known levels and
 * against a plain reference transform kept here. Both transforms pick their bins through the same
 * fft_display_freqs table, so the fixture fills it before either one runs. The first test pins the
 * ends and the middle of the code scale; the second compares all 1000 codes on a zero-padded
 * block.
 */
#include "engine/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tests/analysis_fixture.h"

namespace {

class SpectrumTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine_state.capture_view.sample_rate = 48000;
        // Log spacing with both ends included: j = 0 gives 20 Hz, j = 333 gives 200 Hz and j = 999
        // gives 20 kHz.
        for (int j = 0; j < 1000; ++j)
            engine_state.fft_display_freqs[j] =
                static_cast<float>(20 * std::pow(10, j * std::log10(20000.0 / 20) / 999));
    }
};

// The transform as designed: radix-2 in single precision with the
// trigonometric recurrence, for comparing codes.
std::vector<int> radix2_codes(const std::vector<float>& samples, int count, int n, int sign) {
    std::vector<float> d(2 * n + 1);  // 1-based as the recurrence reads it
    // Real parts sit at odd indices; imaginary parts and the padding past count stay zero.
    for (int i = 0; i < n; ++i) d[2 * i + 1] = i < count ? samples[i] : 0.0f;
    const int nn = 2 * n;
    for (int i = 1, j = 1; i < nn; i += 2) {
        if (j > i) std::swap(d[j], d[i]), std::swap(d[j + 1], d[i + 1]);
        // Adds one to j from the top bit down, which gives bit-reversed order: for n = 8, j runs
        // 1, 9, 5, 13, 3.
        int m = n;
        while (m >= 2 && j > m) j -= m, m >>= 1;
        j += m;
    }
    const double pi = 4 * std::atan(1.0);
    for (int mmax = 2; nn > mmax;) {
        const int step = mmax << 1;
        const double theta = sign * (2 * pi / mmax);
        double wtemp = std::sin(0.5 * theta);
        // wpr equals cos(theta) - 1, written through the half angle so small angles lose no
        // digits.
        const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= nn; i += step) {
                const int j = i + mmax;
                const float tr = static_cast<float>(wr * d[j] - wi * d[j + 1]);
                const float ti = static_cast<float>(wr * d[j + 1] + wi * d[j]);
                d[j] = d[i] - tr, d[j + 1] = d[i + 1] - ti;
                d[i] += tr, d[i + 1] += ti;
            }
            // wtemp keeps the old wr, which the wi update on the next line still needs.
            wr = (wtemp = wr) * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = step;
    }
    std::vector<int> codes;
    for (int j = 0; j < 1000; ++j) {
        // Truncates to the bin below: 20 Hz is 13.65 at n = 32768, so bin 13.
        const int b =
            static_cast<int>(engine_state.fft_display_freqs[j] * static_cast<float>(n) / 48000.0f);
        const double re = d[2 * b + 1], im = d[2 * b + 2];
        // The level is scaled by count, the samples supplied, not by the padded length n.
        codes.push_back(
            amplitude_to_display_code(static_cast<float>(std::sqrt(re * re + im * im)), count));
    }
    return codes;
}

TEST_F(SpectrumTest, FullScaleSineAndSilence) {
    const int n = 32768;
    std::vector<float> x(n + 100, 1e9f);  // beyond n: never read
    const int bin = 1024;                 // 1500 Hz, whole periods
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(8388607 * std::sin(2 * std::numbers::pi * bin * i / n));
    for (int j = 0; j < 1000; ++j) engine_state.fft_display_freqs[j] = 1500;
    SpectrumFft fft;
    fft.Transform(x.data(), n + 100, n, 1);
    // The unwindowed sine peaks at n/2 times its amplitude, above the reference level used below,
    // so this also covers the clamp at 4095.
    EXPECT_EQ(engine_state.fft_display_codes[0], 4095);
    std::vector<float> quiet(n, 0.0f);
    fft.Transform(quiet.data(), n, n, 1);
    EXPECT_EQ(engine_state.fft_display_codes[0], 0);
    EXPECT_EQ(amplitude_to_display_code(8388607.0f * n * 0.001f / (12 * 0.965f), n),
              2047);  // -60 dB
}

// The well-kept transform gives the designed codes on a windowed block of
// tones in noise, shorter than the transform: rounding moves a few codes
// across a truncation step, never further.
TEST_F(SpectrumTest, CodesMatchTheDesignedTransform) {
    const int n = 32768, count = 30000;
    std::vector<float> x(count);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0, 2000);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 48000;
        // The window weighs the tones only; the noise is added after it.
        const double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * i / (count - 1)));
        x[i] = static_cast<float>(w * (3e6 * std::sin(2 * std::numbers::pi * 997 * t) +
                                       2e4 * std::sin(2 * std::numbers::pi * 3100 * t)) +
                                  noise(rng));
    }
    const auto expected = radix2_codes(x, count, n, 1);
    SpectrumFft fft;
    fft.Transform(x.data(), count, n, 1);
    int differ = 0;
    for (int j = 0; j < 1000; ++j) {
        EXPECT_NEAR(engine_state.fft_display_codes[j], expected[j], 1) << j;
        differ += engine_state.fft_display_codes[j] != expected[j];
    }
    EXPECT_LE(differ, 30);
}

}  // namespace
