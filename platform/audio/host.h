#pragma once
// The audio-driver host interface: one driver at a time, opened by its name
// from the driver list (drivers.txt in the station folder, "name = backend"
// lines), then initialised, asked for its channels, buffer sizes, rate and
// latencies, given buffers and a callback record, started and stopped.
//
// The driver calls the callback record from its own thread, once per buffer
// half, with the half index 0 or 1: inputs of that half are filled, outputs
// of that half are to be written before the call returns. Samples are
// 32-bit little-endian integers.
//
// Every call except get_sample_position and output_ready comes from one
// foreground thread at a time; those two may be called from the callback.

#include <array>
#include <cstdint>
#include <string>

namespace audio {

enum class Result {
    ok,
    not_present,        // no driver, or the driver lacks the function
    invalid_parameter,  // a value the driver cannot take
    invalid_mode,       // the call does not fit the driver's state
    hw_malfunction,     // the driver or its hardware failed
    no_memory,
};

enum class SampleType : int {
    int32_lsb = 18,  // 32-bit little-endian integer
};

struct DriverInfo {
    int version = 0;
    std::array<char, 32> name{};
    std::array<char, 124> error_message{};
};

struct BufferInfo {
    bool is_input = false;
    int channel = 0;
    void* buffers[2] = {nullptr, nullptr};  // the two halves, filled by create_buffers
};

struct ChannelInfo {
    int channel = 0;        // set by the caller
    bool is_input = false;  // set by the caller
    bool active = false;
    int group = 0;
    SampleType type = SampleType::int32_lsb;
    std::array<char, 32> name{};
};

// Time of one buffer: the position of its first sample since start and the
// system time in nanoseconds, each valid when its flag is set.
struct TimeInfo {
    enum Flags : unsigned {
        kSystemTimeValid = 1,
        kSamplePositionValid = 2,
        kSampleRateValid = 4,
    };
    unsigned flags = 0;
    std::int64_t system_time_ns = 0;
    std::int64_t sample_position = 0;
    double sample_rate = 0;
};

// Messages a driver sends to the host through the callback record.
enum MessageSelector : long {
    kSelectorSupported = 1,  // value: a selector; answer 1 when the host handles it
    kEngineVersion = 2,
    kResetRequest = 3,
    kResyncRequest = 5,
    kLatenciesChanged = 6,
    kSupportsTimeInfo = 7,  // answer 1 to get buffer_switch_time_info calls
};

struct Callbacks {
    void (*buffer_switch)(int half, bool direct_process) = nullptr;
    void (*sample_rate_changed)(double rate) = nullptr;
    long (*message)(long selector, long value, void* message, double* opt) = nullptr;
    // Returns time information of its own or nullptr.
    TimeInfo* (*buffer_switch_time_info)(TimeInfo* time, int half, bool direct_process) = nullptr;
};

// The name the program opens.
inline constexpr const char* kInstrumentDriverName = "miniDSP ASIO Driver";

// Loads the named driver (removing a loaded one first); false when the name
// is not in the driver list or its backend cannot be loaded.
bool load_driver(const char* name);
// Stops, disposes and exits the loaded driver as needed and unloads it.
void remove_current_driver();

Result init(DriverInfo* info);
Result exit();
Result get_channels(int* inputs, int* outputs);
// Sizes in samples; granularity -1 means powers of two between min and max.
Result get_buffer_size(int* min, int* max, int* preferred, int* granularity);
Result can_sample_rate(double rate);
Result get_sample_rate(double* rate);
Result set_sample_rate(double rate);
// Tells the driver that the outputs of the current half are written; from
// init on, ok means the driver supports it.
Result output_ready();
Result create_buffers(BufferInfo* infos, int count, int buffer_size, const Callbacks* callbacks);
Result dispose_buffers();
Result get_channel_info(ChannelInfo* info);
Result get_latencies(int* input, int* output);
Result get_sample_position(std::int64_t* position, std::int64_t* system_time_ns);
Result start();
Result stop();
// True when the loaded driver calls back no more once stop has returned;
// false for a driver that does not say so (or none).
bool stop_is_synchronous();
// Whether the started stream, which has called back no buffer yet, still
// will: a driver whose buffers come from a thread of this program says so
// (a busy machine only delays them); false for one that cannot tell, whose
// first buffer is due within a few periods of start, and with no stream.
bool buffers_still_coming();
// Opens the driver's own settings dialog; returns when it closes.
Result control_panel();
// Why the last load or call failed: the loaded driver's own text, or what
// kept the driver from loading (a line of the driver list it could not use,
// a name it does not list); empty when there is nothing to say.
std::string error_text();

}  // namespace audio
