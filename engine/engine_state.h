#pragma once
// Program-wide state of the instrument link: the driver connection, the mode
// word and its flags, the run geometry, the generator slots, the sweep plan,
// the control-word table and the capture rings.
//
// Threads: the foreground writes everything here while the stream is stopped
// and then only polls the atomics; the audio callback writes the generator
// and capture state and the atomics. The stream's start and stop order the
// plain values between the two.

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/host.h"
#include "typedb/type_setup.h"

namespace engine {

inline constexpr int kSlots = 12;
inline constexpr int kStimulusSlots = 4;
inline constexpr int kMaxPoints = MAX_POINTS;
inline constexpr int kRingLength = 6355200;
inline constexpr int kRingCount = 6;
inline constexpr int kRingDescriptors = 12;
inline constexpr int kMaxBufferRecords = 64;
inline constexpr int kWordTableSize = 80;

// Mode word values.
enum Mode : int {
    kIdle = 0,
    kContinuous = 1,
    kFinishing = 2,
    kStepped = 3,
    kTimed = 4,
    kStop = 7,
    kTransfer = 8,
    kTransferEnd = 9,
};

}  // namespace engine

// --- The driver connection ---

struct AsioHostRecord {
    audio::DriverInfo driver_info;
    int input_channels = 0;
    int output_channels = 0;
    int min_buffer = 0, max_buffer = 0, preferred_buffer = 0, granularity = 0;
    double sample_rate = 0;
    int output_ready = 0;
    int input_latency = 0, output_latency = 0;
    int input_buffers = 0, output_buffers = 0;
    audio::BufferInfo buffer_infos[engine::kMaxBufferRecords];
    audio::ChannelInfo channel_infos[engine::kMaxBufferRecords];
    audio::TimeInfo time_info;
    double system_time = 0, sample_position = 0, tc_sample_position = 0;
    std::int64_t system_reference_ms = 0;
};
extern AsioHostRecord g_asio_host;

// --- Mode word and the flags the callback sets ---

extern std::atomic<int> g_io_command_state;
extern std::atomic<int> g_run_done;
extern std::atomic<int> g_stream_idle;
extern int g_idle_sample_count;
// Buffers the callback has processed since open; the waits watch it.
extern std::atomic<std::int64_t> g_buffer_count;

extern int g_sample_rate;
extern int g_max_frequency;
extern int g_loop_latency;
extern int g_loop_latency_mod;
extern int g_asio_setup_done;
// Set once the link has been found broken; later operations do nothing.
extern std::atomic<int> g_link_broken;

extern int g_output_channel_on[engine::kSlots];

// --- Run geometry ---

extern int g_sweep_lead;
extern int g_sweep_samples;
extern int g_sweep_excess;
extern float g_sweep_seconds;
extern int g_generator_system;
extern int g_generator_step;
extern int g_pre_delay_samples;

// --- Generator slots and the sweep plan ---

struct GeneratorSlot {
    // Stepped sine / fixed tone.
    double phase = 0;
    int sine_active = 0;
    int sample_count = 0;  // g_slot_sample_count
    int point = 0;
    // Wake-up tone.
    int wake_enabled = 0, wake_index = 0, wake_counter = 0, wakeup_samples = 0, wake_active = 0;
    // Pulse train.
    int train_enabled = 0, train_counter = 0, train_period = 0, pulse_train_length = 0,
        train_width = 0, train_active = 0;
    // Pulse window.
    int window_enabled = 0, window_position = 0;
    int pulse_start = 0, t1 = 0, t2 = 0, pulse_end = 0;
    int window_counter = 0, burst_before_active = 0, burst_after_active = 0;
    int lead_index = 0, lead_counter = 0;
    // Feedback playback position (slots 2 and 3).
    int fb_play_pos = 0;
};
extern GeneratorSlot g_slots[engine::kSlots];

extern float g_output_level[engine::kSlots][engine::kMaxPoints];
extern int g_slot_start_freq[engine::kSlots];
extern int g_slot_end_freq[engine::kSlots];
extern int g_slot_points[engine::kSlots];
extern float g_step_frequencies[engine::kStimulusSlots][engine::kMaxPoints];
extern int g_point_end_sample[engine::kStimulusSlots][engine::kMaxPoints];
extern float g_point_frequencies[3][engine::kMaxPoints];
extern int g_per_point_levels;

// g_sample_rate entries, built at engine initialisation.
extern std::int32_t* g_sine_table;
extern int g_sine_table_size;

// Generator output scale and the analysis level factor.
extern double g_output_scale;
extern double g_level_factor;
extern double g_run_constant_a;  // 1.95
extern double g_run_constant_b;  // 4.32

// --- Capture ---

struct RingDescriptor {
    std::atomic<int> position{0};
    int limit = engine::kRingLength;
    int skip = 0;
};
extern std::int32_t* g_capture_buffers[engine::kRingCount];
extern RingDescriptor g_ring[engine::kRingDescriptors];
extern std::int32_t* g_reference_ring;
extern std::atomic<int> g_reference_pos;
extern std::int32_t* g_fb_ring;
extern std::atomic<int> g_fb_write_pos;
extern float* g_monitor_copy;
extern std::atomic<int> g_monitor_write_pos;
extern double g_input_gain[4];

// Feedback monitor.
extern std::atomic<int> fb_monitor_on;
extern std::atomic<int> fb_monitor_channel;
extern std::atomic<int> g_fb_continuous;
extern std::atomic<int> g_fb_fill_pending;
extern std::atomic<int> g_fb_first_block;
extern int g_fb_block_count;
extern std::atomic<int> g_fb_point;
extern std::atomic<double> g_fb_monitor_gain;
// Set by rearm_feedback_monitor; the callback puts the playback positions of
// outputs 3 and 4 back to 0 and clears it.
extern std::atomic<int> g_fb_play_reset;
extern std::atomic<int> g_fb_play_hold;
extern int g_fb_play_start;
extern std::atomic<int> g_fb_copy_count;
// The filter bank's one-sample filter of the feedback path: restart flag,
// test point, monitored channel, sample, chain step; the filtered sample.
using FbPointFilter = int (*)(int restart, int point, int channel, int sample, int step);
extern FbPointFilter g_fb_point_filter;

// --- Control words ---

extern std::uint32_t g_control_word_table[engine::kWordTableSize];
extern std::atomic<int> g_instrument_status;
extern double g_range_factors[4][14];

// Set by a transfer before the stream starts, cleared by the encoder while
// the transfer polls them.
struct TransferState {
    std::atomic<int> data_pending{0};
    std::atomic<int> io_pending{0};
    std::atomic<int> read_back{0};  // 1 waiting, 0 status received, -1 none
    std::atomic<int> reset_pending{0};
    std::atomic<int> mode_request{0};  // 1 mode word 1, 2 mode word 0
    std::atomic<int> i2c_state{-1};
    int position = 0;
    int count = 0;
    int gate = 0;
};
extern TransferState g_transfer;
