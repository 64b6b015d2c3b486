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

  private:
    float* buffer_ = nullptr;  // the transform's output, n / 2 + 1 complex values
};

int amplitude_to_display_code(float magnitude, int count);
