#pragma once
// The level analysis of one stepped sweep: per test point a window of each
// measuring ring, filtered as the type asks, its RMS turned into a 12-bit
// level code in input_data.

#include <cstdint>

#include "typedb/type_setup.h"

struct LoadedType;

// Level codes of an RMS value; each returns the code clamped to 0..4095 and,
// where asked, the unclamped code through `exact`.
int level_to_display_b(const LoadedType& loaded, double x, int s, int index,
                       double* exact = nullptr);
int level_to_display_a(const LoadedType& loaded, double x, int s, double* exact, int t);
int level_to_display_c(double x, int index, double* exact = nullptr);
// Level ratio of an RMS value on channel `index`.
double level_ratio(double x, int index);

double compute_rms_of_range(int start, int end, const std::int32_t* samples);
double compute_mean_abs_level(int start, int count, const std::int32_t* samples);
// The Re pulse train's mean level: two whole periods after the train's first
// one. `w` holds `available` samples of the capture from where the loop
// latency puts the train's first sample. A mean of whole periods does not
// depend on where the edges fall, and the first period, which meets the unit
// at rest, is left out. 0 when the window is not all there.
double pulse_train_mean_level(const std::int32_t* w, int available, int period);

struct PointWindow {
    int start = 0, length = 0, trim = 0, half = 0, full = 0;
};
// The window of point k on ring r; `base` is set at point 0 and read later.
PointWindow get_point_window_next(const LoadedType& loaded, int r, int s, int k, int& base, int t);

// The channel chains of channel c (1 B, 2 C, 3 D) at point k, W into F.
void channel_chain_point(const LoadedType& loaded, int k, int c, int s, const std::int32_t* w,
                         int n, std::int32_t* f, int t);
// B and D: the MOD-HP choice first; false when the point lies above the
// channel's MOD-HP band (nothing filtered, the code is 0).
bool channel_filter_point(const LoadedType& loaded, int k, int c, int s, const std::int32_t* w,
                          int n, std::int32_t* f, int t);
// The MOD-HP set (125 .. 500) for frequency f and band b; 0 for the
// channel's normal chain, -1 above the band.
int mod_hp_set(double f, double b);

// Waits, polling every `poll_ms`, until ring r holds `target` samples.
// False when the measurement gave up on the analysis meanwhile.
bool wait_for_ring(int r, long long target, int poll_ms = 1);
// Copies n samples of ring r from `start` (positions wrap round the ring;
// samples not yet written read as 0).
void copy_from_ring(int r, long long start, int n, std::int32_t* out);

// Runs in the worker: every point of every enabled channel and test.
void analyse_response(LoadedType& loaded, int n, int s, int t);

// Asks a waiting worker to give up (the measurement's wait ran out, or
// the run never started). The ask holds until the next clear_abandon,
// which the measuring thread gives before it starts a worker and after it
// has joined one: an ask that comes before the worker runs is not lost.
void abandon_analysis();
void clear_abandon();
