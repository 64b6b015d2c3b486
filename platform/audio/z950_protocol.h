#pragma once
// The Z950 instrument link as the program and the instrument both see it:
// control words on outputs 5 and 6, status words on input 5, the meaning of
// each switch bit, the input range codes with their bit patterns, factory
// correction factors and full scales, and the level scales of the outputs
// and inputs. Shared by the engine's encoder and the simulated instrument.

#include <array>
#include <cstdint>

namespace z950 {

// Words. A word is one 32-bit little-endian sample; zero samples lie between.
inline constexpr std::uint32_t kWordOn = 0xCFC00000;      // bit 1 in a block, mode word 1
inline constexpr std::uint32_t kWordOff = 0xCF000000;     // bit 0 in a block, mode word 0
inline constexpr std::uint32_t kEndOfBlock = 0x8F000000;  // on the data line
inline constexpr std::uint32_t kResetWord = 0x8F000000;   // on the mode line
inline constexpr std::uint32_t kI2cEnableBegin = 0x02F00000;
inline constexpr std::uint32_t kI2cEnableEnd = 0x04F00000;

// Channel indexes (0-based) of the lines on the audio interface.
inline constexpr int kDataLine = 4;    // output 5
inline constexpr int kModeLine = 5;    // output 6
inline constexpr int kStatusLine = 4;  // input 5

// The word table: data block 0..63, I/O block 64..71, 72..79 never set.
inline constexpr int kWordTableSize = 80;
inline constexpr int kDataBlockWords = 64;
inline constexpr int kIoBlockFirst = 64;
inline constexpr int kIoBlockWords = 8;
inline constexpr int kSwitchBits = kIoBlockFirst + kIoBlockWords;

// Switch bits (word numbers of the table).
enum Bit : int {
    kOutputSelect = 4,  // on: output B
    kMuxD = 5,
    kMuxB = 6,
    kMuxA = 7,
    kPhantom3 = 36,
    kPhantomInput2 = 37,
    kPhantomInput1 = 38,
    kRate192k = 52,
    kRate96k = 53,
    kSystemSelect2 = 64,  // second line
    kSystemSelect1 = 65,  // first line
    kResultLine3 = 66,
    kResultLine2 = 67,
    kResultLine1 = 68,
    kResultLine0 = 69,
    kSpareLine = 70,
    kMeasuringLine = 71,
};

// Measuring channels A..D: the interface input each one arrives on (0-based)
// and the bits of its range switches. Channel C has no Q bit.
enum Channel : int { kChannelA = 0, kChannelB = 1, kChannelC = 2, kChannelD = 3 };
inline constexpr int kChannels = 4;

struct ChannelBits {
    int held_off_first;  // four bits held off
    int p, q;            // q is -1 for channel C
    int r0;              // r0..r7 follow
};
inline constexpr std::array<ChannelBits, kChannels> kChannelBits{{
    {48, 54, 55, 56},  // A
    {16, 22, 23, 24},  // B
    {32, 39, -1, 40},  // C
    {0, 20, 21, 8},    // D
}};
// Interface inputs (0-based) of channels A..D: inputs 1, 4, 2, 3.
inline constexpr std::array<int, kChannels> kChannelInput{0, 3, 1, 2};

// Input range codes 3..17; code 3 is the range without correction factor.
inline constexpr int kFirstRangeCode = 3;
inline constexpr int kLastRangeCode = 17;

struct RangeBits {
    bool p = false, q = false;
    std::uint8_t r = 0;  // bit i is r_i
};

namespace detail {
constexpr std::uint8_t r(int a = -1, int b = -1, int c = -1, int d = -1, int e = -1) {
    std::uint8_t v = 0;
    for (int i : {a, b, c, d, e})
        if (i >= 0) v = static_cast<std::uint8_t>(v | (1u << i));
    return v;
}
struct AbdRow {
    bool p0, p1, q;
    std::uint8_t both, add0, add1, add0_b;  // add0_b: model 0 on channel B
};
// Codes 3..17 of channels A, B and D.
inline constexpr std::array<AbdRow, 15> kAbd{{
    {true, true, false, 0, 0, 0, 0},                                    // 3
    {true, true, false, 0, 0, 0, 0},                                    // 4
    {true, true, false, r(7), 0, 0, 0},                                 // 5
    {true, false, false, 0, r(5), r(6), r(5)},                          // 6
    {true, true, true, 0, 0, 0, 0},                                     // 7
    {false, true, true, 0, 0, r(7), 0},                                 // 8
    {true, true, true, r(6), r(7), r(5), r(7)},                         // 9
    {false, false, true, 0, r(7), r(5), r(7)},                          // 10
    {false, false, true, 0, r(5, 7), r(4), r(5, 7)},                    // 11
    {false, false, true, r(4, 6), r(7), r(5), 0},                       // 12
    {false, false, true, r(3), r(7), r(5), r(7)},                       // 13
    {false, false, true, r(3), r(5, 7), r(4), r(5, 7)},                 // 14
    {false, false, true, r(3, 4), r(7), r(5), r(7)},                    // 15
    {false, false, true, 0, r(3, 4, 5, 6, 7), r(2), r(3, 4, 5, 6, 7)},  // 16
    {false, false, true, r(2, 4), r(7), r(6), r(7)},                    // 17
}};
// Codes 3..17 of channel C (both models): P and the range bits.
inline constexpr std::array<RangeBits, 15> kC{{
    {false, false, 0},
    {false, false, 0},
    {false, false, 0},
    {false, false, r(7)},
    {false, false, r(7)},
    {true, false, 0},
    {true, false, 0},
    {true, false, r(7)},
    {true, false, r(5, 7)},
    {true, false, r(4, 5)},
    {true, false, r(3, 6)},
    {true, false, r(3, 5, 7)},
    {true, false, r(3, 4, 7)},
    {true, false, r(3, 4, 5, 6, 7)},
    {true, false, r(2, 4)},
}};
}  // namespace detail

// The switch pattern of a range code 3..17 on a channel; `model` is the
// instrument variant (hardware key p39). Other codes give the code-3 pattern.
constexpr RangeBits range_bits(int channel, int code, int model) {
    if (code < kFirstRangeCode || code > kLastRangeCode) code = kFirstRangeCode;
    int i = code - kFirstRangeCode;
    if (channel == kChannelC) return detail::kC[i];
    const detail::AbdRow& row = detail::kAbd[i];
    RangeBits b;
    b.p = model == 0 ? row.p0 : row.p1;
    b.q = row.q;
    std::uint8_t add = model != 0 ? row.add1 : channel == kChannelB ? row.add0_b : row.add0;
    b.r = static_cast<std::uint8_t>(row.both | add);
    return b;
}

// Factory correction factors of codes 4..17 (code 3 and others: 1.0), by
// channel and model; the program multiplies each captured sample by them.
constexpr double range_factor(int channel, int code, int model) {
    constexpr std::array<double, 14> a0{1.42,   0.925,  1.0421, 1.0365, 0.9539, 1.0507, 0.9716,
                                        0.9886, 1.0268, 1.0046, 1.0,    0.9616, 0.96,   0.9141};
    constexpr std::array<double, 14> a1{2.0,    1.304,  0.8768, 1.4615, 0.941,  1.0651, 1.0,
                                        1.0222, 1.0675, 1.0046, 0.988,  0.9616, 1.065,  1.0};
    constexpr std::array<double, 14> bd1{2.0,    1.304,  0.8768, 1.4615, 0.941,  1.0651, 1.0,
                                         0.9886, 1.0675, 1.0046, 0.988,  0.9616, 1.065,  1.0};
    constexpr std::array<double, 14> c{0.6851, 1.3702, 0.697,  1.104, 0.9716, 1.9388, 1.0,
                                       1.0081, 0.9441, 0.9173, 1.0,   0.9772, 0.9016, 1.0};
    if (code < 4 || code > kLastRangeCode) return 1.0;
    int i = code - 4;
    if (channel == kChannelC) return c[i];
    if (model == 0) return a0[i];  // A, B and D share the model-0 set
    return channel == kChannelA ? a1[i] : bd1[i];
}

// Full-scale input of each range code 0..17 in volts RMS: a signal at full
// scale reads as the level ratio 1.
inline constexpr std::array<double, 18> kRangeFullScale{
    100, 50, 31.6, 20, 10, 5, 3.16, 2, 1, 0.5, 0.316, 0.2, 0.1, 0.05, 0.0316, 0.02, 0.01, 0.00316};

// Input scale: a captured RMS value x (24-bit samples after the range
// factor) reads as the level ratio kLevelFactor * level_k * x * 1.414 / 8388607.
inline constexpr double kLevelFactor = 0.965;
inline constexpr double kFullScale24 = 8388607;
inline constexpr double kCrest = 1.414;
constexpr double level_k(int channel, int model) {
    return model == 1 && channel != kChannelC ? 1.4125 : 2.0;
}

// Output scale: a tone with the peak kGeneratorScale * (2^31 - 1) is the
// output level 0 dB, kOutputVolts RMS from the instrument's amplifier.
inline constexpr double kGeneratorScale = 0.4833;
inline constexpr double kOutputVolts = 14.0;
inline constexpr double kSenseResistor = 0.05;  // ohm, in series with each output

// Status word on input 5: byte 3 is 0xFA or 0xFB; byte 2 shifted right by
// one holds the four start inputs, active low; bit 0 of byte 3 is status bit 7.
inline constexpr std::uint32_t kStatusTag = 0xFA;
constexpr bool is_status_word(std::uint32_t w) {
    return (w >> 25) == (kStatusTag >> 1);
}
// `pressed`: bit i set while start input i is active; `bit7`: the external
// amplifier (setup switch).
constexpr std::uint32_t make_status_word(unsigned pressed, bool bit7) {
    std::uint32_t byte2 = ((~pressed) & 0xFu) << 1;
    return ((kStatusTag | (bit7 ? 1u : 0u)) << 24) | (byte2 << 16);
}
// The status bits a word shows: active inputs in bits 0..3, bit 7.
constexpr unsigned status_bits(std::uint32_t w) {
    unsigned inputs = (~((w >> 16) & 0xFFu) >> 1) & 0xFu;
    return inputs | ((w >> 24) & 1u) << 7;
}

}  // namespace z950
