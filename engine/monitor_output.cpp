/*
 * Plays the samples gathered in monitor_copy on the computer's default audio output, from a thread
 * of its own. The starting call ends the previous playback, fixes length and channel switches in a
 * Source and launches the thread, which waits for the stream, opens the sink and then alternates
 * between filling a block and writing it. Engine and playback meet in engine_state: the write
 * position says how far the copy is valid, the stop flag ends the playback early and the done flag
 * reports its end.
 */
#include "engine/monitor_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/boxes.h"
#include "engine/audio_engine.h"
#include "engine/engine_state.h"
#include "platform/pcaudio/sink.h"
#include "typedb/typedb_state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kContinuousFrames = 6144000;

struct Source {
    long long position = 0;
    long long total = 0;
    bool a_on = true, b_on = true;
    std::int64_t buffers_before = 0;  // callbacks before the run's stream started
};

bool stopping() {
    return engine_state.monitor_stop.load(std::memory_order_acquire);
}

// Waits until `ready` holds; false when the playback is to end instead.
template <class Ready>
bool wait_for(Ready ready) {
    // One deadline covers the whole wait. The condition is tested before the stop flag and the
    // clock, so a source that is ready counts even when the time has run out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(link_wait_bound_ms(0));
    while (!ready()) {
        if (stopping() || Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Fills `frames` frames of `channels`; false once the source is silent.
bool fill(Source& src, std::vector<float>& buf, int frames, int channels) {
    const long long need = static_cast<long long>(frames) * channels;
    // The end of the run also ends the wait, since the copy may not grow any more; frames it does
    // not hold come out as 0 below.
    if (!wait_for([need] {
            return engine_state.monitor_write_pos.load(std::memory_order_acquire) >= need ||
                   engine_state.run_done.load(std::memory_order_acquire) == 1;
        }))
        return false;
    if (engine_state.io_command_state.load(std::memory_order_acquire) == engine::kContinuous)
        src.total = kContinuousFrames;
    if (src.position >= src.total) return false;
    buf.assign(static_cast<std::size_t>(need), 0.0f);
    const float* copy = engine_state.monitor_copy;
    for (int f = 0; f < frames; ++f) {
        // Read again for each frame because the writer may go on meanwhile. A frame not yet
        // written is played as 0 and the position still advances, so a late writer costs a gap and
        // not a delay.
        const long long written = engine_state.monitor_write_pos.load(std::memory_order_acquire);
        const float v = copy && src.position < written ? copy[src.position] : 0.0f;
        for (int k = 0; k < channels; ++k) {
            float x = v;
            if (!src.b_on && k == 0) x = 0;
            if (!src.a_on && k != 0) x = 0;
            buf[static_cast<std::size_t>(f * channels + k)] = x;
        }
        ++src.position;
    }
    return true;
}

void render(Source src);

void play(Source src) {
    render(src);
    engine_state.monitor_done.store(true, std::memory_order_release);
}

void render(Source src) {
    // A short run may be over before this thread looks: a buffer since the
    // start counts as the stream having run.
    if (!wait_for([&src] {
            return engine_state.stream_idle.load(std::memory_order_acquire) != 1 ||
                   engine_state.buffer_count.load(std::memory_order_acquire) > src.buffers_before;
        }))
        return;
    auto sink = pcaudio::open_default_sink();
    if (!sink) return;
    const pcaudio::DeviceFormat fmt = sink->format();
    if (fmt.kind == pcaudio::SampleKind::integer_pcm) {
        message_box("PCM format not supported", "Error Message", BoxIcon::Error);
        return;
    }
    // The stream is started at the engine's rate, so a float device running at another one is
    // refused: 96000 in the engine against 48000 on the device ends here.
    if (fmt.kind == pcaudio::SampleKind::float32 && fmt.rate != engine_state.sample_rate) {
        message_box("SampleRate not valid", "Error Message", BoxIcon::Error);
        return;
    }
    const int channels = std::max(1, fmt.channels);
    if (!sink->start(engine_state.sample_rate, channels)) return;
    std::vector<float> buf;
    int frames = sink->buffer_frames();
    bool more = fill(src, buf, frames, channels) && sink->write(buf.data(), frames);
    while (more && !stopping()) {
        std::this_thread::yield();
        frames = sink->writable_frames();
        if (frames <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        more = fill(src, buf, frames, channels) && sink->write(buf.data(), frames);
    }
    sink->stop();
}

}  // namespace

long long monitor_total_frames() {
    // SWEEP_TIME counts tenths of a second: at 48000 Hz a value of 20 gives 4800 * 25 = 120000
    // frames, then the lead-in is added.
    return static_cast<long long>(engine_state.sample_rate * 0.1 *
                                      (engine_state.loaded->setup.SWEEP_TIME[0] + 5) +
                                  engine_state.sweep_lead);
}

void start_monitor_output() {
    // The old thread must be joined before the flags are cleared below, or it could miss its stop
    // request and set the done flag of the new run.
    stop_monitor_output();
    if (!engine_state.monitor_copy) return;
    Source src;
    src.total = monitor_total_frames();
    src.buffers_before = engine_state.buffer_count.load(std::memory_order_acquire);
    const int s = std::clamp(engine_state.generator_system, 0, SYSTEM_COUNT - 1);
    const LoadedType& loaded = *engine_state.loaded;
    src.a_on = loaded.setup.left_out_on[s] != 0;
    src.b_on = loaded.setup.right_out_on[s] != 0;
    if (!src.a_on && !src.b_on) src.a_on = true;
    engine_state.monitor_stop.store(false, std::memory_order_release);
    engine_state.monitor_done.store(false, std::memory_order_release);
    // Joined on every path, the program's end included, where the playback
    // is told to stop first.
    engine_state.monitor_thread.stop = [] {
        engine_state.monitor_stop.store(true, std::memory_order_release);
    };
    engine_state.monitor_thread.thread = std::jthread(play, src);
}

bool monitor_output_done() {
    return engine_state.monitor_done.load(std::memory_order_acquire);
}

void stop_monitor_output() {
    if (!engine_state.monitor_thread.thread.joinable()) return;
    // The request comes before the join, which would otherwise last until the playback ended by
    // itself.
    engine_state.monitor_stop.store(true, std::memory_order_release);
    engine_state.monitor_thread.thread.join();
}
