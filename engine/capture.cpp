/*
 * Stores incoming buffers of four input rows as scaled integers in ring buffers and, while
 * feedback monitoring is on, puts a second, optionally filtered stream into fb_ring.
 * capture_input_channel picks the ring for the row, converts the samples and hands them to
 * record_feedback, which writes through fb_put. Write positions are published with release stores
 * after the samples, so a reader that loads them with acquire finds the data in place. Buffers
 * have to be allocated first: a row whose ring pointer is null is ignored.
 */
#include "engine/capture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/engine_state.h"
#include "platform/sys/prefault.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

void* zeroed(std::size_t bytes) {
    return std::calloc(1, bytes);
}

// free_sample_buffers releases with std::free, so a replacement allocator has to return memory
// from the malloc family.
void* allocate(std::size_t bytes) {
    return engine_state.sample_allocator ? engine_state.sample_allocator(bytes) : zeroed(bytes);
}

// Row 1 goes to ring 2, row 2 to ring 3 and row 3 to ring 1. The sign table below is indexed by
// ring, so its one +1 belongs to row 1.
constexpr int kRingOfRow[4] = {0, 2, 3, 1};
// Inputs 1, 3 and 4 arrive inverted.
constexpr int kSignOfRing[4] = {-1, -1, 1, -1};

// Row 3 wins over row 1 when both qualify; row 0 is the fallback, so the result is never 2.
int recording_row(const LoadedType& loaded, int s) {
    const auto& mux = loaded.setup.channel_options.MUX[s];
    if (loaded.setup.group_enabled[s][3] && (mux[3] == 13 || mux[3] == 23)) return 3;
    if (loaded.setup.group_enabled[s][1] && (mux[1] == 12 || mux[1] == 22)) return 1;
    return 0;
}

void fb_put(std::int32_t x) {
    int p = engine_state.fb_write_pos.load(std::memory_order_relaxed);
    engine_state.fb_ring[p] = x;
    ++p;
    if (p > 800) engine_state.fb_fill_pending.store(0, std::memory_order_relaxed);
    if (p >= engine::kRingLength) p = 0;
    engine_state.fb_write_pos.store(p, std::memory_order_release);
}

// The feedback path of one stored sample. One entry per input sample: a
// filtered channel records its filtered value in place of the raw one.
void record_feedback(const LoadedType& loaded, int row, std::int32_t stored, int s, int monitored,
                     int R) {
    // recording_row never returns 2, so with channel 2 monitored these zeros are the whole
    // feedback signal.
    if (monitored == 2 && row == 2) fb_put(0);
    if (row != R) return;
    const bool filtered = engine_state.fb_point_filter != nullptr &&
                          ((monitored == 1 && loaded.setup.filter_type[s][1] != 0) ||
                           (monitored == 3 && loaded.setup.filter_type[s][3] != 0));
    if (!filtered) {
        if (monitored == R) fb_put(stored);
        return;
    }
    const int points = std::clamp<int>(loaded.setup.POINT[s], 1, engine::kMaxPoints);
    int point = std::clamp(engine_state.fb_point.load(std::memory_order_relaxed), 0, points - 1);
    // A reversed sweep counts from the end: with 100 points, fb_point 0 means point 99.
    if (loaded.setup.SWEEP_REV[s] == 1) point = points - 1 - point;
    const int restart = engine_state.fb_first_block.load(std::memory_order_relaxed);
    const int value = engine_state.fb_point_filter(
        loaded, restart, point, monitored, stored,
        engine_state.filter_chain_step.load(std::memory_order_relaxed));
    std::int32_t x = value;
    // The filter has already been called, so muting drops its output but not its input. For row 0
    // the restart sample and the 799 after it are recorded as zero: the count is 1 after the first
    // and 800 after the last.
    if (restart) {
        x = 0;
        engine_state.fb_first_block.store(0, std::memory_order_relaxed);
        engine_state.fb_block_count = 0;
    } else if (engine_state.fb_block_count < 800) {
        x = 0;
    }
    // For these four types a point is muted when twice its frequency exceeds filter_fbw, for
    // example a frequency of 1000 with a value of 1500.
    const int type = loaded.setup.filter_type[s][monitored];
    if ((type == 3 || type == 5 || type == 6 || type == 8) &&
        loaded.setup.filter_fbw[s][monitored] < 2.0 * engine_state.step_frequencies[0][point])
        x = 0;
    fb_put(x);
    if (row == 0) ++engine_state.fb_block_count;
}

}  // namespace

SampleBufferAllocator set_sample_buffer_allocator(SampleBufferAllocator allocator) {
    SampleBufferAllocator old =
        engine_state.sample_allocator ? engine_state.sample_allocator : &zeroed;
    engine_state.sample_allocator = allocator ? allocator : &zeroed;
    return old;
}

int allocate_sample_buffers() {
    constexpr std::size_t bytes = sizeof(std::int32_t) * engine::kRingLength;
    for (int r = 0; r < engine::kRingCount; ++r) {
        if (engine_state.capture_buffers[r]) continue;
        engine_state.capture_buffers[r] = static_cast<std::int32_t*>(allocate(bytes));
        if (!engine_state.capture_buffers[r]) return r + 1;
    }
    if (!engine_state.reference_ring)
        engine_state.reference_ring = static_cast<std::int32_t*>(allocate(bytes));
    if (!engine_state.reference_ring) return 7;
    if (!engine_state.fb_ring) engine_state.fb_ring = static_cast<std::int32_t*>(allocate(bytes));
    if (!engine_state.fb_ring) return 7;
    if (g_settings.pc_sound_monitor_on == 1 && !engine_state.monitor_copy) {
        engine_state.monitor_copy =
            static_cast<float*>(allocate(sizeof(float) * engine::kRingLength));
        if (!engine_state.monitor_copy) return 7;
        // Marks the copy as owned here; without this flag free_sample_buffers just drops the
        // pointer.
        engine_state.monitor_allocated = true;
    }
    return 0;
}

void populate_rings(long long samples) {
    const auto bytes = sizeof(std::int32_t) * static_cast<std::size_t>(std::clamp<long long>(
                                                  samples, 0, engine::kRingLength));
    // The first write of a page in the callback costs about 20 us under a
    // hypervisor, seen every 1,024 samples: taken here before the stream starts.
    for (std::int32_t* r : engine_state.capture_buffers) sys::prefault(r, bytes);
    sys::prefault(engine_state.reference_ring, bytes);
}

void free_sample_buffers() {
    // A link that breaks during a run ends the program from inside it, while
    // that run's analysis still reads the rings.
    engine_state.analysis_worker.end();
    for (auto*& r : engine_state.capture_buffers) {
        std::free(r);
        r = nullptr;
    }
    std::free(engine_state.reference_ring);
    engine_state.reference_ring = nullptr;
    std::free(engine_state.fb_ring);
    engine_state.fb_ring = nullptr;
    if (engine_state.monitor_allocated) std::free(engine_state.monitor_copy);
    engine_state.monitor_copy = nullptr;
    engine_state.monitor_allocated = false;
}

// skip = 0 makes capture_input_channel discard the next buffer of that ring, so position 0
// receives the first sample of the second buffer.
void reset_record_channels() {
    for (auto& d : engine_state.ring) {
        d.position.store(0, std::memory_order_release);
        d.limit = engine::kRingLength;
        d.skip = 0;
    }
}

void request_capture_restart() {
    engine_state.capture_restart.store(1, std::memory_order_release);
}

void reset_aux_record_channels() {
    for (int i : {4, 5}) {
        engine_state.ring[i].position.store(0, std::memory_order_release);
        engine_state.ring[i].limit = engine::kRingLength;
        engine_state.ring[i].skip = 0;
    }
}

void capture_input_channel(const LoadedType& loaded, const std::int32_t* in, int row, int n) {
    if (row < 0 || row > 3) return;
    const int r = kRingOfRow[row];
    RingDescriptor& d = engine_state.ring[r];
    if (d.skip == 0) {
        d.skip = 1;
        return;
    }
    std::int32_t* ring = engine_state.capture_buffers[r];
    if (!ring) return;
    const double gain = kSignOfRing[r] * engine_state.input_gain[r];
    const bool feedback =
        engine_state.fb_continuous.load(std::memory_order_relaxed) == 1 && engine_state.fb_ring;
    const int s = std::clamp(engine_state.generator_system, 0, SYSTEM_COUNT - 1);
    const int monitored = engine_state.fb_monitor_channel.load(std::memory_order_relaxed);
    const int R = feedback ? recording_row(loaded, s) : -1;
    int p = d.position.load(std::memory_order_relaxed);
    // With limit at kRingLength the wrap sets p back to 0 before the limit can stop the loop, so
    // recording runs on in circles. A smaller limit, say 1000, ends it there: p stays at 1000 and
    // later buffers add nothing.
    for (int j = 0; j < n && p < d.limit; ++j) {
        // The shift turns the 32-bit sample into a 24-bit one with its sign kept, 0x7FFFFF00
        // becoming 8388607; the cast below then cuts the scaled value toward zero.
        const std::int32_t v = in[j] >> 8;
        const std::int32_t stored = static_cast<std::int32_t>(v * gain);
        ring[p] = stored;
        if (feedback) record_feedback(loaded, row, stored, s, monitored, R);
        if (++p >= engine::kRingLength) p = 0;
    }
    d.position.store(p, std::memory_order_release);
}
