#include "engine/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "settings/settings_state.h"

namespace {

// One plan per length with its own aligned buffers, kept between ticks. Only
// the spectrum window's thread transforms, so the cache needs no lock. The
// estimating planner costs milliseconds where measuring costs seconds, and
// plans the same way on every run.
struct Transform {
    fftwf_plan plan = nullptr;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
};

Transform* transform_for(int n) {
    // Never destroyed: the buffers stay reachable to the end.
    static auto& cache = *new std::map<int, Transform>;
    auto it = cache.find(n);
    if (it != cache.end()) return &it->second;
    Transform t;
    t.in = fftwf_alloc_real(static_cast<std::size_t>(n));
    t.out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    if (t.in && t.out) t.plan = fftwf_plan_dft_r2c_1d(n, t.in, t.out, FFTW_ESTIMATE);
    if (!t.plan) {
        fftwf_free(t.in);
        fftwf_free(t.out);
        return nullptr;
    }
    return &cache.emplace(n, t).first->second;
}

}  // namespace

void prepare_spectrum_transform(int n) {
    if (n >= 2 && (n & (n - 1)) == 0) transform_for(n);
}

SpectrumFft::SpectrumFft() = default;

SpectrumFft::~SpectrumFft() = default;

void SpectrumFft::Transform(const float* samples, int count, int n, int /*sign*/) {
    if (n < 2 || (n & (n - 1)) != 0) return;
    auto* t = transform_for(n);
    if (!t) return;
    const int taken = std::clamp(count, 0, n);
    std::copy(samples, samples + taken, t->in);
    std::fill(t->in + taken, t->in + n, 0.0f);
    fftwf_execute(t->plan);
    const fftwf_complex* out = t->out;
    const float rate = static_cast<float>(engine_state.capture_view.sample_rate);
    for (int j = 0; j < 1000; ++j) {
        long long b = static_cast<long long>(engine_state.fft_display_freqs[j] *
                                             static_cast<float>(n) / rate);
        b = std::clamp<long long>(b < 0 ? 0 : b % n, 0, n - 1);
        if (b > n / 2) b = n - b;  // a real block's spectrum mirrors about n / 2
        const double re = out[b][0], im = out[b][1];
        const float m = static_cast<float>(std::sqrt(re * re + im * im));
        engine_state.fft_display_codes[j] =
            static_cast<std::int16_t>(amplitude_to_display_code(m, count));
    }
}

int amplitude_to_display_code(float magnitude, int count) {
    const double k = g_settings.model_flag == 1 ? 1.4125 : 2.0;
    const float c =
        count > 0 ? static_cast<float>(1.5 * k * 4 * magnitude *
                                       engine_state.capture_view.level_factor / (8388607.0 * count))
                  : 0.0f;
    const double a = c > 0 ? 20 * std::log10(1 / static_cast<double>(c)) : 120;
    const float code = static_cast<float>(4095 - 4096 * a / 120);
    return static_cast<int>(std::clamp(std::trunc(code), 0.0f, 4095.0f));
}
