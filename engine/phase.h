#pragma once
// Phase of channel A against the stimulus reference, per test point, from the
// peak times of the half-waves of both signals.

#include <cstdint>

struct LoadedType;

struct PhaseContext {
    int ring = 0;
    short system = 0;
    int bank = 0;
    short count = 0;
    double period = 0;
    double offset = 0;
    long long ring_position = 0;
    long long reference_position = 0;
    int block_length = 0;
    int bank_lengths[2] = {};
    int surplus_measured[2] = {}, surplus_reference[2] = {};
    float carried_measured[2] = {}, carried_reference[2] = {};
    bool ready = false;  // buffers allocated by begin_phase_analysis
};

struct HalfWaveTracker {
    std::int32_t* buffers[2] = {};
    int entry_counts[2][2] = {};  // [polarity][bank]
    int peak_values[2][2][100] = {};
    float peak_times[2][2][100] = {};
    int block_length = 0, previous_block_length = 0;
    int last_crossing_index = 0, last_crossing_value = 0;
    float last_extreme = 0;
    float crossing_carry = 0;
};

// False when the buffers could not be allocated.
bool begin_phase_analysis(const LoadedType& loaded, int count, int s);
void analyse_phase_point(LoadedType& loaded, int k, int t);
void finish_phase_analysis(LoadedType& loaded, int s, int count, int t);
void analyse_phase_if_enabled(LoadedType& loaded, int count, int s, int t);

// Start offset of point 0 in the capture ring.
long long phase_start_offset(const LoadedType& loaded, int s, int t);
// Ring position up to which point k's block reaches.
long long phase_block_end(const LoadedType& loaded, int k, int s, int t);

// Steps of the analysis, open for tests.
void track_half_waves(HalfWaveTracker& tr, int k, int b, double period, double prev_period);
double phase_of_polarity(int polarity, int bank);
int phase_code(const LoadedType& loaded, double p, double q, int j, int s, int t);
