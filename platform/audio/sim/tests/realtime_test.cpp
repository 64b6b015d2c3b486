// The driver thread's work around the callback takes no memory from the heap:
// every allocation and release made on that thread is counted while a stream
// runs every path of the simulated station at once.

#include <gtest/gtest.h>

#include <atomic>

#include "platform/audio/testing/heap_count.h"
#include "platform/audio/z950_protocol.h"
#include "sim_host.h"

namespace {

using namespace z950;
using simtest::Samples;

// Lays `part` into `line` from sample `at` on.
void put(Samples& line, std::size_t at, const Samples& part) {
    if (line.size() < at + part.size()) line.resize(at + part.size(), 0);
    for (std::size_t i = 0; i < part.size(); ++i)
        if (part[i]) line[at + i] = part[i];
}

TEST(RealTime, DriverThreadAllocatesNothingWhileStreaming) {
    if (!Z950_HEAP_COUNTING) GTEST_SKIP() << "this build's sanitizer keeps operator new";
    auto s = simtest::quiet_settings();
    s.noise_floor = -100;
    s.ext_amplifier = true;
    s.ext_amp_rs = 0.1;  // switching to output B redesigns the unit
    auto& u = s.systems[0];
    u.rub_buzz = true;
    u.bl_asymmetry = 0.1;
    u.bl_drop = 0.2;
    u.ambient_rate = 600;
    u.ambient_ms = 20;
    u.spread_fs = 5;
    simtest::StationDir dir;
    simtest::SimHost host(s, 128);
    auto& st = host.station();
    const double rate = host.rate();
    const std::size_t frames = static_cast<std::size_t>(rate);

    // Lines 5 and 6: a data block that selects output B, then the I/O block
    // twice, the measuring line on and then off (the next unit comes in).
    auto t = simtest::word_table({12, 4, 13, 3});
    t[kOutputSelect] = kWordOn;
    Samples data, mode;
    put(data, 1000, simtest::block(t, 0, kDataBlockWords, 0));
    put(data, 1200, simtest::word(kI2cEnableBegin, 0));
    put(mode, 1210, simtest::word(kWordOn, 0));
    t[kMeasuringLine] = kWordOn;
    put(data, 1220, simtest::block(t, kIoBlockFirst, kIoBlockWords, 0));
    t[kMeasuringLine] = kWordOff;
    put(data, 1500, simtest::block(t, kIoBlockFirst, kIoBlockWords, 0));
    put(mode, 1700, simtest::word(kWordOff, 0));
    put(data, 1710, simtest::word(kI2cEnableEnd, 0));
    std::vector<Samples> out(6);
    out[0] = out[1] = simtest::tone(40, 5.0, rate, frames);  // deep excursion at resonance
    out[kDataLine] = data;
    out[kModeLine] = mode;

    ASSERT_TRUE(st.record_outputs(frames));
    ASSERT_TRUE(st.inject_input(0, 5000, Samples(300, 1 << 20)));

    const int n = host.buffer_size();
    std::atomic<std::size_t> played{0};
    host.on_buffer = [&](int half, bool) {
        audio::testing::watch_this_thread();
        std::size_t p0 = played.load(std::memory_order_relaxed);
        for (int ch = 0; ch < 6; ++ch) {
            auto* dst = static_cast<std::int32_t*>(host.infos[6 + ch].buffers[half]);
            for (int j = 0; j < n; ++j) {
                std::size_t p = p0 + j;
                dst[j] = p < out[ch].size() ? out[ch][p] : 0;
            }
        }
        played.store(p0 + n, std::memory_order_release);
    };
    audio::testing::reset_heap_calls();
    ASSERT_EQ(audio::start(), audio::Result::ok);
    ASSERT_TRUE(simtest::wait_for([&] { return played.load() >= frames / 2; }));
    st.next_unit(0);  // a request handled inside the stream
    ASSERT_TRUE(simtest::wait_for([&] { return played.load() >= frames; }));
    audio::stop();
    host.on_buffer = nullptr;

    EXPECT_EQ(audio::testing::heap_calls(), 0);
    // The paths ran: the unit was replaced twice, the amplifier switched,
    // the I/O block was answered.
    EXPECT_EQ(st.unit_number(0), 3);
    EXPECT_TRUE(st.routing().output_b);
    EXPECT_EQ(st.counters().status_words, 2);
    EXPECT_EQ(st.counters().errors, 0);
}

}  // namespace
