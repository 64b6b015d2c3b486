/*
 * Turns captured samples of input 1 into a windowed spectrum for display. The tone's frequency
 * selects block length, capture time and update period, and the sample rate selects the transform
 * length. The window tables are kept in modes_state by block length, so preparing with the same
 * length spares the first update from building them. Each update reads the capture ring, applies
 * both windows, transforms the block and may then ask for a new capture.
 */
#include "modes/spectrum.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/spectrum.h"
#include "modes/modes_state.h"
#include "typedb/typedb_state.h"

namespace {

// The window constants as the display's levels were set with.
constexpr double kTwoPi = 6.283184;
// Upper bound of a block, equal to the largest transform length used here.
constexpr int kWorkLength = 131072;

// The tables of a block length: each factor as the sample is multiplied by
// it, so a block comes out as if every factor were computed afresh.
const ModesState::SpectrumWindows& windows_for(int N) {
    auto& cache = modes_state.spectrum_windows;
    for (const auto& w : cache)
        if (w.length == N) return w;
    ModesState::SpectrumWindows w;
    w.length = N;
    w.hann.resize(static_cast<std::size_t>(N));
    w.blackman_harris.resize(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        // Divides by N - 1, so both ends reach 0 and N must be at least 2; the callers clamp it to
        // that. The second window divides by N instead.
        w.hann[i] = static_cast<float>(0.5 * (1 - std::cos(kTwoPi * i / (N - 1))));
        w.blackman_harris[i] = static_cast<float>(0.35875 - 0.48829 * std::cos(kTwoPi * i / N) +
                                                  0.14128 * std::cos(2 * kTwoPi * i / N) -
                                                  0.01168 * std::cos(3 * kTwoPi * i / N));
    }
    cache.push_back(std::move(w));
    return cache.back();
}

}  // namespace

FftBlock fft_block_for(int f) {
    if (f >= 12800) return {1024, 0.5f};
    if (f >= 6400) return {2048, 0.5f};
    if (f >= 3200) return {4096, 0.5f};
    if (f >= 1600) return {8192, 0.5f};
    if (f >= 800) return {16384, 0.5f};
    if (f >= 400) return {32768, 0.5f};
    if (f >= 160) return {65536, 1.0f};
    if (f >= 40) return {65536, 1.8f};
    if (f >= 30) return {32768, 2.8f};
    if (f >= 20) return {65536, 2.8f};
    return {65536, 3.8f};
}

// Each period is 100 to 200 ms longer than the capture time fft_block_for gives for the same
// frequency, such as 1100 ms for 1.0 s.
int fft_period_ms(int f) {
    if (f >= 400) return 600;
    if (f >= 160) return 1100;
    if (f >= 40) return 2000;
    if (f >= 20) return 3000;
    return 4000;
}

int fft_transform_length(int rate) {
    if (rate == 192000) return 131072;
    if (rate == 48000 || rate == 44100) return 32768;
    return 65536;
}

int fft_generator_frequency() {
    // Only this one value is needed, with no order towards other data, so a relaxed load is
    // enough.
    return std::atomic_ref<int>(engine_state.slot_start_freq[0]).load(std::memory_order_relaxed);
}

int choose_fft_size() {
    const FftBlock b = fft_block_for(fft_generator_frequency());
    engine_state.sweep_seconds = b.seconds;
    // At 1000 Hz and 48000 samples per second this is 24000 samples, enough for the block of
    // 16384.
    engine_state.sweep_samples =
        static_cast<int>(static_cast<float>(engine_state.sample_rate) * b.seconds);
    return b.length;
}

void build_fft_frequency_axis(const LoadedType& loaded) {
    const double start = loaded.setup.START_FREQ[0];
    const double end = loaded.setup.END_FREQ[0];
    // The ratio between neighbours, with 999 steps between 1000 points: 20 to 20000 Hz gives about
    // 1.00694. If either end is not positive, every point equals the start.
    const double r =
        start > 0 && end > 0 ? std::pow(10.0, (std::log10(end) - std::log10(start)) / 999) : 1;
    double f = start;
    engine_state.fft_display_freqs[0] = static_cast<float>(f);
    for (int j = 1; j < 1000; ++j) {
        f *= r;
        engine_state.fft_display_freqs[j] = static_cast<float>(f);
    }
}

void prepare_fft(int length) {
    // The clamp must match the one in fft_compute_codes, or the update would look for a table of
    // another length.
    windows_for(std::clamp(length, 2, kWorkLength));
    prepare_spectrum_transform(fft_transform_length(engine_state.sample_rate));
}

void fft_compute_codes(int length) {
    const int N = std::clamp(length, 2, kWorkLength);
    const ModesState::SpectrumWindows& w = windows_for(N);
    float* x = modes_state.spectrum_samples;
    const std::int32_t* ring = engine_state.capture_buffers[0];
    const int written = engine_state.ring[0].position.load(std::memory_order_acquire);
    // A missing ring counts as no samples. With N = 65536 and a position of 48000, the last 17536
    // places are filled with zeros.
    const int captured = ring ? std::clamp(written, 0, N) : 0;
    for (int i = 0; i < captured; ++i)
        x[i] = static_cast<float>(ring[i]) * w.hann[i] * w.blackman_harris[i];
    std::fill(x + captured, x + N, 0.0f);
    const int n = fft_transform_length(engine_state.sample_rate);
    engine_state.capture_view.sample_rate = engine_state.sample_rate;
    SpectrumFft fft;
    // A block longer than the transform is cut to it: the level is that of
    // the samples transformed.
    fft.Transform(x, std::min(N, n), n, 1);
}

void fft_restart_capture() {
    if (engine_state.stream_idle.load(std::memory_order_acquire) == 0) request_capture_restart();
}
