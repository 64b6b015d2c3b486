#pragma once
// A driver backend behind the host interface. The host keeps the order of
// calls (init before queries, buffers before start, ...) and forwards each
// call to the loaded backend.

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
    virtual Result control_panel() = 0;
    // Why the last call failed, in the driver's own words; empty when it
    // has nothing to add.
    virtual std::string error_text() const { return {}; }
};

}  // namespace audio
