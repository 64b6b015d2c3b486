#pragma once
// Asymmetry of channel C's waveform per test point: the mean of its first
// positive and negative peak relative to the larger one, as a code around
// 2048 (not clamped).

#include <cstdint>

struct LoadedType;

// False when the buffers could not be allocated.
bool begin_bl_analysis(int length);
void analyse_bl_point(LoadedType& loaded, int s, int j, int t);
void finish_bl_analysis(LoadedType& loaded, int s, int t);
void analyse_third_input_points(LoadedType& loaded, int s, int t);

// Start offset in ring 2, the same for every point.
long long bl_start_offset(const LoadedType& loaded, int s, int t);
// Last ring position point j's window reads.
long long bl_window_end(const LoadedType& loaded, int s, int j, int t);

// Steps of the analysis, open for tests.
void smooth_moving_average(const std::int32_t* raw, int n, int period, std::int32_t* out);
struct HalfWavePeaks {
    int positive = -1, positive_index = 0;
    int negative = -1, negative_index = 0;
};
HalfWavePeaks find_half_wave_peaks(const std::int32_t* x, int n, int period);
int bl_value_code(int p, int q, int gain_setting);
