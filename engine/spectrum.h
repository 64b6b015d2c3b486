#pragma once
// The spectrum window's transform: one block of captured samples, zero
// padded to a power of two, into 1000 display codes on a 120 dB scale.

#include <cstdint>

class SpectrumFft {
  public:
    SpectrumFft();
    ~SpectrumFft();
    SpectrumFft(const SpectrumFft&) = delete;
    SpectrumFft& operator=(const SpectrumFft&) = delete;

    // n a power of two; only the first min(count, n) samples enter. The sign
    // of the exponent does not change a real block's magnitudes.
    void Transform(const float* samples, int count, int n, int sign);
};

// Plans the transform of length n (a power of two) ahead of the first block.
void prepare_spectrum_transform(int n);

int amplitude_to_display_code(float magnitude, int count);
