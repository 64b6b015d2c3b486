#pragma once
// The extra tests of each test point (THD, Hi-2, R-23), the clearing of
// points whose harmonics lie above the usable band, the pulse-train level,
// the pulse response before the sweep, the sync-tone detection and the
// feedback-monitor copy.

#include <atomic>
#include <cstdint>

#include "engine/response.h"

void thd_filter_point(const LoadedType& loaded, int k, int s, const std::int32_t* w, int n,
                      std::int32_t* f, int t);
void apply_band_filters(int k, int s, const std::int32_t* w, int n, std::int32_t* f);
void harmonic_bands_point(const LoadedType& loaded, int k, int r, int s, const std::int32_t* w,
                          int n, std::int32_t* f, std::int32_t* f2, int t);
int relative_level_code(const LoadedType& loaded, double x, int s, int index, double y);

// THD, Hi-2 and R-23 of point k where their input is ring r; W holds the
// window, the results go to input_data.
void distortion_tests_point(LoadedType& loaded, int k, int r, int s, const PointWindow& win,
                            std::int32_t* w, std::int32_t* f, std::int32_t* f2, int t);

// buffer 0: input_data with demo_data; 1: the smoothed copy input_data_2.
void clear_points_above_limit(const LoadedType& loaded, int s, int buffer, int t);
void clear_harmonic_points_above_limit(const LoadedType& loaded, int s, int buffer, int t);

// Pulse-train level of channel C into engine_state.pulse_level (waits for the train).
bool measure_pulse_train_level(const LoadedType& loaded, int s, int t, std::int32_t* w);
// The pulse burst before the sweep: waits for it, runs the sync detection
// when the type has the lead tone, and reads puls_data.
bool pulse_response_before_sweep(LoadedType& loaded, int s, int t);
void read_pulse_response(LoadedType& loaded, double spacing, int r, int s, int t);
void sync_delay_detect(const LoadedType& loaded, int s);
int sweep_start_offset(const LoadedType& loaded, int s, int t);
void reverse_phase_curve(LoadedType& loaded, int s);

// Pulse window length in samples by PULS_FREQ.
double pulse_window_samples(int puls_freq);

// The feedback monitor's copy of the measured signal, played back on outputs
// 3 and 4 by the generators; the measurement points this at the engine's
// monitor ring and counters.
struct MonitorCopyLink {
    bool monitor_on = false;
    int channel = 0;  // 0 A, 1 B, 3 D
    std::int32_t* ring = nullptr;
    int ring_length = 0;
    std::atomic<int>* copy_count = nullptr;
    std::atomic<int>* play_hold = nullptr;
    int* copy_offset = nullptr;
    int* play_start = nullptr;
    int* play_position[2] = {};
};

void reset_monitor_copy();
// Whether copy_raw_to_monitor copies ring r (the monitored channel's ring
// while the monitor is on).
bool raw_monitor_copies(int r);
// The raw window of ring r (only the monitored channel's ring copies).
void copy_raw_to_monitor(const LoadedType& loaded, int r, int k, int s, const PointWindow& win,
                         long long wait_target, int t);
void copy_filtered_to_monitor(const LoadedType& loaded, int c, int k, int s, int r,
                              const PointWindow& win, long long wait_target, const std::int32_t* f,
                              int t);
