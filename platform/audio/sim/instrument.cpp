/*
 * Plays the instrument's end of a word protocol, one sample of the data and mode lines per call of
 * step. Step sends a due answer, then applies the mode word, then feeds the data word to the block
 * in progress; end_block latches a complete block into bits_ and starts the countdown to the
 * answer. The member count_ carries the block state from sample to sample, and publish copies the
 * bits into atomics for other threads. The decode functions stand apart and turn such bits into
 * ranges, inputs and a fixture number.
 */
#include "platform/audio/sim/instrument.h"

#include <algorithm>

namespace audio::sim {

using namespace z950;

// Collects the channel's bits into one pattern and compares it with the pattern of each code, from
// 4 upward, so the lowest code wins where two share a pattern. A negative q position means the
// channel has no such bit, and it counts as off.
int decode_range(int channel, const std::array<bool, kSwitchBits>& bits, int model) {
    const ChannelBits& cb = kChannelBits[channel];
    RangeBits shown;
    shown.p = bits[cb.p];
    shown.q = cb.q >= 0 && bits[cb.q];
    for (int i = 0; i < 8; ++i)
        if (bits[cb.r0 + i]) shown.r = static_cast<std::uint8_t>(shown.r | (1u << i));
    for (int code = 4; code <= kLastRangeCode; ++code) {
        RangeBits b = range_bits(channel, code, model);
        if (b.p == shown.p && b.q == shown.q && b.r == shown.r) return code;
    }
    return 0;
}

Routing decode_routing(const std::array<bool, kSwitchBits>& bits, int model, bool swapped) {
    Routing r;
    for (int ch = 0; ch < kChannels; ++ch) r.range_code[ch] = decode_range(ch, bits, model);
    // A multiplexer relay switches its channel from the first group of
    // inputs (11, 12, 13) to the second (21, 22, 23), or back when swapped.
    auto second = [&](int bit) { return bits[bit] != swapped; };
    // Sockets 0 to 5 stand for inputs 11, 12, 13, 21, 22, 23, so the second group lies three
    // higher: with the bit set and no swap, channel A reads socket 3, which is input 21.
    r.socket[kChannelA] = second(kMuxA) ? 3 : 0;
    r.socket[kChannelB] = second(kMuxB) ? 4 : 1;
    r.socket[kChannelC] = -1;
    r.socket[kChannelD] = second(kMuxD) ? 5 : 2;
    r.output_b = bits[kOutputSelect];
    // The two lines form a number from 0 to 3. Both 0 and 1 give fixture 0, 2 gives 1 and 3 gives
    // 2.
    int select = (bits[kSystemSelect1] ? 1 : 0) | (bits[kSystemSelect2] ? 2 : 0);
    r.system = select == 0 ? 0 : select - 1;
    return r;
}

void Instrument::reset() {
    bits_.fill(false);
    reset_word();
}

void Instrument::reset_word() {
    for (int i = 0; i < kDataBlockWords; ++i) bits_[i] = false;
    count_ = -1;
    mode_ = 0;
    i2c_ = false;
    reply_in_ = -1;
    publish();
}

void Instrument::lines_stopped() {
    // A block already being skipped has a negative count and was counted as an error before. The
    // reset of count_ must follow, because error leaves it at kSkipping.
    if (count_ >= 0) error(ProtocolError::gap_in_block);
    count_ = -1;
    reply_in_ = -1;
}

std::array<bool, kSwitchBits> Instrument::published_bits() const {
    std::uint64_t low = published_low_.load(std::memory_order_acquire);
    std::uint8_t high = published_high_.load(std::memory_order_acquire);
    std::array<bool, kSwitchBits> b{};
    for (int i = 0; i < 64; ++i) b[i] = (low >> i) & 1;
    for (int i = 0; i < kIoBlockWords; ++i) b[64 + i] = (high >> i) & 1;
    return b;
}

void Instrument::publish() {
    std::uint64_t low = 0;
    std::uint8_t high = 0;
    for (int i = 0; i < 64; ++i)
        if (bits_[i]) low |= std::uint64_t{1} << i;
    for (int i = 0; i < kIoBlockWords; ++i)
        if (bits_[64 + i]) high = static_cast<std::uint8_t>(high | (1u << i));
    published_low_.store(low, std::memory_order_release);
    published_high_.store(high, std::memory_order_release);
}

void Instrument::error(ProtocolError e) {
    // Inside a block the rest of it is skipped, so that one fault counts once.
    count_ = count_ >= 0 ? kSkipping : -1;
    quiet_ = 0;
    counters_.errors.fetch_add(1, std::memory_order_relaxed);
    counters_.last_error.store(e, std::memory_order_relaxed);
}

void Instrument::end_block(Step& s, int reply_delay) {
    int n = count_;
    // Cleared before the length check, so that an error raised below does not start skipping: the
    // end word has already closed this block.
    count_ = -1;
    if (mode_ == 0 && n == kDataBlockWords) {
        for (int i = 0; i < kDataBlockWords; ++i) bits_[i] = block_[i];
        counters_.data_blocks.fetch_add(1, std::memory_order_relaxed);
        s.bits_changed = true;
        publish();
    } else if (mode_ == 1 && n == kIoBlockWords) {
        if (i2c_) {
            // Taken before the new bits overwrite the line, since the rise and fall flags need
            // both states.
            bool was_measuring = bits_[kMeasuringLine];
            for (int i = 0; i < kIoBlockWords; ++i) bits_[kIoBlockFirst + i] = block_[i];
            s.measuring_line_rose = !was_measuring && bits_[kMeasuringLine];
            s.measuring_line_fell = was_measuring && !bits_[kMeasuringLine];
            s.bits_changed = true;
            publish();
        }
        counters_.io_blocks.fetch_add(1, std::memory_order_relaxed);
        // One less than the delay, because step tests for zero before it counts down: a delay of 1
        // stores 0 and the answer goes out at the next sample.
        if (reply_delay >= 0) reply_in_ = std::max(reply_delay, 1) - 1;
    } else {
        error(ProtocolError::block_length);
    }
}

Instrument::Step Instrument::step(std::uint32_t data, std::uint32_t mode, unsigned pressed,
                                  bool bit7, int reply_delay) {
    Step s;
    // Runs before the words of this sample are read, so a reset word arriving now no longer stops
    // an answer that is due. After sending, the count stands at -1, which means none pending.
    if (reply_in_ >= 0 && reply_in_-- == 0) {
        s.status = make_status_word(pressed, bit7);
        counters_.status_words.fetch_add(1, std::memory_order_relaxed);
    }

    // The mode is settled before the data word, so a change in the same sample as an end word
    // already applies to that block. A zero keeps the mode.
    if (mode == kWordOn) {
        mode_ = 1;
    } else if (mode == kWordOff) {
        mode_ = 0;
    } else if (mode == kResetWord) {
        reset_word();
        counters_.resets.fetch_add(1, std::memory_order_relaxed);
        s.bits_changed = true;
    } else if (mode != 0) {
        error(ProtocolError::unknown_word);
    }

    if (count_ == kSkipping) {
        // A broken block is over at its end word or when the line goes quiet.
        quiet_ = data == 0 ? quiet_ + 1 : 0;
        if (data == kEndOfBlock || quiet_ >= 2) count_ = -1;
    } else if (count_ >= 0) {
        if (data == kWordOn || data == kWordOff) {
            // The block array is full at 64 words, so the 65th must be refused before it is
            // stored.
            if (count_ == kDataBlockWords)
                error(ProtocolError::block_too_long);
            else
                block_[count_++] = data == kWordOn;
        } else if (data == kEndOfBlock) {
            end_block(s, reply_delay);
        } else {
            error(data == 0 ? ProtocolError::gap_in_block : ProtocolError::unknown_word);
        }
    } else if (data == kWordOn || data == kWordOff) {
        block_[0] = data == kWordOn;
        count_ = 1;
    } else if (data == kI2cEnableBegin) {
        i2c_ = true;
    } else if (data == kI2cEnableEnd) {
        i2c_ = false;
    } else if (data != 0) {
        // An end word with no block open counts as a block of the wrong length. The count stays at
        // -1, so the next bit word can open a block.
        error(data == kEndOfBlock ? ProtocolError::block_length : ProtocolError::unknown_word);
    }
    return s;
}

}  // namespace audio::sim
