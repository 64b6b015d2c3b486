/*
 * Sends words to the instrument and takes its answer, one audio stream per transfer. On the
 * calling thread transfer() arms a request in engine_state.transfer, starts the stream, sleeps
 * until the request is cleared, then lets the run end and stops the stream. On the callback side
 * encode_control_words turns the armed request into samples and clears it, while
 * decode_instrument_status clears an awaited answer. write_instrument_outputs and
 * read_instrument_inputs chain several transfers in a fixed order.
 */
#include "engine/control_words.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "platform/audio/host.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/timing.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

enum class Pending { data, io, read_back, reset, mode, i2c };

struct Op {
    bool line5, line6, close_gate;
    Pending pending;
    const char* message;
    const char* caption;
};

constexpr Op kDataBlock{true, false, true, Pending::data, "USB Data Timeout", "Error Message Z9-6"};
constexpr Op kDataBlockPaced{
    true, false, false, Pending::data, "USB Data Timeout", "Error Message Z9-5"};
constexpr Op kReset{
    false, true, false, Pending::reset, "USB Z9-Reset Timeout", "Error Message Z9-7"};
constexpr Op kMode{true, true, true, Pending::mode, "USB Mode I/O Timeout", "Error Message Z9-2"};
constexpr Op kIoBlock{true, false, true, Pending::io, "USB IoData Timeout", "Error Message Z9-1"};
constexpr Op kReadStatus{
    true, false, false, Pending::read_back, "USB Z9-IOin Timeout", "Error Message Z9-8"};
constexpr Op kI2cBegin{
    true, false, true, Pending::i2c, "I2C_Enable USB I/O Timeout", "Error Message Z9-3"};
constexpr Op kI2cEnd{
    true, false, true, Pending::i2c, "I2C_Enable USB I/O Timeout", "Error Message Z9-4"};

// The idle values differ: read_back waits at 1, and both 0 (answered) and -1 (timed out) end it,
// while i2c_state is done at any negative value.
bool still_pending(Pending p) {
    TransferState& t = engine_state.transfer;
    switch (p) {
        case Pending::data:
            return t.data_pending.load(std::memory_order_acquire) != 0;
        case Pending::io:
            return t.io_pending.load(std::memory_order_acquire) != 0;
        case Pending::read_back:
            return t.read_back.load(std::memory_order_acquire) == 1;
        case Pending::reset:
            return t.reset_pending.load(std::memory_order_acquire) != 0;
        case Pending::mode:
            return t.mode_request.load(std::memory_order_acquire) != 0;
        case Pending::i2c:
            return t.i2c_state.load(std::memory_order_acquire) >= 0;
    }
    return false;
}

void pause_ms(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
}

// Runs one transfer; false when the link broke (the program has then been
// told to end). The callback ends the transfer in the buffer that completes
// it and wakes this thread; the bounds stay those of a polled wait.
bool transfer(const Op& op, bool paced, void (*arm)()) {
    if (engine_state.link_broken.load()) return false;
    for (int s = 0; s < engine::kStimulusSlots; ++s) engine_state.output_channel_on[s] = 0;
    engine_state.output_channel_on[z950::kDataLine] = op.line5 ? 1 : 0;
    engine_state.output_channel_on[z950::kModeLine] = op.line6 ? 1 : 0;
    // With the gate closed the first encode_control_words call puts out zeros and then opens it,
    // so the word waits for the next call.
    if (op.close_gate) engine_state.transfer.gate = 0;
    engine_state.transfer.awaited.store(static_cast<int>(op.pending), std::memory_order_relaxed);
    // The request is armed before the release store below, so a callback that reads the transfer
    // state with acquire also sees position, count and flag. Arming later could show it a transfer
    // with nothing to send.
    arm();
    engine_state.io_command_state.store(engine::kTransfer, std::memory_order_release);
    engine_state.run_done.store(0, std::memory_order_release);
    const std::int64_t buffers_before = engine_state.buffer_count.load(std::memory_order_acquire);
    // The instrument's own pacing after a reset, not a wait for the driver.
    if (paced) pause_ms(10);
    const auto started = Clock::now();
    start_asio_stream();
    // Read-back also waits out the instrument's own answer time.
    const long bound = link_wait_bound_ms(op.pending == Pending::read_back ? 19200 * 2 : 0);
    // A stream that has delivered no buffer at all is broken once the first
    // buffer is well overdue; a busy machine may take longer than one pause.
    const long first_buffer_ms =
        static_cast<long>(sys::scaled_ms(200 + 3000L * engine_state.asio_host.preferred_buffer /
                                                   std::max(engine_state.sample_rate, 1)));
    const auto sent = [&] { return !still_pending(op.pending); };
    // The first wait is short: at 48000 samples per second and a buffer of 512 its limit before
    // scaling is 200 + 32 = 232 ms. The full bound follows only if buffers have come or may still
    // come.
    bool done = engine_state.link_wake.wait_until(
        sent, started + milliseconds(std::min(first_buffer_ms, bound)));
    // Buffers from a thread of ours (the simulated interface) are late, not
    // lost, while the machine has not run it: they get the whole bound.
    if (!done && (engine_state.buffer_count.load(std::memory_order_acquire) != buffers_before ||
                  audio::buffers_still_coming()))
        done = engine_state.link_wake.wait_until(sent, started + milliseconds(bound));
    if (!done) {
        take_broken_link_path(op.message, op.caption);
        return false;
    }
    // The stream is stopped only after run_done reports the end of the run; a missing report
    // counts as a broken link too.
    engine_state.io_command_state.store(engine::kTransferEnd, std::memory_order_release);
    if (!wait_flag(engine_state.run_done, link_wait_bound_ms(0))) {
        take_broken_link_path(op.message, op.caption);
        return false;
    }
    stop_asio_and_settle();
    if (paced) pause_ms(10);
    return true;
}

void arm_block(int count) {
    engine_state.transfer.position = 0;
    engine_state.transfer.count = count;
}

void arm_data_block() {
    arm_block(z950::kDataBlockWords);
    engine_state.transfer.data_pending.store(1);
}

void arm_io_block() {
    arm_block(z950::kIoBlockWords);
    engine_state.transfer.io_pending.store(1);
}

std::uint32_t table_word(int index) {
    return engine_state.control_word_table[std::min(index, engine::kWordTableSize - 1)];
}

}  // namespace

bool transfer_still_pending() {
    return still_pending(
        static_cast<Pending>(engine_state.transfer.awaited.load(std::memory_order_relaxed)));
}

void send_data_block() {
    transfer(kDataBlock, false, arm_data_block);
}

void send_data_block_paced() {
    transfer(kDataBlockPaced, true, arm_data_block);
}

void send_reset_word() {
    transfer(kReset, false, [] { engine_state.transfer.reset_pending.store(1); });
}

// The requests are 1 and 2 rather than 1 and 0, since 0 in mode_request means nothing to send.
void send_mode_word(int mode) {
    if (mode == 1)
        transfer(kMode, false, [] { engine_state.transfer.mode_request.store(1); });
    else
        transfer(kMode, false, [] { engine_state.transfer.mode_request.store(2); });
}

void send_io_block() {
    transfer(kIoBlock, false, arm_io_block);
}

// Completion hangs on read_back, not on the block. If the block ends first, the data line goes on
// through the table and repeats its last entry until an answer or the timeout changes read_back.
int send_io_block_read_status() {
    transfer(kReadStatus, false, [] {
        arm_io_block();
        engine_state.transfer.read_back.store(1);
    });
    return engine_state.transfer.read_back.load() == 0 ? 0 : -1;
}

// i2c_state goes 3, 2, -1 for begin and 1, 4, -1 for end, all within one sample of
// encode_control_words.
void send_i2c_enable_begin() {
    transfer(kI2cBegin, false, [] { engine_state.transfer.i2c_state.store(3); });
}

void send_i2c_enable_end() {
    transfer(kI2cEnd, false, [] { engine_state.transfer.i2c_state.store(1); });
}

// Keeps the I/O block between mode words 1 and 0, and those between the I2C begin and end words.
void write_instrument_outputs() {
    send_i2c_enable_begin();
    send_mode_word(1);
    send_io_block();
    send_mode_word(0);
    send_i2c_enable_end();
}

int read_instrument_inputs() {
    // A lost buffer can take the request or the answer with it: such a miss
    // is asked again, a few times, before it counts as the instrument's.
    constexpr int kTries = 3;
    int r = -1;
    for (int attempt = 0; attempt < kTries && !engine_state.link_broken.load(); ++attempt) {
        const std::int64_t lost = engine_state.lost_buffers.load(std::memory_order_acquire);
        // Restarts the sample count in ring 4, from which decode_instrument_status takes its
        // timeout; an old count could end the new read at once.
        reset_aux_record_channels();
        send_mode_word(1);
        r = send_io_block_read_status();
        send_mode_word(0);
        // A miss is repeated only if a buffer was lost during this attempt. Mode word 0 has been
        // requested by then in either case.
        if (r == 0 || engine_state.lost_buffers.load(std::memory_order_acquire) == lost) break;
    }
    return r == 0 ? 0 : -1;
}

// Writes one word per sample, and zero where nothing is due. Position and flags live in
// engine_state.transfer, so a block may span several calls; a data block goes before an I/O block
// when both are pending.
void encode_control_words(std::int32_t* out, int line, int n) {
    TransferState& t = engine_state.transfer;
    const bool data_line = line == z950::kDataLine;
    for (int j = 0; j < n; ++j) {
        std::uint32_t w = 0;
        if (t.gate) {
            if (data_line) {
                const int i2c = t.i2c_state.load(std::memory_order_relaxed);
                if (i2c == 3) {
                    w = z950::kI2cEnableBegin;
                    t.i2c_state.store(2, std::memory_order_relaxed);
                } else if (i2c == 1) {
                    w = z950::kI2cEnableEnd;
                    t.i2c_state.store(4, std::memory_order_relaxed);
                }
                const bool data = t.data_pending.load(std::memory_order_relaxed) != 0;
                const bool io = t.io_pending.load(std::memory_order_relaxed) != 0;
                const int base = data ? 0 : z950::kIoBlockFirst;
                if (data || io || t.read_back.load(std::memory_order_relaxed) == 1) {
                    w = table_word(base + t.position);
                    if (base + t.position < engine::kWordTableSize - 1) ++t.position;
                }
                // With a count of 8, positions 0 to 7 go out as table words. The ninth sample
                // raises position to 9, so the end word replaces the entry just read and the flag
                // is cleared. The index base + count must lie below the table's last entry,
                // because position stops advancing there.
                if ((data || io) && t.position >= t.count + 1) {
                    w = z950::kEndOfBlock;
                    (data ? t.data_pending : t.io_pending).store(0, std::memory_order_release);
                }
                const int i2c_now = t.i2c_state.load(std::memory_order_relaxed);
                if (i2c_now == 2 || i2c_now == 4) t.i2c_state.store(-1, std::memory_order_release);
            } else {
                const int request = t.mode_request.load(std::memory_order_relaxed);
                if (request == 1 || request == 2) {
                    w = request == 1 ? z950::kWordOn : z950::kWordOff;
                    t.mode_request.store(0, std::memory_order_release);
                }
                // Tested after the mode request, so a reset pending in the same sample replaces
                // the mode word.
                if (t.reset_pending.load(std::memory_order_relaxed)) {
                    w = z950::kResetWord;
                    t.reset_pending.store(0, std::memory_order_release);
                }
            }
        }
        out[j] = static_cast<std::int32_t>(w);
    }
    t.gate = 1;
}

// ORs the low four bits of the buffer's status words and adds 128 when bit 24 of the latest one is
// set. Words with 1 and 4 thus give 5, or 133 with that bit in the second.
void decode_instrument_status(const std::int32_t* in, int n) {
    RingDescriptor& d = engine_state.ring[4];
    int count = d.position.load(std::memory_order_relaxed);
    unsigned collected = 0;
    for (int j = 0; j < n; ++j) {
        if (count < d.limit) ++count;
        const auto w = static_cast<std::uint32_t>(in[j]);
        if (!z950::is_status_word(w)) continue;
        collected |= z950::status_bits(w) & 0xFu;
        engine_state.instrument_status.store(static_cast<int>(collected + 128 * ((w >> 24) & 1u)),
                                             std::memory_order_relaxed);
        // The status is stored before this release store, so a waiter that sees read_back at 0
        // through an acquire load reads a status that belongs to it.
        engine_state.transfer.read_back.store(0, std::memory_order_release);
    }
    d.position.store(count, std::memory_order_release);
    // Only a read that is still waiting times out: an answer already taken stays.
    int waiting = 1;
    // The count runs across buffers since the last reset: 19200 samples are 0.4 s at 48000 and 0.1
    // s at 192000.
    if (count > 19200) engine_state.transfer.read_back.compare_exchange_strong(waiting, -1);
}
