// The host interface over the simulated interface: the calls the engine
// makes, in its order, and the faults it must survive.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/audio/host.h"
#include "sim_host.h"

namespace {

using namespace audio;
using simtest::SimHost;
using simtest::StationDir;

TEST(Host, CallsOutOfOrderAreRefused) {
    StationDir station;
    int a = 0, b = 0;
    EXPECT_EQ(get_channels(&a, &b), Result::not_present);
    EXPECT_EQ(start(), Result::not_present);
    ASSERT_TRUE(load_driver(kInstrumentDriverName));
    EXPECT_EQ(get_channels(&a, &b), Result::not_present);  // before init
    EXPECT_EQ(output_ready(), Result::not_present);
    DriverInfo info;
    ASSERT_EQ(init(&info), Result::ok);
    EXPECT_STREQ(info.name.data(), kInstrumentDriverName);
    EXPECT_EQ(start(), Result::invalid_mode);  // no buffers yet
    EXPECT_EQ(dispose_buffers(), Result::invalid_mode);
    Callbacks cb;
    BufferInfo bi;
    EXPECT_EQ(create_buffers(&bi, 1, 256, &cb), Result::invalid_parameter);  // no callback
}

TEST(Host, ReportsTheInterface) {
    auto s = simtest::quiet_settings();
    s.buffer_size = 64;  // below the engine's minimum: its policy raises it
    s.input_latency = 40;
    s.output_latency = 24;
    s.input_channels = 8;
    StationDir station;
    simtest::open_driver(s);

    int in = 0, out = 0;
    EXPECT_EQ(get_channels(&in, &out), Result::ok);
    EXPECT_EQ(in, 8);
    EXPECT_EQ(out, 6);
    int mn = 0, mx = 0, pref = 0, gran = 0;
    EXPECT_EQ(get_buffer_size(&mn, &mx, &pref, &gran), Result::ok);
    EXPECT_EQ(pref, 64);
    EXPECT_LE(mn, 32);
    EXPECT_GE(mx, 8192);
    EXPECT_EQ(gran, -1);

    for (double r : {48000.0, 96000.0, 192000.0}) EXPECT_EQ(can_sample_rate(r), Result::ok);
    for (double r : {44100.0, 88200.0, 0.0}) EXPECT_NE(can_sample_rate(r), Result::ok);
    EXPECT_EQ(set_sample_rate(44100), Result::invalid_parameter);
    EXPECT_EQ(set_sample_rate(192000), Result::ok);
    double rate = 0;
    EXPECT_EQ(get_sample_rate(&rate), Result::ok);
    EXPECT_EQ(rate, 192000);
    // Asked at open, before the buffers exist: the driver supports it.
    EXPECT_EQ(output_ready(), Result::ok);

    auto infos = simtest::six_and_six();
    Callbacks cb;
    cb.buffer_switch = [](int, bool) {};
    EXPECT_EQ(create_buffers(infos.data(), 12, 100, &cb), Result::invalid_parameter);  // not 2^n
    infos[11].channel = 6;  // no output 7
    EXPECT_EQ(create_buffers(infos.data(), 12, 128, &cb), Result::invalid_parameter);
    infos[11].channel = 5;
    ASSERT_EQ(create_buffers(infos.data(), 12, 128, &cb), Result::ok);
    for (auto& b : infos) {
        EXPECT_NE(b.buffers[0], nullptr);
        EXPECT_NE(b.buffers[1], nullptr);
        EXPECT_NE(b.buffers[0], b.buffers[1]);
    }
    int lin = 0, lout = 0;
    EXPECT_EQ(get_latencies(&lin, &lout), Result::ok);
    EXPECT_EQ(lin, 128 + 40);
    EXPECT_EQ(lout, 128 + 24);

    ChannelInfo ci;
    ci.channel = 4;
    ci.is_input = true;
    EXPECT_EQ(get_channel_info(&ci), Result::ok);
    EXPECT_TRUE(ci.active);
    EXPECT_EQ(ci.type, SampleType::int32_lsb);
    EXPECT_STREQ(ci.name.data(), "Input 5");
    ci.channel = 7;  // reported, but no buffer made for it
    EXPECT_EQ(get_channel_info(&ci), Result::ok);
    EXPECT_FALSE(ci.active);
    ci.channel = 8;
    EXPECT_EQ(get_channel_info(&ci), Result::invalid_parameter);

    EXPECT_EQ(dispose_buffers(), Result::ok);
    EXPECT_EQ(exit(), Result::ok);
    remove_current_driver();
}

// The callback loop at every rate and buffer size: halves alternate from
// 0, positions advance by one buffer, and stop waits for a call in flight,
// after which none comes until the next start.
struct LoopCase {
    double rate;
    int size;
};

class CallbackLoop : public ::testing::TestWithParam<LoopCase> {};

std::atomic<int> g_calls{0};
std::atomic<bool> g_bad_half{false}, g_bad_position{false}, g_bad_time{false};
std::atomic<int> g_size{0};
// Calls begun and ended over the whole test, for what runs across a stop.
std::atomic<int> g_entered{0}, g_left{0};
// The 20th call of a run stays in the callback until the test has looked
// after stop (or 50 ms, when stop rightly waits for it).
constexpr int kHeldCall = 20;
std::atomic<bool> g_holding{false}, g_looked{false};

void hold_until_looked() {
    g_holding = true;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (!g_looked && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

TimeInfo* count_time(TimeInfo* t, int half, bool direct) {
    ++g_entered;
    struct Leave {
        ~Leave() { ++g_left; }
    } leave;
    int n = g_calls++;
    if (half != n % 2 || !direct) g_bad_half = true;
    if (t->sample_position != std::int64_t{n} * g_size ||
        !(t->flags & TimeInfo::kSamplePositionValid))
        g_bad_position = true;
    std::int64_t pos = -1, ns = 0;
    if (get_sample_position(&pos, &ns) != Result::ok || pos != t->sample_position ||
        output_ready() != Result::ok)
        g_bad_time = true;
    if (n == kHeldCall) hold_until_looked();
    return nullptr;
}

long time_info_please(long selector, long value, void*, double*) {
    if (selector == kSelectorSupported) return value == kSupportsTimeInfo;
    return selector == kSupportsTimeInfo;
}

TEST_P(CallbackLoop, RunsHalvesInOrderUntilStopped) {
    auto [rate, size] = GetParam();
    auto s = simtest::quiet_settings();
    s.sample_rate = rate;
    StationDir station;
    simtest::open_driver(s);
    auto infos = simtest::six_and_six();
    Callbacks cb{nullptr, nullptr, time_info_please, count_time};
    ASSERT_EQ(create_buffers(infos.data(), 12, size, &cb), Result::ok);

    g_entered = g_left = 0;
    int after_stop = 0;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(g_entered, after_stop);
        g_calls = 0;
        g_size = size;
        g_bad_half = g_bad_position = g_bad_time = false;
        g_holding = g_looked = false;
        ASSERT_EQ(start(), Result::ok);
        ASSERT_TRUE(simtest::wait_for([] { return g_holding.load(); }));
        ASSERT_EQ(stop(), Result::ok);
        after_stop = g_entered;
        EXPECT_EQ(g_left, after_stop);
        g_looked = true;
        EXPECT_FALSE(g_bad_half);
        EXPECT_FALSE(g_bad_position);
        EXPECT_FALSE(g_bad_time);
    }
    EXPECT_EQ(dispose_buffers(), Result::ok);  // ends the driver's thread
    EXPECT_EQ(g_entered, after_stop);
    EXPECT_EQ(exit(), Result::ok);
    remove_current_driver();
}

INSTANTIATE_TEST_SUITE_P(RatesAndSizes, CallbackLoop,
                         ::testing::Values(LoopCase{48000, 128}, LoopCase{96000, 256},
                                           LoopCase{192000, 128}, LoopCase{192000, 1024},
                                           LoopCase{96000, 32}, LoopCase{48000, 8192}));

std::atomic<int> g_plain_calls{0};

TEST(Host, HostWithoutTimeInfoGetsPlainBufferSwitches) {
    StationDir station;
    simtest::open_driver(simtest::quiet_settings());
    std::vector<BufferInfo> infos{{true, 0, {}}, {false, 0, {}}};
    Callbacks cb;
    cb.buffer_switch = [](int, bool) { ++g_plain_calls; };
    cb.message = [](long, long, void*, double*) -> long { return 0; };
    cb.buffer_switch_time_info = count_time;  // never called: the host said no
    g_calls = 0;
    g_plain_calls = 0;
    ASSERT_EQ(create_buffers(infos.data(), 2, 256, &cb), Result::ok);
    ASSERT_EQ(start(), Result::ok);
    ASSERT_TRUE(simtest::wait_for([] { return g_plain_calls >= 5; }));
    stop();
    EXPECT_EQ(g_calls, 0);
    remove_current_driver();
}

// The engine's open sequence: load, then up to 10 init tries, loading
// again before each retry; then the connection: queries, the rate, six
// input and six output buffers of at least 128 samples, channel infos and
// latencies. Its results 0, 1 and 2.
int open_like_the_engine() {
    if (!load_driver(kInstrumentDriverName)) return 1;
    bool initialised = false;
    for (int attempt = 0; attempt < 10 && !initialised; ++attempt) {
        if (attempt > 0 && !load_driver(kInstrumentDriverName)) return 1;
        DriverInfo info;
        initialised = init(&info) == Result::ok;
        if (!initialised) {
            exit();
            remove_current_driver();
        }
    }
    if (!initialised) return 2;

    int in = 0, out = 0, mn = 0, mx = 0, pref = 0, gran = 0;
    double rate = 0;
    if (get_channels(&in, &out) != Result::ok ||
        get_buffer_size(&mn, &mx, &pref, &gran) != Result::ok ||
        get_sample_rate(&rate) != Result::ok || set_sample_rate(96000) != Result::ok) {
        exit();
        remove_current_driver();
        return 1;
    }
    static const Callbacks callbacks{[](int, bool) {}, nullptr, nullptr, nullptr};
    auto infos = simtest::six_and_six();
    if (create_buffers(infos.data(), 12, std::max(pref, 128), &callbacks) != Result::ok) {
        dispose_buffers();
        exit();
        remove_current_driver();
        return 1;
    }
    for (const auto& b : infos) {
        ChannelInfo ci;
        ci.channel = b.channel;
        ci.is_input = b.is_input;
        if (get_channel_info(&ci) != Result::ok || ci.type != SampleType::int32_lsb) return 1;
    }
    int lin = 0, lout = 0;
    return get_latencies(&lin, &lout) == Result::ok ? 0 : 1;
}

struct FaultCase {
    sim::Fault fault;
    int init_failures;
    int inputs, outputs, buffer_size;
    int expected;
};

class OpenFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OpenFaults, GiveTheEnginesResults) {
    auto c = GetParam();
    auto s = simtest::quiet_settings();
    s.fault = c.fault;
    s.init_failures = c.init_failures;
    s.input_channels = c.inputs;
    s.output_channels = c.outputs;
    s.buffer_size = c.buffer_size;
    StationDir station;
    sim::station().configure(s);
    EXPECT_EQ(open_like_the_engine(), c.expected);
    remove_current_driver();
}

using sim::Fault;
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFaults,
    ::testing::Values(
        FaultCase{Fault::none, 0, 6, 6, 256, 0}, FaultCase{Fault::not_found, 0, 6, 6, 256, 1},
        FaultCase{Fault::init_fails, 3, 6, 6, 256, 0},
        FaultCase{Fault::init_fails, 9, 6, 6, 256, 0},
        FaultCase{Fault::init_fails, 10, 6, 6, 256, 2},
        // Fewer than six channels: the six-and-six request fails.
        FaultCase{Fault::none, 0, 6, 4, 256, 1}, FaultCase{Fault::none, 0, 2, 6, 256, 1},
        // More channels, or a preferred size below 128, still open.
        FaultCase{Fault::none, 0, 8, 8, 256, 0}, FaultCase{Fault::none, 0, 6, 6, 32, 0}));

TEST(Host, InitFailureIsDescribed) {
    auto s = simtest::quiet_settings();
    s.fault = sim::Fault::init_fails;
    s.init_failures = 1;
    StationDir station;
    sim::station().configure(s);
    ASSERT_TRUE(load_driver(kInstrumentDriverName));
    DriverInfo info;
    EXPECT_EQ(init(&info), Result::hw_malfunction);
    EXPECT_GT(std::strlen(info.error_message.data()), 0u);
    EXPECT_EQ(init(&info), Result::ok);
    remove_current_driver();
}

class Stalls : public ::testing::TestWithParam<int> {};

TEST_P(Stalls, DeliverThatManyBuffersPerStartThenNothingUntilStop) {
    int after = GetParam();
    auto s = simtest::quiet_settings();
    s.fault = sim::Fault::stalls;
    s.stall_after = after;
    StationDir station;
    SimHost host(s, 128);
    std::atomic<int> calls{0};
    host.on_buffer = [&](int, bool) { ++calls; };
    for (int run = 0; run < 2; ++run) {
        calls = 0;
        ASSERT_EQ(start(), Result::ok);
        // The wait polls, so at fast pacing a buffer beyond the stall comes
        // before it sees the last one.
        ASSERT_TRUE(simtest::wait_for([&] { return calls >= after; }));
        EXPECT_EQ(stop(), Result::ok);  // returns although the stream hangs
        EXPECT_EQ(calls, after);
    }
}

INSTANTIATE_TEST_SUITE_P(Buffers, Stalls, ::testing::Values(0, 1, 3));

// Streams of the second test: the cut start delivers `cut_after` buffers,
// every start after it nothing, though the test and the driver go on.
TEST(Host, CutLinkStopsAtItsStartOfItsTestForGood) {
    auto s = simtest::quiet_settings();
    s.fault = sim::Fault::cut;
    s.cut_test = 2;
    s.cut_start = 3;
    s.cut_after = 3;
    StationDir station;
    SimHost host(s, 128);
    auto t = simtest::word_table({3, 3, 3, 3});
    // Each write is five starts; the line rises in the third. Test 1 and
    // the first two starts after the rise of test 2 deliver in full.
    t[z950::kMeasuringLine] = z950::kWordOn;
    simtest::write_instrument_outputs(host, t);
    t[z950::kMeasuringLine] = z950::kWordOff;
    simtest::write_instrument_outputs(host, t);
    t[z950::kMeasuringLine] = z950::kWordOn;
    simtest::write_instrument_outputs(host, t);
    EXPECT_EQ(host.station().unit_number(0), 2);

    std::atomic<int> calls{0};
    host.on_buffer = [&](int, bool) { ++calls; };
    ASSERT_EQ(start(), Result::ok);
    ASSERT_TRUE(simtest::wait_for([&] { return calls >= 3; }));
    EXPECT_EQ(stop(), Result::ok);
    EXPECT_EQ(calls, 3);
    calls = 0;
    ASSERT_EQ(start(), Result::ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stop(), Result::ok);
    EXPECT_EQ(calls, 0) << "a cut link stays cut";
}

TEST(Host, ControlPanelOpensTheInstalledDialog) {
    StationDir station;
    ASSERT_TRUE(load_driver(kInstrumentDriverName));
    sim::PanelOpener saved = sim::panel_opener();
    sim::set_panel_opener(nullptr);
    EXPECT_EQ(control_panel(), Result::not_present);
    static sim::Station* opened = nullptr;
    sim::set_panel_opener([](sim::Station& s) { opened = &s; });
    EXPECT_EQ(control_panel(), Result::ok);
    EXPECT_EQ(opened, &sim::station());
    sim::set_panel_opener(saved);
    remove_current_driver();
}

TEST(Host, RemovingARunningDriverStopsItFirst) {
    StationDir station;
    SimHost host;
    std::atomic<int> calls{0};
    host.on_buffer = [&](int, bool) { ++calls; };
    ASSERT_EQ(start(), Result::ok);
    ASSERT_TRUE(simtest::wait_for([&] { return calls > 2; }));
    // Unstopped, the driver's thread would not end and this would hang.
    remove_current_driver();
    EXPECT_EQ(start(), Result::not_present);
}

}  // namespace
