#pragma once
// A driver backend behind the host interface. The host keeps the order of
// calls (init before queries, buffers before start, ...) and forwards each
// call to the loaded backend.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/host.h"

namespace audio {

class Driver {
  public:
    virtual ~Driver() = default;

    virtual Result init(DriverInfo& info) = 0;
    virtual void exit() = 0;
    virtual Result get_channels(int& inputs, int& outputs) = 0;
    virtual Result get_buffer_size(int& min, int& max, int& preferred, int& granularity) = 0;
    virtual Result can_sample_rate(double rate) = 0;
    virtual Result get_sample_rate(double& rate) = 0;
    virtual Result set_sample_rate(double rate) = 0;
    virtual Result output_ready() = 0;
    virtual Result create_buffers(BufferInfo* infos, int count, int buffer_size,
                                  const Callbacks& callbacks) = 0;
    virtual void dispose_buffers() = 0;
    virtual Result get_channel_info(ChannelInfo& info) = 0;
    virtual Result get_latencies(int& input, int& output) = 0;
    virtual Result get_sample_position(std::int64_t& position, std::int64_t& system_time_ns) = 0;
    virtual Result start() = 0;
    virtual void stop() = 0;
    // True when no callback runs once stop has returned.
    virtual bool stops_synchronously() const { return false; }
    // Asked when a started stream has called back no buffer yet: true when
    // its buffers still come, from a thread of this program that a busy
    // machine has not run yet; false when the stream has stopped delivering
    // or the driver cannot tell (an interface's first buffer is due within
    // a few periods of start).
    virtual bool buffers_still_coming() { return false; }
    virtual Result control_panel() = 0;
    // Why the last call failed, in the driver's own words; empty when it
    // has nothing to add.
    virtual std::string error_text() const { return {}; }
};

// The position of a backend's stream: published by its stream thread at each
// buffer, read by get_sample_position from any thread.
class StreamClock {
  public:
    void restart() { position_.store(0, std::memory_order_release); }
    void publish(std::int64_t position, std::int64_t time_ns) {
        position_.store(position, std::memory_order_release);
        time_ns_.store(time_ns, std::memory_order_release);
    }
    Result read(std::int64_t& position, std::int64_t& time_ns) const {
        position = position_.load(std::memory_order_acquire);
        time_ns = time_ns_.load(std::memory_order_acquire);
        return Result::ok;
    }
    // On the stream thread: the host's switch to `half` for the buffer
    // published last, with its time when the host takes time info.
    void switch_buffer(const Callbacks& callbacks, bool time_info, int half, double rate) const {
        if (!time_info) {
            callbacks.buffer_switch(half, true);
            return;
        }
        TimeInfo t;
        t.flags = TimeInfo::kSystemTimeValid | TimeInfo::kSamplePositionValid |
                  TimeInfo::kSampleRateValid;
        t.system_time_ns = time_ns_.load(std::memory_order_relaxed);
        t.sample_position = position_.load(std::memory_order_relaxed);
        t.sample_rate = rate;
        callbacks.buffer_switch_time_info(&t, half, true);
    }

  private:
    std::atomic<std::int64_t> position_{0}, time_ns_{0};
};

}  // namespace audio
