#include "engine/engine_state.h"

AsioHostRecord g_asio_host;

std::atomic<int> g_io_command_state{engine::kIdle};
std::atomic<int> g_run_done{0};
std::atomic<int> g_stream_idle{0};
int g_idle_sample_count = 0;
std::atomic<std::int64_t> g_buffer_count{0};

int g_sample_rate = 96000;
int g_max_frequency = 40000;
int g_loop_latency = 0;
int g_loop_latency_mod = 0;
int g_asio_setup_done = 0;
std::atomic<int> g_link_broken{0};

int g_output_channel_on[engine::kSlots] = {};

int g_sweep_lead = 0;
int g_sweep_samples = 0;
int g_sweep_excess = 0;
float g_sweep_seconds = 3.0f;
int g_generator_system = 0;
int g_generator_step = 0;
int g_pre_delay_samples = 0;

GeneratorSlot g_slots[engine::kSlots];
float g_output_level[engine::kSlots][engine::kMaxPoints] = {};
int g_slot_start_freq[engine::kSlots] = {};
int g_slot_end_freq[engine::kSlots] = {};
int g_slot_points[engine::kSlots] = {};
float g_step_frequencies[engine::kStimulusSlots][engine::kMaxPoints] = {};
int g_point_end_sample[engine::kStimulusSlots][engine::kMaxPoints] = {};
float g_point_frequencies[3][engine::kMaxPoints] = {};
int g_per_point_levels = 0;

std::int32_t* g_sine_table = nullptr;
int g_sine_table_size = 0;

double g_output_scale = 0.4833;
double g_level_factor = 0.965;
double g_run_constant_a = 1.95;
double g_run_constant_b = 4.32;

std::int32_t* g_capture_buffers[engine::kRingCount] = {};
RingDescriptor g_ring[engine::kRingDescriptors];
std::int32_t* g_reference_ring = nullptr;
std::atomic<int> g_reference_pos{0};
std::int32_t* g_fb_ring = nullptr;
std::atomic<int> g_fb_write_pos{0};
float* g_monitor_copy = nullptr;
std::atomic<int> g_monitor_write_pos{0};
double g_input_gain[4] = {1.0, 1.0, 1.0, 1.0};

std::atomic<int> fb_monitor_on{0};
std::atomic<int> fb_monitor_channel{0};
std::atomic<int> g_fb_continuous{0};
std::atomic<int> g_fb_fill_pending{0};
std::atomic<int> g_fb_first_block{0};
int g_fb_block_count = 0;
std::atomic<int> g_fb_point{0};
std::atomic<double> g_fb_monitor_gain{1.0};
std::atomic<int> g_fb_play_reset{0};
std::atomic<int> g_fb_play_hold{0};
int g_fb_play_start = 0;
std::atomic<int> g_fb_copy_count{0};
FbPointFilter g_fb_point_filter = nullptr;

std::uint32_t g_control_word_table[engine::kWordTableSize] = {};
std::atomic<int> g_instrument_status{0};
double g_range_factors[4][14] = {};
TransferState g_transfer;
