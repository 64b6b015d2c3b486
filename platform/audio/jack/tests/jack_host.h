#pragma once
// The host side of the tests: the JACK backend opened through the host
// interface as the engine opens it, and streams that play prepared samples
// on the outputs while they record every input, buffer half by buffer half.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/host.h"

namespace jacktest {

using Samples = std::vector<std::int32_t>;

// Loads and initialises the driver of the station folder.
audio::Result open_driver(audio::DriverInfo* info = nullptr);

class Host {
  public:
    // Creates six input and six output buffers of `size`; check created().
    explicit Host(int size);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool created() const { return created_; }
    int size() const { return size_; }

    // Plays `outputs` (per channel from sample 0; missing or short ones are
    // zero) and records the first `frames` samples of every input; the
    // stream runs on until stop().
    audio::Result start(std::vector<Samples> outputs, std::size_t frames);
    // Waits until the recording is full; false when the stream stalled.
    bool wait_recorded();
    void stop();
    const std::vector<Samples>& recorded() const { return in_; }

    // Buffer switches since the last start, and checks of each: halves
    // alternate from 0 and sample positions rise by one buffer each.
    long switches() const { return switches_.load(); }
    long bad_halves() const { return bad_halves_.load(); }
    long bad_positions() const { return bad_positions_.load(); }
    std::int64_t first_position() const { return first_position_.load(); }
    long resync_requests() const { return resyncs_.load(); }
    // Since creation: the driver's latency notices and the last rate it
    // reported through the rate callback (0 none).
    long latency_notices() const { return latency_notices_.load(); }
    double rate_reported() const { return rate_reported_.load(); }

    // Runs inside the callback after the player, when set.
    std::function<void()> on_buffer;
    // Runs on the thread that asks for a resync, when set before the start.
    std::function<void()> on_resync;

    std::vector<audio::BufferInfo> infos;  // inputs 0..5, then outputs 0..5

  private:
    static audio::TimeInfo* on_switch(audio::TimeInfo* t, int half, bool);
    static long on_message(long selector, long value, void*, double*);
    void buffer(const audio::TimeInfo& t, int half);

    int size_;
    bool created_ = false;
    std::vector<Samples> out_, in_;
    std::size_t frames_ = 0;
    std::atomic<std::size_t> done_{0};
    std::atomic<long> switches_{0}, bad_halves_{0}, bad_positions_{0}, resyncs_{0};
    std::atomic<long> latency_notices_{0};
    std::atomic<double> rate_reported_{0};
    std::atomic<std::int64_t> first_position_{-1};
    int next_half_ = 0;
    std::int64_t last_position_ = -1;
};

}  // namespace jacktest
