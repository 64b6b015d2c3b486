#pragma once
// State of the measurement analysis: what it reads of the audio engine, the
// analysis worker's flags and parameters, and the per-point results beside
// input_data.
//
// The analysis reads the engine through `engine_state.capture_view` rather than the
// engine's globals directly: the measurement fills it from the running
// engine before the worker starts, tests fill it with recorded signals.

#include <atomic>
#include <cstdint>

#include "typedb/type_setup.h"

struct LoadedType;

inline constexpr int kRingLength = 6355200;
inline constexpr int kMeasureRings = 4;  // A, B, C, D
inline constexpr int kMeasureSlots = 4;  // generator slots of outputs 1..4

struct CaptureView {
    int sample_rate = 96000;
    int loop_latency = 0;
    int sweep_lead = 0;
    int buffer_size = 128;
    // Samples by which the stimulus comes back later than through the
    // interface the windows were laid out for; the windows move by as much.
    int window_delay = 0;
    // As the driver reported them at open (the phase start offset uses them).
    int input_latency = 0;
    int output_ready = 0;
    int pre_delay_samples = 0;
    // Slot 0's pulse window, pulse train and wake-up tone, in samples.
    int pulse_start = 0;
    int pulse_end = 0;
    int pulse_train_length = 0;
    int wakeup_samples = 0;
    // Where each slot ended its sweep (ring position of its last sample).
    int slot_sample_count[kMeasureSlots] = {};
    // [slot][point] in playing order.
    const int* point_end_sample[kMeasureSlots] = {};
    const float* step_frequencies[kMeasureSlots] = {};
    // [system][point], rising.
    float* point_frequencies[SYSTEM_COUNT] = {};
    // Ring 0 A, 1 B, 2 C, 3 D; the reference ring holds output 1's sine.
    const std::int32_t* rings[kMeasureRings] = {};
    const std::int32_t* reference = nullptr;
    int ring_length = kRingLength;
    // Samples written to ring r so far; read with acquire ordering.
    int (*write_position)(int ring) = nullptr;
    double level_factor = 0.965;
};

// Work buffers of one measurement: raw window, filtered, second filtered.
struct WorkBuffers {
    std::int32_t* raw = nullptr;
    std::int32_t* filtered = nullptr;
    std::int32_t* filtered2 = nullptr;
    int length = 0;
};

// The ring a multiplexer value selects: 11/21 -> 0, 12/22 -> 1, 13/23 -> 3;
// -1 for any other value.
int mux_ring(int mux);
// The ring of channel A's signal by A_MUX of system s, ring 0 when none.
int channel_a_ring(const LoadedType& loaded, int s);
