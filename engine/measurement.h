#pragma once
// One measurement of a unit: the stepped run on the audio engine while the
// analysis worker turns each captured point into curve values, then the
// finishing of the curves in input_data.

#include <cstdint>

#include "engine/analysis_state.h"
#include "engine/run_record.h"  // engine_state.polarity_failed

struct LoadedType;

// The engine operations a measurement drives; the audio engine installs
// them (tests may install their own recording).
struct MeasurementEngine {
    // The sweep plan of system s again (START_FREQ, END_FREQ, POINT).
    void (*plan_sweep)(const LoadedType& loaded, int s) = nullptr;
    // Pulse window, then pulse train (played only on a rising sweep).
    void (*setup_pulses)(const LoadedType& loaded, int s, int t) = nullptr;
    void (*set_output_level_all)(int level) = nullptr;
    void (*reset_record_channels)() = nullptr;
    // Keeps the process delay for the run and points `view` at the running
    // engine: rate, latencies, geometry, rings, write positions.
    void (*fill_capture_view)(CaptureView& view, int pre_delay_samples) = nullptr;
    // Returns when the callback reports the run done; false when the
    // engine's wait ran out.
    bool (*start_stepped_run)(int s, int t) = nullptr;
    void (*wait_run_done)() = nullptr;
    void (*scale_input_gain)(LoadedType& loaded, int n, int s) = nullptr;
    int (*evaluate_pulse_polarity)(LoadedType& loaded, int s, int t) = nullptr;
    // The broken-link end (its box, driver closed, exit code 1).
    void (*link_broken)() = nullptr;
    // Takes what the driver changed since the last run (its latencies) while
    // the stream is stopped.
    void (*follow_driver_changes)() = nullptr;
};

// engine_state.measurement_failed when the driver lost a buffer meanwhile.
inline constexpr int kMeasurementDisturbed = 2;
// The operations of this program's audio engine (the default).
MeasurementEngine audio_engine_operations();

int run_measurement(LoadedType& loaded, int points, int s, int t);
int work_buffer_length(const LoadedType& loaded, int s);
// Process delay in samples from P_DELAY (0.1 ms).
int pre_delay_samples(const LoadedType& loaded, int s);

void start_analysis_thread(LoadedType& loaded, int points, int s, int t);
void run_analysis_worker(LoadedType& loaded);
// Waits for the worker, woken when it finishes, at most `limit_ms`; false
// when it ran out (the worker is then told to give up and joined).
bool wait_analysis_done(long long limit_ms);

// The finishing steps after the run, open for tests.
void read_pulse_after_sweep(LoadedType& loaded, int s, int t);
void reverse_descending_curves(LoadedType& loaded, int n, int s);
void copy_display_curves(LoadedType& loaded, int n);
void apply_spl_display_offsets(LoadedType& loaded, int s);
