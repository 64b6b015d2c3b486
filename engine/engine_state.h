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
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/analysis_state.h"
#include "engine/capture.h"
#include "engine/distortion.h"
#include "engine/filter_bank.h"
#include "engine/filter_batch.h"
#include "engine/measurement.h"
#include "engine/phase.h"
#include "engine/run_record.h"
#include "engine/wakeup.h"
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

struct LinkFailure {
    std::string message, caption;
    std::atomic<int> kept{0};
};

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

// --- Mode word and the flags the callback sets ---

// --- Run geometry ---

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

// --- Capture ---

struct RingDescriptor {
    std::atomic<int> position{0};
    int limit = engine::kRingLength;
    int skip = 0;
};

// The filter bank's one-sample filter of the feedback path: the type, restart
// flag, test point, monitored channel, sample, chain step; the filtered sample.
using FbPointFilter = int (*)(const LoadedType& loaded, int restart, int point, int channel,
                              int sample, int step);

// --- Control words ---

// Set by a transfer before the stream starts, cleared by the encoder while
// the transfer polls them.
struct TransferState {
    std::atomic<int> data_pending{0};
    std::atomic<int> io_pending{0};
    std::atomic<int> read_back{0};  // 1 waiting, 0 status received, -1 none
    std::atomic<int> reset_pending{0};
    std::atomic<int> mode_request{0};  // 1 mode word 1, 2 mode word 0
    std::atomic<int> i2c_state{-1};
    // Which of the above the running transfer waits for.
    std::atomic<int> awaited{0};
    int position = 0;
    int count = 0;
    int gate = 0;
};

// A worker thread the state owns: when the state goes (the program's end, a
// reset) a running one is told to stop and joined first.
struct OwnedThread {
    std::jthread thread;
    void (*stop)() = nullptr;
    OwnedThread() = default;
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;
    ~OwnedThread() {
        if (thread.joinable() && stop) stop();
    }
    // Tells the thread to give up and waits until it has.
    void end() {
        if (!thread.joinable()) return;
        if (stop) stop();
        thread.join();
    }
};

// Everything above, and the analysis, filter, phase and unit state, as one
// object; tests put it back to its start values with reset().
struct EngineState {
    // The type the callback plays and records for, from the engine's
    // initialisation at open; the stream never runs without it.
    LoadedType* loaded = nullptr;
    AsioHostRecord asio_host{};
    std::atomic<int> io_command_state{engine::kIdle};
    std::atomic<int> run_done{0};
    std::atomic<int> stream_idle{0};
    int idle_sample_count = 0;
    // Buffers the callback has processed since open; the waits watch it.
    std::atomic<std::int64_t> buffer_count{0};
    // Posted when run_done becomes 1 (a run or transfer ended).
    Wakeup link_wake{};
    // When the link was opened; the host record's times count from it.
    std::chrono::steady_clock::time_point link_origin = std::chrono::steady_clock::now();
    // Added to every link wait's bound (tests shorten it).
    long link_wait_slack_ms = 5000;
    int sample_rate = 96000;
    int max_frequency = 40000;
    int loop_latency = 0;
    int loop_latency_mod = 0;
    int asio_setup_done = 0;
    // Set once the link has been found broken; later operations do nothing.
    std::atomic<int> link_broken{0};
    // Buffers the driver lost (its resync and reset requests, a latency or
    // buffer-size change while a stream runs): a measurement that sees the
    // count move is not judged.
    std::atomic<std::int64_t> lost_buffers{0};
    // The driver's latencies changed; they are read again before the next run.
    std::atomic<int> latencies_changed{0};
    // The rate the driver last reported when it differs from the one set at
    // open, else 0: nothing measured meanwhile is the unit's.
    std::atomic<double> foreign_rate{0};
    // The broken-link path kept for the GUI thread when a worker found it.
    LinkFailure link_failure{};
    int output_channel_on[engine::kSlots] = {};
    int sweep_lead = 0;
    int sweep_samples = 0;
    int sweep_excess = 0;
    float sweep_seconds = 3.0f;
    int generator_system = 0;
    int generator_step = 0;
    // The chain step whose filter set the feedback path uses: a stepped run
    // sets it, every mode command of the main window puts it back to 0.
    std::atomic<int> filter_chain_step{0};
    int pre_delay_samples = 0;
    GeneratorSlot generator_slots[engine::kSlots]{};
    float output_level[engine::kSlots][engine::kMaxPoints] = {};
    int slot_start_freq[engine::kSlots] = {};
    int slot_end_freq[engine::kSlots] = {};
    int slot_points[engine::kSlots] = {};
    float step_frequencies[engine::kStimulusSlots][engine::kMaxPoints] = {};
    int point_end_sample[engine::kStimulusSlots][engine::kMaxPoints] = {};
    float point_frequencies[3][engine::kMaxPoints] = {};
    int per_point_levels = 0;
    // sample_rate entries, built at engine initialisation.
    std::unique_ptr<std::int32_t[]> sine_table;
    int sine_table_size = 0;
    // Generator output scale and the analysis level factor.
    double output_scale = 0.4833;
    double level_factor = 0.965;
    double run_constant_a = 1.95;  // 1.95
    double run_constant_b = 4.32;  // 4.32
    // Where the sample buffers come from (null: zeroed heap memory), and
    // whether the monitor copy was taken, so that freeing follows what was
    // taken even when the setting changes while the program runs.
    SampleBufferAllocator sample_allocator = nullptr;
    bool monitor_allocated = false;
    std::int32_t* capture_buffers[engine::kRingCount] = {};
    RingDescriptor ring[engine::kRingDescriptors]{};
    std::int32_t* reference_ring = nullptr;
    std::atomic<int> reference_pos{0};
    std::int32_t* fb_ring = nullptr;
    std::atomic<int> fb_write_pos{0};
    float* monitor_copy = nullptr;
    std::atomic<int> monitor_write_pos{0};
    double input_gain[4] = {1.0, 1.0, 1.0, 1.0};
    // Feedback monitor.
    std::atomic<int> fb_monitor_on{0};
    std::atomic<int> fb_monitor_channel{0};
    std::atomic<int> fb_continuous{0};
    std::atomic<int> fb_fill_pending{0};
    std::atomic<int> fb_first_block{0};
    int fb_block_count = 0;
    std::atomic<int> fb_point{0};
    std::atomic<double> fb_monitor_gain{1.0};
    // Set by rearm_feedback_monitor; the callback puts the playback positions of
    // outputs 3 and 4 back to 0 and clears it.
    std::atomic<int> fb_play_reset{0};
    std::atomic<int> fb_play_hold{0};
    int fb_play_start = 0;
    std::atomic<int> fb_copy_count{0};
    // Tests put their own filter here or none (the raw samples).
    FbPointFilter fb_point_filter = filter_point_block;
    std::uint32_t control_word_table[engine::kWordTableSize] = {};
    std::atomic<int> instrument_status{0};
    double range_factors[4][14] = {};
    TransferState transfer{};

    // --- The measurement analysis ---
    CaptureView capture_view{};
    // Set by the worker when it has finished, with analysis_wake posted.
    std::atomic<int> analysis_done{1};
    Wakeup analysis_wake{};
    // The ring the worker waits on (-1 none) and the position it waits for;
    // the callback posts ring_wake once the ring has reached it.
    std::atomic<int> ring_wait_ring{-1};
    std::atomic<long long> ring_wait_target{0};
    Wakeup ring_wake{};
    int analysis_points = 0;
    int analysis_system = 0;
    int analysis_step = 0;
    // Unclamped level codes of C and C2 per point, read by the evaluation.
    double c_level_exact[MAX_POINTS]{};
    double c2_level_exact[MAX_POINTS]{};
    // Unclamped code of channel C during the pulse train.
    double pulse_level = 0;
    // Delay of the sync tone in samples, and the extra wait asked for by the
    // setup editor until the first detection (2400 samples, else 0).
    int sync_offset = 0;
    int sync_allowance = 0;
    WorkBuffers work_buffers{};
    int work_buffer_length = 0;

    // Set by abandon_analysis: the response analysis stops waiting for samples.
    std::atomic<bool> analysis_abandoned{false};
    // The batched block filters of the point being analysed, and how many
    // calls the last run made and took from a prediction.
    filter_batch::Batch filter_batch{};
    long filter_calls_made = 0;
    long filter_calls_served = 0;
    // 0 = the widest lanes the processor has; else at most this many.
    std::atomic<int> filter_lane_limit{0};
    // The BL analysis's buffers: the raw window, smoothed, and the part searched.
    std::unique_ptr<std::int32_t[]> bl_raw, bl_smoothed, bl_part;
    int bl_length = 0;
    // The phase analysis's buffers: measured banks 0 and 1, reference banks 0
    // and 1, pre-filter; the period of each bank's point, so that a point is
    // converted with its own period; false for a point whose phase band lies
    // wholly above half the rate.
    std::unique_ptr<std::int32_t[]> phase_buffers[5];
    int phase_buffer_length = 0;
    double phase_bank_period[2] = {};
    bool phase_bank_measured[2] = {};

    // --- The feedback monitor copy ---
    MonitorCopyLink fb_copy_link{};
    int fb_copy_offset = 0;

    // --- The filter bank ---
    FilterBank filter_bank{};
    FilterStates filter_states{};

    // --- The measurement ---
    MeasurementEngine measurement_engine = audio_engine_operations();
    // Why the last measurement has no curves of the unit: 0 it has them, 1 it
    // could not be made (no work buffers, the link broke), 2 the driver lost
    // a buffer during it (kMeasurementDisturbed).
    int measurement_failed = 0;

    // --- The phase analysis ---
    PhaseContext phase_context{};
    HalfWaveTracker phase_measured{};
    HalfWaveTracker phase_reference{};

    // --- The unit under test ---
    UnitRecord run_record{};
    // 1 when the last measurement found the wrong polarity.
    std::int16_t polarity_failed = 0;

    // --- The spectrum display ---
    float fft_display_freqs[1000]{};
    std::int16_t fft_display_codes[1000]{};
    // Set by request_capture_restart; the callback restarts the capture
    // before its next buffer and clears it.
    std::atomic<int> capture_restart{0};

    // --- The PC monitor playback ---
    std::atomic<bool> monitor_stop{false};
    std::atomic<bool> monitor_done{true};

    // Last, so that they are stopped and joined before anything they use goes.
    OwnedThread monitor_thread{};
    OwnedThread analysis_worker{};

    void reset();
};
extern EngineState engine_state;
