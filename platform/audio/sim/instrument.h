#pragma once
// The simulated Z950's link logic: it reads the data line (output 5) and the
// mode line (output 6) one sample at a time, keeps its switch bits, and
// answers each I/O block sent in mode 1 with a status word on input 5.
//
// Its reading of the protocol: a block is a run of bit words in consecutive
// samples closed by the end word; in mode 0 a block of 64 words loads the
// data block, in mode 1 a block of 8 words is the I/O block. The I/O block
// reaches the output lines only while the I2C bus is enabled; it is answered
// either way. The reset word clears the data block, the mode, the I2C bus and
// any pending answer; the output lines keep their state. Anything else on the lines counts as a
// protocol error and the block in progress is skipped to its end.

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/z950_protocol.h"

namespace audio::sim {

enum class ProtocolError {
    none,
    unknown_word,    // a word the line does not carry
    gap_in_block,    // a zero sample between the words of a block
    block_too_long,  // more than 64 words
    block_length,    // a block whose length does not fit the mode
};

// What the instrument's switches select, decoded from its bits.
struct Routing {
    std::array<int, z950::kChannels> range_code{};  // 4..17; 0: no range pattern
    std::array<int, z950::kChannels> socket{};      // 0..5 (inputs 11..23); channel C: -1
    bool output_b = false;
    int system = 0;  // fixture 0..2 chosen by the system-select lines
};

// `swapped`: a set multiplexer bit selects the first group of inputs.
Routing decode_routing(const std::array<bool, z950::kSwitchBits>& bits, int model,
                       bool swapped = false);
// The range code 4..17 whose pattern the channel's bits show (the lowest of
// codes that share a pattern), or 0.
int decode_range(int channel, const std::array<bool, z950::kSwitchBits>& bits, int model);

class Instrument {
  public:
    // Power-on state: every bit off, mode 0, I2C off.
    void reset();

    struct Step {
        std::uint32_t status = 0;  // a status word to send on input 5 now, or 0
        bool bits_changed = false;
        bool measuring_line_rose = false;
        bool measuring_line_fell = false;
    };
    // One sample of both lines. `pressed` and `bit7` make the status word,
    // sent `reply_delay` samples (at least 1) after the block; below 0 never.
    Step step(std::uint32_t data, std::uint32_t mode, unsigned pressed, bool bit7, int reply_delay);
    // The interface stopped: the lines went quiet, so a block in progress is
    // broken and an answer not yet sent is lost.
    void lines_stopped();
    // True while nothing is pending, so that zero samples change nothing.
    bool idle() const { return count_ == -1 && reply_in_ < 0; }

    const std::array<bool, z950::kSwitchBits>& bits() const { return bits_; }
    int mode() const { return mode_; }
    bool i2c_enabled() const { return i2c_; }

    // Counters for tests and the control panel; written by the stream thread.
    struct Counters {
        std::atomic<int> data_blocks{0}, io_blocks{0}, resets{0}, status_words{0}, errors{0};
        std::atomic<ProtocolError> last_error{ProtocolError::none};
    };
    const Counters& counters() const { return counters_; }
    // The switch bits as last latched, readable from any thread.
    std::array<bool, z950::kSwitchBits> published_bits() const;

  private:
    void reset_word();
    void error(ProtocolError e);
    void end_block(Step& s, int reply_delay);
    void publish();

    std::array<bool, z950::kSwitchBits> bits_{};
    std::array<bool, z950::kDataBlockWords> block_{};
    static constexpr int kSkipping = -2;
    int count_ = -1;  // words of the block in progress; -1 outside, kSkipping in a broken one
    int quiet_ = 0;   // zero samples in a row while skipping
    int mode_ = 0;
    bool i2c_ = false;
    int reply_in_ = -1;  // samples until the status word; -1 none pending
    Counters counters_;
    std::atomic<std::uint64_t> published_low_{0};
    std::atomic<std::uint8_t> published_high_{0};
};

}  // namespace audio::sim
