// The simulated instrument: what it makes of the words on outputs 5 and 6,
// alone and through the host interface, and the status words it answers.

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/sim/instrument.h"
#include "platform/audio/z950_protocol.h"
#include "sim_host.h"

namespace {

using namespace z950;
using audio::sim::Instrument;
using audio::sim::ProtocolError;
using simtest::Samples;

// Feeds words to the simulated instrument sample by sample and checks the switch bits, counters
// and status words that result. Feed steps an Instrument directly, so a test can name the exact
// sample of an answer. The Transfers tests send the same blocks through SimHost, where each
// transfer is a stream of its own and the loop delay adds to the answer's position. A block is a
// run of words closed by an end word, and the mode in force decides which kind of block is
// accepted, so mode and bus words have to go ahead of it.
std::array<std::uint32_t, kWordTableSize> table_for(std::array<int, kChannels> codes, int model) {
    return simtest::word_table(codes, model);
}

// Runs one instrument step per send() and keeps what a test looks at later. The sample count goes
// up only after the result is stored, so status_at is the index of the step that answered, and
// sample - 1 right after block() is the index of the end word.
struct Feed {
    Instrument ins;
    int status_at = -1;  // sample of the last status word
    std::uint32_t status = 0;
    int sample = 0;
    bool fell = false;
    unsigned pressed = 0;

    // Zero on a line means no word, so mode and bus keep their state over it. The fixed 50 is the
    // delay of the answer in samples, counted from the end word.
    void send(std::uint32_t data, std::uint32_t mode = 0) {
        auto st = ins.step(data, mode, pressed, false, 50);
        if (st.status) {
            status = st.status;
            status_at = sample;
        }
        // Sticky, because the step that reports the fall lies inside a block and the test looks
        // only after the whole block has gone out.
        fell = fell || st.measuring_line_fell;
        ++sample;
    }
    // Sends the words on consecutive samples, since a zero between two of them would count as a
    // gap and break the block.
    void block(const std::array<std::uint32_t, kWordTableSize>& t, int first, int count) {
        for (int i = 0; i < count; ++i) send(t[first + i]);
        send(kEndOfBlock);
    }
    void idle(int n) {
        for (int i = 0; i < n; ++i) send(0);
    }
};

TEST(Instrument, DataBlockInModeZeroSetsTheRangesAndSwitches) {
    for (int model : {0, 1}) {
        Feed f;
        f.ins.reset();
        auto t = table_for({16, 12, 9, 5}, model);
        t[kMuxB] = kWordOn;
        t[kOutputSelect] = kWordOn;
        t[kRate192k] = kWordOn;
        f.idle(3);
        f.block(t, 0, kDataBlockWords);
        EXPECT_EQ(f.ins.counters().data_blocks, 1);
        EXPECT_EQ(f.ins.counters().errors, 0);
        for (int i = 0; i < kDataBlockWords; ++i) EXPECT_EQ(f.ins.bits()[i], t[i] == kWordOn) << i;
        auto r = audio::sim::decode_routing(f.ins.bits(), model);
        EXPECT_EQ(r.range_code, (std::array<int, 4>{16, 12, 8, 5}));  // C's 9 shares 8's switches
        EXPECT_EQ(r.socket[kChannelA], 0);
        EXPECT_EQ(r.socket[kChannelB], 4);  // input 22
        EXPECT_TRUE(r.output_b);
    }
}

TEST(Instrument, IoBlockNeedsModeOneAndTheI2cBusAndIsAnswered) {
    Feed f;
    f.ins.reset();
    f.pressed = 0b1001;
    auto t = table_for({3, 3, 3, 3}, 0);
    t[kResultLine2] = kWordOn;
    t[kMeasuringLine] = kWordOn;
    t[kSystemSelect2] = kWordOn;

    // Mode 1 without the bus: answered, lines unchanged.
    f.send(0, kWordOn);
    f.block(t, kIoBlockFirst, kIoBlockWords);
    // The last step sent was the end word, from which the answer's delay runs.
    int end = f.sample - 1;
    f.idle(60);
    // With eight words in the block, the mode word is sample 0, the words are 1 to 8 and the end
    // word is 9, so the answer falls on sample 59. The 60 idle samples run to 69 and cover it.
    EXPECT_EQ(f.status_at, end + 50);
    EXPECT_EQ(status_bits(f.status), 0b1001u);
    EXPECT_FALSE(f.ins.bits()[kMeasuringLine]);

    // The full write: bus on, mode 1, block, mode 0, bus off.
    f.send(kI2cEnableBegin);
    // Mode 1 still holds from the first send of this test, as no mode word has come since. Only
    // the bus was lacking, and the same block now reaches the lines.
    f.block(t, kIoBlockFirst, kIoBlockWords);
    f.send(0, kWordOff);
    f.send(kI2cEnableEnd);
    EXPECT_TRUE(f.ins.bits()[kResultLine2]);
    EXPECT_TRUE(f.ins.bits()[kMeasuringLine]);
    EXPECT_EQ(audio::sim::decode_routing(f.ins.bits(), 0).system, 1);
    // The block sent with the bus off counts as well: it was well formed and answered, it just
    // moved no lines.
    EXPECT_EQ(f.ins.counters().io_blocks, 2);
    EXPECT_EQ(f.ins.counters().errors, 0);

    // The measuring line going off is reported once.
    t[kMeasuringLine] = kWordOff;
    // The write before ended in mode 0 with the bus off, so both have to be set again before the
    // lines can change.
    f.send(kI2cEnableBegin);
    f.send(0, kWordOn);
    f.block(t, kIoBlockFirst, kIoBlockWords);
    EXPECT_TRUE(f.fell);
}

TEST(Instrument, ResetClearsTheDataBlockAndThePendingAnswerButNotTheLines) {
    Feed f;
    f.ins.reset();
    auto t = table_for({7, 7, 7, 7}, 0);
    t[kResultLine0] = kWordOn;
    f.block(t, 0, kDataBlockWords);
    // The two lines are independent, so the bus word and the mode word can share one sample.
    f.send(kI2cEnableBegin, kWordOn);
    f.block(t, kIoBlockFirst, kIoBlockWords);
    // The reset comes one sample after the end word, 49 samples before the answer would be due.
    // The 100 idle samples then run well past that point, so an answer that survived the reset
    // would set status_at.
    f.send(0, kResetWord);
    f.idle(100);
    EXPECT_EQ(f.status_at, -1);
    EXPECT_EQ(f.ins.mode(), 0);
    EXPECT_FALSE(f.ins.i2c_enabled());
    // This line was set by the I/O block and keeps its state, while the bits of the data block
    // below are all cleared.
    EXPECT_TRUE(f.ins.bits()[kResultLine0]);
    for (int i = 0; i < kDataBlockWords; ++i) EXPECT_FALSE(f.ins.bits()[i]);
    EXPECT_EQ(f.ins.counters().resets, 1);
}

TEST(Instrument, AStopInsideABlockBreaksIt) {
    Feed f;
    f.ins.reset();
    auto t = table_for({3, 3, 3, 3}, 0);
    // No end word follows, so the block is still open when the lines stop.
    for (int i = 0; i < 20; ++i) f.send(t[i]);
    f.ins.lines_stopped();
    EXPECT_EQ(f.ins.counters().errors, 1);
    EXPECT_EQ(f.ins.counters().last_error, ProtocolError::gap_in_block);
    // The 20 words from before the stop must not count towards this block. If they did, its length
    // would be wrong and it would not load.
    f.block(t, 0, kDataBlockWords);
    EXPECT_EQ(f.ins.counters().data_blocks, 1);
}

// One faulty stream, given as a data and a mode word per sample, with the single error it must
// raise.
struct BadStream {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> samples;  // data, mode
    ProtocolError error;
};

// Builds a block of n "on" words and its end word. A mode word, if given, gets a sample of its own
// in front, so that the mode is already in force at the first data word.
std::vector<std::pair<std::uint32_t, std::uint32_t>> words(int n, std::uint32_t mode_first = 0) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    if (mode_first) v.push_back({0, mode_first});
    for (int i = 0; i < n; ++i) v.push_back({kWordOn, 0});
    v.push_back({kEndOfBlock, 0});
    return v;
}

// Each case gets a fresh instrument, so its counters hold that fault alone. The two length cases
// use counts that would suit the other mode: 8 words belong to mode 1 and 64 to mode 0.
TEST(Instrument, CountsEveryProtocolErrorAndRecovers) {
    std::vector<BadStream> cases{
        {"unknown word on the data line", {{0x12345678, 0}}, ProtocolError::unknown_word},
        {"unknown word on the mode line", {{0, 0x8FC00000}}, ProtocolError::unknown_word},
        {"gap inside a block",
         {{kWordOn, 0}, {0, 0}, {kWordOn, 0}, {kEndOfBlock, 0}},
         ProtocolError::gap_in_block},
        {"65 words", words(65), ProtocolError::block_too_long},
        {"8 words in mode 0", words(8), ProtocolError::block_length},
        {"64 words in mode 1", words(64, kWordOn), ProtocolError::block_length},
        {"end without words", {{kEndOfBlock, 0}}, ProtocolError::block_length},
        {"I2C word inside a block",
         {{kWordOn, 0}, {kI2cEnableBegin, 0}},
         ProtocolError::unknown_word},
    };
    for (const auto& c : cases) {
        Feed f;
        f.ins.reset();
        for (auto [d, m] : c.samples) f.send(d, m);
        // Exactly one error per stream: in the gap case the word and the end word after the gap
        // must not be counted as further errors, nor the end word after 65 words.
        EXPECT_EQ(f.ins.counters().errors, 1) << c.what;
        EXPECT_EQ(f.ins.counters().last_error, c.error) << c.what;
        EXPECT_EQ(f.ins.counters().data_blocks, 0) << c.what;
        // The next good data block still loads.
        f.send(0, kWordOff);
        f.idle(2);
        f.block(table_for({10, 10, 10, 10}, 0), 0, kDataBlockWords);
        EXPECT_EQ(f.ins.counters().data_blocks, 1) << c.what;
    }
}

TEST(Protocol, RangeSwitchesOfTheEdgeCases) {
    // Channel A, code 16: model 0 has r3..r7, model 1 only r2.
    RangeBits a0 = range_bits(kChannelA, 16, 0), a1 = range_bits(kChannelA, 16, 1);
    EXPECT_FALSE(a0.p);
    EXPECT_TRUE(a0.q);
    // Bit n of r is switch rn: 0xF8 is 1111 1000, bits 3 to 7, and 0x04 is bit 2 alone.
    EXPECT_EQ(a0.r, 0xF8);
    EXPECT_EQ(a1.r, 0x04);
    EXPECT_DOUBLE_EQ(range_factor(kChannelA, 16, 0), 0.96);
    EXPECT_DOUBLE_EQ(range_factor(kChannelA, 16, 1), 1.065);
    // Channel B, code 12: no r7 in model 0 (A and D have it), r5 added in model 1.
    EXPECT_EQ(range_bits(kChannelB, 12, 0).r, 0x50);
    // 0x50 is r4 and r6. Adding r7 (0x80) gives 0xD0 here, and adding r5 (0x20) gives 0x70 below.
    EXPECT_EQ(range_bits(kChannelD, 12, 0).r, 0xD0);
    EXPECT_EQ(range_bits(kChannelB, 12, 1).r, 0x70);
    // Channel C, code 3: everything off.
    RangeBits c3 = range_bits(kChannelC, 3, 0);
    EXPECT_FALSE(c3.p);
    EXPECT_EQ(c3.r, 0);
    EXPECT_DOUBLE_EQ(range_factor(kChannelC, 3, 0), 1.0);
    EXPECT_DOUBLE_EQ(range_factor(kChannelB, 11, 1), 0.9886);
}

// Several codes can set the same switches, and then the bits cannot tell them apart, so decoding
// has to settle on one. The other channels stay at code 3 while each code of one channel is tried.
TEST(Protocol, EveryRangeCodeDecodesToTheLowestCodeOfItsSwitches) {
    for (int model : {0, 1})
        for (int ch = 0; ch < kChannels; ++ch)
            for (int code = 4; code <= kLastRangeCode; ++code) {
                std::array<int, 4> codes{3, 3, 3, 3};
                codes[ch] = code;
                auto t = table_for(codes, model);
                std::array<bool, kSwitchBits> bits{};
                for (int i = 0; i < kSwitchBits; ++i) bits[i] = t[i] == kWordOn;
                int expected = code;
                // Searches downwards without stopping at a match, so the last match, the lowest
                // code, wins. For channel C, code 9 has the switches of code 8, so 8 is expected
                // for both.
                for (int lower = code - 1; lower >= 4; --lower) {
                    RangeBits a = range_bits(ch, lower, model), b = range_bits(ch, code, model);
                    if (a.p == b.p && a.q == b.q && a.r == b.r) expected = lower;
                }
                EXPECT_EQ(audio::sim::decode_range(ch, bits, model), expected)
                    << "model " << model << " channel " << ch << " code " << code;
            }
}

// The start inputs read inverted in byte 2: 0x1E has bit 1 set and shows none, 0x1C has it clear
// and shows input 0. In the top byte, 0xFB instead of 0xFA gives bit 7.
TEST(Protocol, StatusWordsAsTheEngineReadsThem) {
    // Byte 2 = 0x1C with 0xFA shows input 0 active; 0x1E with 0xFB none, bit 7.
    EXPECT_EQ(status_bits(0xFA1C0000u), 1u);
    EXPECT_EQ(status_bits(0xFB1E0000u), 128u);
    EXPECT_TRUE(is_status_word(0xFA1C0000u));
    EXPECT_TRUE(is_status_word(0xFB000000u));
    EXPECT_FALSE(is_status_word(0xCFC00000u));
    EXPECT_FALSE(is_status_word(0xF91E0000u));
    // Takes all 32 combinations of four inputs and bit 7 through make_status_word and back.
    for (unsigned pressed = 0; pressed < 16; ++pressed)
        for (bool bit7 : {false, true}) {
            std::uint32_t w = make_status_word(pressed, bit7);
            EXPECT_TRUE(is_status_word(w));
            EXPECT_EQ(status_bits(w), pressed | (bit7 ? 128u : 0u));
            EXPECT_EQ(w & 0xFFFFu, 0u);
        }
}

// Whole transfers through the host, each its own stream as the engine runs them.
class Transfers : public ::testing::Test {
  protected:
    // As a fixture member it is set up before the test body makes its host and outlives that host.
    simtest::StationDir dir;
};

using simtest::block;
using simtest::transfer;
using simtest::word;

TEST_F(Transfers, DataBlockIoBlockAndReadBack) {
    auto s = simtest::quiet_settings();
    s.status_delay = 300;
    s.ext_amplifier = true;
    simtest::SimHost host(s, 128);
    host.station().set_start_inputs(0b0110);
    int n = host.buffer_size();

    auto t = table_for({12, 4, 8, 17}, 0);
    t[kMuxA] = kWordOn;
    t[kRate96k] = kWordOn;
    t[kPhantomInput1] = kWordOn;
    t[kResultLine1] = kWordOn;
    t[kResultLine3] = kWordOn;
    t[kSystemSelect1] = kWordOn;
    std::size_t frames = 4 * n;

    // Start-up: reset, then the data block.
    transfer(host, {}, word(kResetWord, 0), frames);
    transfer(host, block(t, 0, kDataBlockWords, n), {}, frames);
    // write_instrument_outputs.
    transfer(host, word(kI2cEnableBegin, n), {}, frames);
    // This stream carries nothing but the mode word. The mode and the bus state have to survive
    // the stop between streams, or the block in the next one would not reach the lines.
    transfer(host, {}, word(kWordOn, 0), frames);
    transfer(host, block(t, kIoBlockFirst, kIoBlockWords, n), {}, frames);
    transfer(host, {}, word(kWordOff, 0), frames);
    transfer(host, word(kI2cEnableEnd, n), {}, frames);

    auto bits = host.station().switch_bits();
    for (int i = 0; i < kSwitchBits; ++i) EXPECT_EQ(bits[i], t[i] == kWordOn) << "bit " << i;
    auto r = host.station().routing();
    EXPECT_EQ(r.range_code, (std::array<int, 4>{12, 4, 8, 17}));
    EXPECT_EQ(r.socket[kChannelA], 3);  // input 21
    EXPECT_EQ(r.system, 0);
    // Held by reference, so the last check of this test sees the count as it stands after the
    // read-back.
    const auto& c = host.station().counters();
    EXPECT_EQ(c.resets, 1);
    EXPECT_EQ(c.data_blocks, 1);
    EXPECT_EQ(c.io_blocks, 1);
    EXPECT_EQ(c.errors, 0);

    // read_instrument_inputs: mode 1, the I/O block with the gate open, mode 0.
    transfer(host, {}, word(kWordOn, 0), frames);
    // 4000 frames leave room for the 300 samples of delay and the way back through the loop.
    Samples in5 = transfer(host, block(t, kIoBlockFirst, kIoBlockWords, 0), {}, 4000);
    transfer(host, {}, word(kWordOff, 0), frames);
    int found = -1;
    for (std::size_t i = 0; i < in5.size(); ++i)
        if (is_status_word(static_cast<std::uint32_t>(in5[i]))) {
            EXPECT_EQ(found, -1) << "one status word per I/O block";
            found = static_cast<int>(i);
        }
    // Has to end the test on failure, because found is used as an index below.
    ASSERT_GE(found, 0);
    // The end word went out at sample 8; the answer comes 300 samples later
    // and travels back through the loop.
    EXPECT_EQ(found, 8 + 300 + host.station().loop_delay());
    EXPECT_EQ(status_bits(static_cast<std::uint32_t>(in5[found])), 0b0110u | 128u);
    // One answer for the block that wrote the lines and one for the block of the read-back.
    EXPECT_EQ(c.status_words, 2);
}

TEST_F(Transfers, AnAnswerDueAfterTheStopIsLost) {
    auto s = simtest::quiet_settings();
    // The end word goes out at sample 8, so the answer is due around sample 2008, long after the
    // 512-frame stream has ended. The 8192 frames of the next stream would show it if it were
    // still pending.
    s.status_delay = 2000;
    simtest::SimHost host(s, 128);
    auto t = table_for({3, 3, 3, 3}, 0);
    transfer(host, {}, word(kWordOn, 0), 256);
    // The stream stops before the answer comes back; the next stream must
    // not bring it.
    transfer(host, block(t, kIoBlockFirst, kIoBlockWords, 0), {}, 512);
    Samples in5 = transfer(host, {}, {}, 8192);
    for (auto v : in5) ASSERT_FALSE(is_status_word(static_cast<std::uint32_t>(v)));
}

TEST_F(Transfers, MutedInstrumentSendsNoStatusWord) {
    auto s = simtest::quiet_settings();
    s.fault = audio::sim::Fault::no_status;
    simtest::SimHost host(s, 128);
    auto t = table_for({3, 3, 3, 3}, 0);
    transfer(host, {}, word(kWordOn, 0), 256);
    Samples in5 = transfer(host, block(t, kIoBlockFirst, kIoBlockWords, 0), {}, 20000);
    for (auto v : in5) ASSERT_FALSE(is_status_word(static_cast<std::uint32_t>(v)));
    // Shows that the block did arrive and was accepted, so the silence comes from the fault
    // setting and not from a lost block.
    EXPECT_EQ(host.station().counters().io_blocks, 1);
}

}  // namespace
