// The spectrum window's work: block lengths and update periods by the tone's
// frequency, and the display codes of tones written into capture ring 0 at
// each rate, against the level they should show.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/engine_state.h"
#include "modes/modes_state.h"
#include "modes/spectrum.h"
#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"

namespace {

// Each test works on the real engine state: the fixture lends its own vector as capture ring 0,
// and tune() sets the rate and tone that choose_fft_size() and fft_compute_codes() work from.
// Tests that look at display codes must build the frequency axis first, fill the ring, and then
// store the count of captured samples in the ring position.
class Spectrum : public TypeDbState {
  protected:
    // As long as the longest transform in the table below, 131072 samples at 192 kHz, so each
    // block length used here fits without wrapping.
    std::vector<std::int32_t> ring = std::vector<std::int32_t>(131072, 0);

    void SetUp() override {
        TypeDbState::SetUp();
        g_settings.model_flag = 0;
        // The engine state only borrows this pointer. TearDown() clears it because the vector dies
        // with the fixture while engine_state lives on.
        engine_state.capture_buffers[0] = ring.data();
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
    }
    void TearDown() override {
        engine_state.capture_buffers[0] = nullptr;
        TypeDbState::TearDown();
    }
    void tune(int rate, int frequency) {
        engine_state.sample_rate = rate;
        engine_state.slot_start_freq[0] = frequency;
    }
};

// Each row ties the values together: samples is rate times seconds, as in 96000 x 1.8 = 172800.
// The block length N depends on rate and tone and does not change in one direction: at 96 kHz it
// is 65536 at 29 Hz, 32768 at 35 Hz and 65536 again at 40 Hz.
TEST_F(Spectrum, BlockLengthCaptureTimeAndPeriodFollowTheTone) {
    const struct {
        int rate, f, N;
        float seconds;
        int samples, n, period;
    } cases[] = {
        {48000, 1000, 16384, 0.5f, 24000, 32768, 600},
        {96000, 100, 65536, 1.8f, 172800, 65536, 2000},
        {96000, 35, 32768, 2.8f, 268800, 65536, 3000},
        {96000, 29, 65536, 2.8f, 268800, 65536, 3000},
        {96000, 40, 65536, 1.8f, 172800, 65536, 2000},
        {192000, 400, 32768, 0.5f, 96000, 131072, 600},
        {192000, 399, 65536, 1.0f, 192000, 131072, 1100},
        {44100, 19, 65536, 3.8f, 167580, 32768, 4000},
        {48000, 12800, 1024, 0.5f, 24000, 32768, 600},
    };
    for (const auto& c : cases) {
        tune(c.rate, c.f);
        EXPECT_EQ(choose_fft_size(), c.N) << c.f;
        EXPECT_EQ(engine_state.sweep_seconds, c.seconds) << c.f;
        EXPECT_EQ(engine_state.sweep_samples, c.samples) << c.f;
        // The transform length follows the rate alone, so it can be shorter than the block: at
        // 44.1 kHz and 19 Hz, N is 65536 but n is 32768.
        EXPECT_EQ(fft_transform_length(c.rate), c.n) << c.f;
        EXPECT_EQ(fft_period_ms(c.f), c.period) << c.f;
    }
}

TEST_F(Spectrum, DisplayFrequenciesAreLogSpacedFromStartToEnd) {
    build_fft_frequency_axis(g_typedb.loaded);
    EXPECT_EQ(engine_state.fft_display_freqs[0], 20.0f);
    EXPECT_NEAR(engine_state.fft_display_freqs[999], 20000, 0.01);
    // The axis spans a ratio of 1000 over 999 steps, so point 333 lies a third of the way up in
    // log terms: 1000^(1/3) = 10 times the start, or 200 Hz.
    EXPECT_NEAR(engine_state.fft_display_freqs[333] / engine_state.fft_display_freqs[0],
                std::pow(1000.0, 333 / 999.0), 1e-4);
}

// The level in dB below full scale that a code shows.
double level_of(int code) {
    // 4096 codes cover 120 dB, about 0.029 dB each. Code 4095 reads 0 dB and code 0 reads just
    // under 120 dB below.
    return (4095 - code) * 120.0 / 4096;
}

// The sum of the combined window over the samples that enter the transform.
double window_sum(int N, int used) {
    // The window is laid out over the whole block N, but only the first used samples are summed.
    // When the transform is shorter than the block, the window is therefore cut off part way and
    // not rescaled.
    double s = 0;
    for (int i = 0; i < used; ++i) {
        const double hann = 0.5 * (1 - std::cos(6.283184 * i / (N - 1)));
        const double bh = 0.35875 - 0.48829 * std::cos(6.283184 * i / N) +
                          0.14128 * std::cos(12.566368 * i / N) -
                          0.01168 * std::cos(18.849552 * i / N);
        s += hann * bh;
    }
    return s;
}

TEST_F(Spectrum, TonesShowTheirLevelAtEveryRateBelowAndAbove400Hz) {
    build_fft_frequency_axis(g_typedb.loaded);
    constexpr double kAmplitude = 5000;
    for (int rate : {48000, 96000, 192000}) {
        for (int target : {100, 250, 1000, 5000}) {
            tune(rate, target);
            const int N = choose_fft_size();
            const int n = fft_transform_length(rate);
            // A display frequency near the target and a tone in the middle of its bin.
            int j = 0;
            while (engine_state.fft_display_freqs[j] < target) ++j;
            // The cast drops the fraction to give a whole bin. For 100 Hz at 48 kHz, display point
            // 233 is 100.17 Hz, which falls at bin 68.4; bin 68 gives a tone of 99.61 Hz, so no
            // level is lost between bins.
            const int bin = static_cast<int>(engine_state.fft_display_freqs[j] * n / rate);
            const double f = static_cast<double>(bin) * rate / n;
            for (int i = 0; i < N; ++i)
                ring[i] = static_cast<std::int32_t>(
                    std::lround(kAmplitude * std::sin(2 * std::numbers::pi * f * i / rate)));
            // The position counts captured samples, so storing N declares the whole block present.
            // It has to follow the fill and precede the computation.
            engine_state.ring[0].position.store(N);
            fft_compute_codes(N);

            const int used = std::min(N, n);
            // A real sine puts half its amplitude at the positive frequency, hence kAmplitude / 2;
            // dividing the window sum by used makes it a mean gain, and 8388607 is 24-bit full
            // scale. With the whole block used, the mean gain is about 0.301, so a is about
            // 0.00104 and the tone should read about 59.7 dB, near code 2059.
            const double a =
                6 * 2.0 * 0.965 * (kAmplitude / 2) * window_sum(N, used) / (8388607.0 * used);
            const double expected = 20 * std::log10(1 / a);
            // The tolerance of 0.2 dB is a little under seven display codes.
            EXPECT_NEAR(level_of(engine_state.fft_display_codes[j]), expected, 0.2)
                << rate << " Hz rate, " << f << " Hz tone";
        }
    }
}

TEST_F(Spectrum, SamplesNotYetCapturedCountAsSilence) {
    build_fft_frequency_axis(g_typedb.loaded);
    tune(96000, 1000);
    const int N = choose_fft_size();
    for (int i = 0; i < N; ++i)
        ring[i] =
            static_cast<std::int32_t>(40000 * std::sin(2 * std::numbers::pi * 1000 * i / 96000.0));
    // The tone fills the whole ring, yet only half is declared captured. If the computation read
    // past the position, it would pick up real signal here and differ from the zeroed run below.
    engine_state.ring[0].position.store(N / 2);
    fft_compute_codes(N);
    // Copied out because the second computation writes its codes to the same array.
    std::vector<std::int16_t> partial(engine_state.fft_display_codes,
                                      engine_state.fft_display_codes + 1000);
    for (int i = N / 2; i < N; ++i) ring[i] = 0;
    engine_state.ring[0].position.store(N);
    fft_compute_codes(N);
    EXPECT_EQ(partial, std::vector<std::int16_t>(engine_state.fft_display_codes,
                                                 engine_state.fft_display_codes + 1000));
}

TEST_F(Spectrum, FullScaleAndSilenceSitAtTheEndsOfTheScale) {
    build_fft_frequency_axis(g_typedb.loaded);
    tune(48000, 1000);
    const int N = choose_fft_size();
    int j = 0;
    while (engine_state.fft_display_freqs[j] < 1000) ++j;
    for (int i = 0; i < N; ++i)
        ring[i] = static_cast<std::int32_t>(8388607 *
                                            std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
    engine_state.ring[0].position.store(N);
    fft_compute_codes(N);
    // By the formula of the level test, a full-scale sine centred on its bin comes to about 1.75,
    // some 4.8 dB above the top of the scale, so the code has to be limited to 4095.
    EXPECT_EQ(engine_state.fft_display_codes[j], 4095);
    std::fill(ring.begin(), ring.end(), 0);
    // The position is still N, so the zeros count as captured samples. Silence has no finite level
    // in dB, and the code must end at 0.
    fft_compute_codes(N);
    EXPECT_EQ(engine_state.fft_display_codes[j], 0);
}

TEST_F(Spectrum, CaptureRestartIsLeftToTheCallbackWhileTheStreamRuns) {
    engine_state.stream_idle.store(1);
    fft_restart_capture();
    EXPECT_EQ(engine_state.capture_restart.load(), 0);
    engine_state.stream_idle.store(0);
    engine_state.ring[0].position.store(5000);
    // With the stream running, the call only raises the request flag. The position belongs to the
    // callback, which resets it and clears the flag at its next buffer.
    fft_restart_capture();
    // Nothing moves under the callback's feet; its next buffer restarts.
    EXPECT_EQ(engine_state.ring[0].position.load(), 5000);
    EXPECT_EQ(engine_state.capture_restart.load(), 1);
    on_asio_buffer_switch(nullptr, 0, true);
    EXPECT_EQ(engine_state.ring[0].position.load(), 0);
    EXPECT_EQ(engine_state.capture_restart.load(), 0);
}

}  // namespace
