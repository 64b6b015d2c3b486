/*
 * Stands in for the engine in the driver tests: open_driver loads and initialises the driver, a
 * Host creates the twelve buffers, and each buffer switch copies the inputs into a recording and
 * prepared samples into the outputs. The callbacks carry no context argument, so they reach the
 * Host through g_host, which means one Host at a time. The driver's thread advances done_ while
 * the test thread polls it in wait_recorded.
 */
#include "jack_host.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/testing/buffers.h"

namespace jacktest {
namespace {

Host* g_host = nullptr;

}  // namespace

audio::Result open_driver(audio::DriverInfo* info) {
    if (!audio::load_driver(audio::kInstrumentDriverName)) return audio::Result::not_present;
    audio::DriverInfo local;
    // A caller that passes null still needs storage for init's error text, which is printed below.
    if (!info) info = &local;
    audio::Result r = audio::init(info);
    if (r != audio::Result::ok) std::fprintf(stderr, "init: %s\n", info->error_message.data());
    return r;
}

Host::Host(int size) : size_(size) {
    g_host = this;
    infos = audio::testing::six_and_six();
    // Static, so the table outlives this constructor; its callbacks look up g_host on every call
    // and so also serve a Host created later.
    static const audio::Callbacks cb{nullptr,
                                     [](double rate) {
                                         if (g_host) g_host->rate_reported_.store(rate);
                                     },
                                     &Host::on_message, &Host::on_switch};
    created_ = audio::create_buffers(infos.data(), 12, size, &cb) == audio::Result::ok;
}

Host::~Host() {
    audio::dispose_buffers();
    g_host = nullptr;
}

audio::Result Host::start(std::vector<Samples> outputs, std::size_t frames) {
    outputs.resize(6);
    out_ = std::move(outputs);
    frames_ = frames;
    // Sized before audio::start, so the callback writes into existing storage and need not
    // allocate.
    in_.assign(6, Samples(frames, 0));
    done_ = 0;
    switches_ = bad_halves_ = bad_positions_ = resyncs_ = 0;
    first_position_ = -1;
    next_half_ = 0;
    last_position_ = -1;
    return audio::start();
}

bool Host::wait_recorded() {
    return wait_for([&] { return done_.load(std::memory_order_acquire) >= frames_; });
}

void Host::stop() {
    audio::stop();
}

audio::TimeInfo* Host::on_switch(audio::TimeInfo* t, int half, bool) {
    if (g_host && t) g_host->buffer(*t, half);
    return nullptr;
}

long Host::on_message(long selector, long value, void*, double*) {
    switch (selector) {
        case audio::kSelectorSupported:
            return value == audio::kSupportsTimeInfo || value == audio::kResyncRequest ? 1 : 0;
        case audio::kSupportsTimeInfo:
            return 1;
        case audio::kResyncRequest:
            if (g_host) {
                if (g_host->on_resync) g_host->on_resync();
                // Counted after on_resync returns, so a test that sees the count rise knows the
                // hook has finished.
                g_host->resyncs_.fetch_add(1);
            }
            return 1;
        case audio::kLatenciesChanged:
            if (g_host) g_host->latency_notices_.fetch_add(1);
            return 1;
        default:
            return 0;
    }
}

void Host::buffer(const audio::TimeInfo& t, int half) {
    const auto n = static_cast<std::size_t>(size_);
    if (half != next_half_) bad_halves_.fetch_add(1);
    next_half_ = half ^ 1;
    std::int64_t pos = t.sample_position;
    // The first buffer has no predecessor, so just its flag is checked; with size 64, position 128
    // must be followed by 192.
    if (!(t.flags & audio::TimeInfo::kSamplePositionValid) ||
        (last_position_ >= 0 && pos != last_position_ + size_))
        bad_positions_.fetch_add(1);
    if (last_position_ < 0) first_position_.store(pos);
    last_position_ = pos;

    // Recorded in arrival order: an xrun's gap does not shift the samples.
    std::size_t at = done_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < 12; ++i) {
        auto* buf = static_cast<std::int32_t*>(infos[i].buffers[half]);
        if (i < 6) {
            // The last buffer may be cut: for 100 frames at size 64 the second one records 36
            // samples, yet done_ goes on to 128.
            for (std::size_t j = 0; j < n && at + j < frames_; ++j) in_[i][at + j] = buf[j];
        } else {
            const Samples& play = out_[i - 6];
            for (std::size_t j = 0; j < n; ++j) buf[j] = at + j < play.size() ? play[at + j] : 0;
        }
    }
    if (on_buffer) on_buffer();
    switches_.fetch_add(1);
    // The release pairs with the acquire in wait_recorded, so a test that sees enough frames also
    // sees the samples written above.
    done_.store(at + n, std::memory_order_release);
}

}  // namespace jacktest
