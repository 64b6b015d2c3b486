// The simulated station as a whole: timing of the loop, converters, noise,
// the fixtures of the three systems, and the test hooks.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/audio/z950_protocol.h"
#include "sim_host.h"

namespace {

using namespace z950;
using simtest::Samples;
using simtest::SimHost;

// The engine's rate correction of its loop latency (not reported by drivers).
int engine_rate_correction(double rate) {
    // In samples; the last value serves the 192000 cases below.
    return rate == 96000 ? 50 : rate == 48000 ? 90 : -40;
}

// One stream setup: sample rate, buffer size, and the extra input and output latencies given to
// the station.
struct DelayCase {
    double rate;
    int size, in_extra, out_extra;
};

class LoopDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(LoopDelay, OutputComesBackWhereTheEngineLooksForIt) {
    auto [rate, size, in_extra, out_extra] = GetParam();
    auto s = simtest::quiet_settings();
    s.sample_rate = rate;
    s.input_latency = in_extra;
    s.output_latency = out_extra;
    simtest::StationDir dir;
    SimHost host(s, size);
    // The ranges are set by a stream of their own before the click is played, with channel B on
    // code 4.
    simtest::send_data_block(host, simtest::word_table({3, 4, 3, 3}));

    int in_lat = 0, out_lat = 0;
    ASSERT_EQ(audio::get_latencies(&in_lat, &out_lat), audio::Result::ok);
    // The size taken off here is also taken off the peak position below, so the click is expected
    // at sample 1000 + in_lat + out_lat + correction of the recording.
    int loop_latency = in_lat + out_lat + engine_rate_correction(rate) - size;

    // A click on output 1 reaches the terminal-voltage input 12 on channel B.
    const int at = 1000;
    std::vector<Samples> out(6, Samples(at + 1, 0));
    // Half of full scale, large enough to stand out and still clear of clipping.
    out[0][at] = 1 << 30;
    // The expected peak lies at at + loop_latency + size, which leaves two buffers and 200 samples
    // of room for a late one.
    auto in = host.run(out, at + 3 * size + loop_latency + 200);
    const Samples& b = in[kChannelInput[kChannelB]];
    // Searched by magnitude, because the click comes back negative and a plain maximum would miss
    // it.
    auto peak = std::max_element(b.begin(), b.end(),
                                 [](int x, int y) { return std::abs(x) < std::abs(y); });
    // The capture drops the first buffer: ring position = sample - size.
    EXPECT_EQ(peak - b.begin() - size, at + loop_latency);
    EXPECT_LT(*peak, 0) << "input 4 comes inverted";
}

INSTANTIATE_TEST_SUITE_P(RatesSizesLatencies, LoopDelay,
                         ::testing::Values(DelayCase{48000, 128, 32, 32},
                                           DelayCase{96000, 256, 0, 0},
                                           DelayCase{192000, 128, 16, 48},
                                           DelayCase{192000, 1024, 100, 7}));

TEST(Station, NoiseFloorOnTheMeasuringInputsOnly) {
    auto s = simtest::quiet_settings();
    // In dB of full scale: -100 dB is 1e-5, about 84 steps if full scale is 2^23. Over 48000
    // samples the RMS scatters by well under one step, so the tolerance of 4 is wide.
    s.noise_floor = -100;
    simtest::StationDir dir;
    SimHost host(s, 256);
    auto in = host.run({}, 48000);
    for (int ch = 0; ch < 4; ++ch) {
        double sum = 0;
        // The 24-bit sample sits in the upper three bytes, so the shift gives converter steps; the
        // last check of this test holds the low byte to zero.
        for (auto v : in[ch]) sum += double(v >> 8) * double(v >> 8);
        EXPECT_NEAR(std::sqrt(sum / in[ch].size()), 1e-5 * kFullScale24, 4) << "input " << ch + 1;
    }
    // The two remaining inputs carry no noise at all, which matters because the status words are
    // read from one of them.
    for (int ch = 4; ch < 6; ++ch)
        EXPECT_TRUE(std::all_of(in[ch].begin(), in[ch].end(), [](int v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(in[0].begin(), in[0].end(), [](int v) { return (v & 0xFF) == 0; }));
}

TEST(Station, RecordsOutputsAndReplacesInputsWithInjectedSamples) {
    simtest::StationDir dir;
    SimHost host(simtest::quiet_settings(), 128);
    std::vector<Samples> out(6, Samples(2000));
    // Each value tells its channel and position: sample 7 of output 3 is 300007. A swapped channel
    // or a shift by one sample therefore fails the comparison.
    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < 2000; ++i) out[ch][i] = (ch + 1) * 100000 + i;
    auto& st = host.station();
    ASSERT_TRUE(st.record_outputs(1500));
    // Both ends of the 24-bit range and the smallest negative step, to show that injected samples
    // pass without clipping or scaling.
    ASSERT_TRUE(st.inject_input(0, 300, {std::int32_t(0x80000000), 0x7FFFFF00, -256}));
    ASSERT_TRUE(st.inject_input(kStatusLine, 1000, {std::int32_t(0xFA1C0000)}));
    bool refused = false;
    // Runs inside the callback while the stream plays, when the station must refuse changes.
    // Returning false lets the stream go its full 2048 samples, and the value kept is that of the
    // last buffer.
    auto in = host.run(out, 2048, [&](const std::vector<Samples>&) {
        refused = !st.inject_input(0, 0, {1}) && !st.record_outputs(1) && !st.clear_injections();
        return false;
    });
    EXPECT_TRUE(refused);

    for (int ch = 0; ch < 6; ++ch) {
        Samples rec = host.station().recorded(ch);
        ASSERT_EQ(rec.size(), 1500u);
        EXPECT_TRUE(std::equal(rec.begin(), rec.end(), out[ch].begin())) << "output " << ch + 1;
    }
    // The sample just before the injection is still zero, which pins down the start position.
    EXPECT_EQ(in[0][299], 0);
    EXPECT_EQ(std::uint32_t(in[0][300]), 0x80000000u);
    EXPECT_EQ(in[0][301], 0x7FFFFF00);
    EXPECT_EQ(in[0][302], -256);
    EXPECT_EQ(std::uint32_t(in[kStatusLine][1000]), 0xFA1C0000u);
    // Of the 2048 samples just the injected one differs from zero.
    EXPECT_EQ(std::count(in[kStatusLine].begin(), in[kStatusLine].end(), 0), 2047);

    // Injections hold for every start until cleared.
    EXPECT_EQ(std::uint32_t(host.run({}, 1024)[kStatusLine][1000]), 0xFA1C0000u);
    // Accepted here, as the stream has stopped; the same call was refused while it ran.
    ASSERT_TRUE(st.clear_injections());
    EXPECT_EQ(host.run({}, 1024)[kStatusLine][1000], 0);
}

TEST(Station, MeasuringLineGoingOffBringsTheNextUnit) {
    auto s = simtest::quiet_settings();
    // Without a spread all units would be alike, and the change of fs below could not be seen.
    s.systems[0].spread_fs = 5;
    simtest::StationDir dir;
    SimHost host(s, 128);
    auto& st = host.station();
    double fs1 = st.unit(0).params.fs;
    auto t = simtest::word_table({3, 3, 3, 3});
    EXPECT_EQ(st.unit_number(0), 1);
    t[kMeasuringLine] = kWordOn;
    simtest::write_instrument_outputs(host, t);
    simtest::write_instrument_outputs(host, t);  // a repeated pass: same unit
    EXPECT_EQ(st.unit_number(0), 1);
    // The change from on to off is what counts: the repeated on before it and the repeated off
    // after it leave the number alone.
    t[kMeasuringLine] = kWordOff;
    simtest::write_instrument_outputs(host, t);
    EXPECT_EQ(st.unit_number(0), 2);
    EXPECT_NE(st.unit(0).params.fs, fs1);
    simtest::write_instrument_outputs(host, t);
    EXPECT_EQ(st.unit_number(0), 2);
    // The lines select the first system here, so the unit in the second fixture stays.
    EXPECT_EQ(st.unit_number(1), 1);

    st.next_unit(0);
    EXPECT_EQ(st.unit_number(0), 3);
    std::atomic<bool> asked{false};
    // Here the change is requested from within a running stream and need not show at once, so the
    // stream goes on until the number is 4 or 1024 samples have passed. The flag keeps later
    // buffers from asking again.
    host.run({}, 1024, [&](const std::vector<Samples>&) {
        if (!asked.exchange(true)) st.next_unit(0);
        return st.unit_number(0) == 4;
    });
    EXPECT_EQ(st.unit_number(0), 4);
}

// Outside a test (the measuring line off) each measurement is of the next
// unit, as an engineer puts one after the other into the fixture; a transfer
// that drives no unit is no measurement, and a test keeps its unit until the
// line goes off. Pinned, the fixture keeps its unit.
TEST(Station, EachMeasurementOutsideATestTakesTheNextUnitUnlessPinned) {
    for (bool next : {true, false}) {
        SCOPED_TRACE(next);
        auto s = simtest::quiet_settings();
        s.systems[0].next_unit_per_measurement = next;
        simtest::StationDir dir;
        SimHost host(s, 256);
        auto& st = host.station();
        const auto frames = static_cast<std::size_t>(0.05 * host.rate());
        const Samples drive = simtest::tone(1000, 0.1, host.rate(), frames);
        host.run({drive}, frames);
        // The silent stream gives the change after the measurement its chance to happen; the
        // second silent one shows that silence itself does not count.
        host.run({}, frames);
        EXPECT_EQ(st.unit_number(0), next ? 2 : 1);
        host.run({}, frames);
        EXPECT_EQ(st.unit_number(0), next ? 2 : 1);
        // Each is taken out after it was measured, the next is in before the
        // next stream.
        host.run({drive}, frames);
        // Two measurements raise the number by one here: the first is of unit 2, the second of
        // unit 3, and the replacement for 3 is not in yet.
        host.run({drive}, frames);
        EXPECT_EQ(st.unit_number(0), next ? 3 : 1);

        auto t = simtest::word_table({3, 3, 3, 3});
        t[kMeasuringLine] = kWordOn;
        simtest::write_instrument_outputs(host, t);
        // Read after the line has gone on, because the change still due from the last drive may
        // come with the streams that set the line.
        const int in_test = st.unit_number(0);
        host.run({drive}, frames);
        host.run({drive}, frames);
        EXPECT_EQ(st.unit_number(0), in_test);
        t[kMeasuringLine] = kWordOff;
        simtest::write_instrument_outputs(host, t);
        // Expected in both rounds: the end of a test brings the next unit even where the fixture
        // is pinned between measurements.
        EXPECT_EQ(st.unit_number(0), in_test + 1);
    }
}

// read_instrument_inputs: the start inputs the status word shows, -1 for
// no status word.
int read_start_inputs(SimHost& host, const simtest::WordTable& t) {
    using simtest::word;
    // Reads by three streams: mode line on, the I/O block without leading zeros, mode line off.
    // The 256 samples are two buffers of the 128 used by the callers, and 4000 leave time for the
    // status word to return.
    simtest::transfer(host, {}, word(kWordOn, 0), 256);
    Samples in5 =
        simtest::transfer(host, simtest::block(t, kIoBlockFirst, kIoBlockWords, 0), {}, 4000);
    simtest::transfer(host, {}, word(kWordOff, 0), 256);
    // The first status word decides; other samples on the line are skipped.
    for (auto v : in5)
        if (is_status_word(static_cast<std::uint32_t>(v)))
            return static_cast<int>(status_bits(static_cast<std::uint32_t>(v)) & 0xF);
    return -1;
}

TEST(Station, StartPressesAreHeldUntilATestStartsThenComeOnePerUnit) {
    auto s = simtest::quiet_settings();
    s.start_presses = 2;
    // No wait between presses, so the second is there as soon as the first unit is done.
    s.start_press_gap = 0;
    // Bit 3 is held throughout and bit 0 is the press, so a read gives 0b1001 with the press and
    // 0b1000 without.
    s.start_inputs = 0b1000;  // held inputs stay as they are
    simtest::StationDir dir;
    SimHost host(s, 128);
    auto& st = host.station();
    auto t = simtest::word_table({3, 3, 3, 3});
    auto measuring = [&](bool on) {
        t[kMeasuringLine] = on ? kWordOn : kWordOff;
        simtest::write_instrument_outputs(host, t);
    };
    EXPECT_EQ(st.start_presses_left(), 2);

    // However many reads the program needs, the press stays until it tests.
    for (int read = 0; read < 5; ++read) ASSERT_EQ(read_start_inputs(host, t), 0b1001) << read;
    // A press is taken off the count when it begins, not when it is released, so one is left while
    // the first is still held.
    EXPECT_EQ(st.start_presses_left(), 1);
    EXPECT_TRUE(st.start_press_held());
    measuring(true);
    // Released by the measuring line going on, not by the number of reads.
    EXPECT_FALSE(st.start_press_held());
    EXPECT_EQ(read_start_inputs(host, t), 0b1000) << "released while the unit is tested";
    measuring(false);
    EXPECT_EQ(st.unit_number(0), 2);

    EXPECT_EQ(read_start_inputs(host, t), 0b1001) << "the second press";
    EXPECT_EQ(st.start_presses_left(), 0);
    measuring(true);
    measuring(false);
    // Both presses are used up, so a finished test brings no third one.
    for (int read = 0; read < 3; ++read) EXPECT_EQ(read_start_inputs(host, t), 0b1000);
    EXPECT_FALSE(st.start_press_held());
}

TEST(Station, NextStartPressWaitsForItsGap) {
    auto s = simtest::quiet_settings();
    s.start_presses = 2;
    // Far longer than the test runs, so the second press cannot come due.
    s.start_press_gap = 3600000;
    simtest::StationDir dir;
    SimHost host(s, 128);
    auto t = simtest::word_table({3, 3, 3, 3});
    EXPECT_EQ(read_start_inputs(host, t), 1) << "the first press comes at once";
    t[kMeasuringLine] = kWordOn;
    simtest::write_instrument_outputs(host, t);
    t[kMeasuringLine] = kWordOff;
    simtest::write_instrument_outputs(host, t);
    // 0 and not -1: a status word did arrive, it just shows no press.
    EXPECT_EQ(read_start_inputs(host, t), 0);
    EXPECT_EQ(host.station().start_presses_left(), 1);
}

// Current level of a 300 Hz tone on output 1 or 2, in amperes.
double current_at(SimHost& host, int output, double volts) {
    double rate = host.rate(), f = 300;
    std::size_t len = static_cast<std::size_t>(0.2 * rate);
    std::vector<Samples> out(6);
    out[output] = simtest::tone(f, volts, rate, len);
    auto in = host.run(out, len);
    Samples c(len);
    for (std::size_t i = 0; i < len; ++i) c[i] = in[kChannelInput[kChannelC]][i] >> 8;
    // Fits the second half only, after the unit has settled: 0.1 s, or 30 whole cycles of 300 Hz.
    double peak = simtest::amplitude(c, f, rate, len / 2, len) * range_factor(kChannelC, 13, 0);
    double ratio = kLevelFactor * level_k(kChannelC, 0) * peak / kFullScale24;  // c of the RMS
    // The ratio times the full scale of the range is the voltage across the sense resistor, and
    // divided by the resistor it is the current.
    return ratio * kRangeFullScale[13] / kSenseResistor;
}

TEST(Station, SystemSelectLinesChooseTheFixtureAndOutputSelectTheAmplifier) {
    auto s = simtest::quiet_settings();
    s.systems[2].re = 3 * s.systems[0].re;  // a 24 ohm unit in the third fixture
    simtest::StationDir dir;
    SimHost host(s, 256);
    auto data = simtest::word_table({3, 3, 13, 3});
    simtest::send_data_block(host, data);
    double first = current_at(host, 0, 2.0);
    // Volts over amperes is the impedance of the whole loop, compared with the inverse of the
    // model's current per volt.
    EXPECT_NEAR(2.0 / first, std::abs(1.0 / host.station().speaker(0).current_response(300)), 0.05);

    auto io = simtest::word_table({3, 3, 3, 3});
    io[kSystemSelect1] = io[kSystemSelect2] = kWordOn;  // IO_8_15 = 3
    simtest::write_instrument_outputs(host, io);
    // The index counts from zero, so 2 is the third fixture.
    EXPECT_EQ(host.station().routing().system, 2);
    double third = current_at(host, 0, 2.0);
    EXPECT_NEAR(2.0 / third, std::abs(1.0 / host.station().speaker(2).current_response(300)), 0.1);
    // Only the coil resistance was tripled and not the rest of the impedance, so the bound is 2.5
    // and not 3.
    EXPECT_GT(2.0 / third, 2.5 * (2.0 / first));

    // Output B selected: output 1 drives nothing, output 2 the unit.
    data[kOutputSelect] = kWordOn;
    // Only the data block is sent again. The system select lines keep their state, so the third
    // fixture is still the one to compare with.
    simtest::send_data_block(host, data);
    EXPECT_LT(current_at(host, 0, 2.0), 1e-6);
    EXPECT_NEAR(current_at(host, 1, 2.0), third, 1e-3 * third);
}

TEST(Station, ExternalAmplifierOnOutputB) {
    auto s = simtest::quiet_settings();
    s.ext_amplifier = true;
    s.ext_amp_vout = 28;
    s.ext_amp_rs = 0.1;
    simtest::StationDir dir;
    SimHost host(s, 256);
    auto data = simtest::word_table({3, 4, 11, 3});  // 0.2 V: room for 0.1 ohm
    data[kOutputSelect] = kWordOn;
    simtest::send_data_block(host, data);
    double rate = host.rate(), f = 1000;
    std::size_t len = static_cast<std::size_t>(0.2 * rate);
    std::vector<Samples> out(6);
    out[1] = simtest::tone(f, 7.0, rate, len);  // 7 V on the 14 V scale: 14 V from a 28 V amplifier
    auto in = host.run(out, len);
    Samples v(len), c(len);
    for (std::size_t i = 0; i < len; ++i) {
        v[i] = in[kChannelInput[kChannelB]][i] >> 8;
        c[i] = in[kChannelInput[kChannelC]][i] >> 8;
    }
    // RMS volts at the converter input, undone from the 24-bit peak by the factor and full scale
    // of the range. The code passed must be the one set in the data block above.
    auto level = [&](const Samples& x, int ch, int code) {
        double peak = simtest::amplitude(x, f, rate, len / 2, len) * range_factor(ch, code, 0);
        return kLevelFactor * level_k(ch, 0) * peak / kFullScale24 * kRangeFullScale[code];
    };
    auto i_model = 14.0 * host.station().speaker(0).current_response(f);
    // Channel C sees the drop across the 0.1 ohm resistor. With 14 V and about 8 ohms that is near
    // 0.175 V, just inside the 0.2 V range.
    EXPECT_NEAR(level(c, kChannelC, 11), 0.1 * std::abs(i_model), 1e-3 * 0.1 * std::abs(i_model));
    // The current is complex, so the drop across both resistances is subtracted before the
    // magnitude is taken.
    EXPECT_NEAR(level(v, kChannelB, 4), std::abs(14.0 - (0.1 + s.fixture_resistance) * i_model),
                0.01);
}

TEST(Station, AmbientNoiseBurstsReachTheMicrophone) {
    auto s = simtest::quiet_settings();
    // Two seconds at this rate hold about 20 bursts of 20 ms, some 0.4 s of noise in all.
    s.systems[0].ambient_rate = 600;  // ten a second
    s.systems[0].ambient_level = 94;  // 1 Pa
    s.systems[0].ambient_ms = 20;
    simtest::StationDir dir;
    SimHost host(s, 256);
    simtest::send_data_block(host, simtest::word_table({12, 4, 3, 3}));
    double rate = host.rate();
    auto in = host.run({}, static_cast<std::size_t>(2 * rate));
    // 10 ms windows of the microphone, in pascal.
    int window = static_cast<int>(0.01 * rate), loud = 0, quiet = 0;
    // Converter steps per pascal: volts per pascal from the sensitivity in dB, as a share of the
    // range, then turned into steps by inverting the level formula.
    double per_pa = std::pow(10.0, -s.mic_sensitivity[0] / 20) / kRangeFullScale[12] /
                    (kLevelFactor * 2 * kCrest / kFullScale24) / range_factor(kChannelA, 12, 0);
    for (std::size_t w = 0; w + window <= in[0].size(); w += window) {
        double sum = 0;
        for (int i = 0; i < window; ++i) sum += std::pow((in[0][w + i] >> 8) / per_pa, 2);
        double pa = std::sqrt(sum / window);
        // Half the burst level as threshold, so a window counts once the noise fills more than
        // about a quarter of it: the RMS goes with the square root of the filled part.
        loud += pa > 0.5;
        // Exactly zero is possible because the noise floor of the quiet settings lies far below
        // one step.
        quiet += pa == 0;
    }
    // Loose bounds, since about 40 loud windows and 160 silent ones are expected of the 200.
    EXPECT_GT(loud, 5);
    EXPECT_GT(quiet, 50);
    // The voltage input hears none of it.
    EXPECT_TRUE(std::all_of(in[3].begin(), in[3].end(), [](int v) { return v == 0; }));
}

// A noisy room for exactly the next measurement: the room microphone hears it
// and not the unit; a transfer that drives no unit is not a measurement.
TEST(Station, AmbientRunsMakeTheNextMeasurementsNoisy) {
    auto s = simtest::quiet_settings();
    s.systems[0].ambient_runs = 1;
    s.systems[0].ambient_level = 94;  // 1 Pa
    s.wiring[2] = audio::sim::Socket::room;
    simtest::StationDir dir;
    SimHost host(s, 256);
    // This stream comes before the first drive and would use up the single noisy run if it counted
    // as a measurement.
    simtest::send_data_block(host, simtest::word_table({12, 4, 3, 12}));
    const double rate = host.rate();
    const auto frames = static_cast<std::size_t>(0.2 * rate);
    const double per_pa = std::pow(10.0, -s.mic_sensitivity[2] / 20) / kRangeFullScale[12] /
                          (kLevelFactor * level_k(kChannelD, 0) * kCrest / kFullScale24) /
                          range_factor(kChannelD, 12, 0);
    auto room_pa = [&](const std::vector<Samples>& in) {
        const Samples& d = in[static_cast<std::size_t>(kChannelInput[kChannelD])];
        double sum = 0;
        // The first half is left out, so that the start of the stream does not enter the level.
        for (std::size_t i = frames / 2; i < frames; ++i) sum += std::pow((d[i] >> 8) / per_pa, 2);
        return std::sqrt(sum / static_cast<double>(frames - frames / 2));
    };
    const Samples drive = simtest::tone(1000, 1, rate, frames);
    // Noise over 0.1 s varies in level, hence the wide tolerance around 1 Pa.
    EXPECT_NEAR(room_pa(host.run({drive}, frames)), 1.0, 0.2);
    // Zero shows two things: the noisy run is used up, and the driven unit itself does not reach
    // the room microphone.
    EXPECT_EQ(room_pa(host.run({drive}, frames)), 0.0);
}

}  // namespace
