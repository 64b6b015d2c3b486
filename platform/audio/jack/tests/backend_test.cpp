// The JACK backend through the host interface against a private server:
// open, stream and stop at each rate; what it reports of the server; the
// instrument's words across a loopback; and the server ending mid-stream.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "jack_host.h"
#include "platform/audio/host.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/z950_protocol.h"

namespace {

using namespace audio;
using jacktest::Host;
using jacktest::Samples;
using jacktest::Server;
using jacktest::StationDir;

class JackRate : public ::testing::TestWithParam<int> {};

TEST_P(JackRate, OpensStreamsAndStops) {
    const int rate = GetParam();
    const int other = rate == 48000 ? 96000 : 48000;
    Server server(rate);
    Z950_NEED_SERVER(server);
    StationDir station(server);

    DriverInfo info;
    ASSERT_EQ(jacktest::open_driver(&info), Result::ok) << info.error_message.data();
    EXPECT_STREQ(info.name.data(), kInstrumentDriverName);
    EXPECT_STREQ(info.error_message.data(), "");
    int in = 0, out = 0;
    EXPECT_EQ(get_channels(&in, &out), Result::ok);
    EXPECT_EQ(in, 6);
    EXPECT_EQ(out, 6);
    int mn = 0, mx = 0, pref = 0, gran = 0;
    EXPECT_EQ(get_buffer_size(&mn, &mx, &pref, &gran), Result::ok);
    EXPECT_EQ(pref, 128);
    EXPECT_EQ(mx, 128);
    EXPECT_EQ(mn, 32);
    EXPECT_EQ(gran, -1);
    double r = 0;
    EXPECT_EQ(get_sample_rate(&r), Result::ok);
    EXPECT_EQ(r, rate);
    EXPECT_EQ(can_sample_rate(rate), Result::ok);
    EXPECT_EQ(set_sample_rate(rate), Result::ok);
    for (double refused : {double(other), 192000.0, 44100.0}) {
        EXPECT_EQ(can_sample_rate(refused), Result::invalid_parameter) << refused;
        EXPECT_EQ(set_sample_rate(refused), Result::invalid_parameter) << refused;
    }
    EXPECT_EQ(output_ready(), Result::not_present);  // the engine then never calls it
    EXPECT_EQ(get_latencies(&in, &out), Result::ok);
    EXPECT_GE(in, 128);  // the dummy driver's ports: at least one period each way
    EXPECT_GE(out, 128);

    // Sizes that do not divide the server's period are refused.
    for (int size : {0, 96, 256}) {
        Host refused(size);
        EXPECT_FALSE(refused.created()) << size;
    }
    Host host(128);
    ASSERT_TRUE(host.created());
    for (int io = 0; io < 2; ++io) {
        ChannelInfo ci;
        ci.is_input = io == 0;
        ci.channel = 4;
        ASSERT_EQ(get_channel_info(&ci), Result::ok);
        EXPECT_TRUE(ci.active);
        EXPECT_EQ(ci.type, SampleType::int32_lsb);
        EXPECT_STREQ(ci.name.data(), io == 0 ? "system:capture_5" : "system:playback_5");
    }

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(host.start({}, 64 * 128), Result::ok);
        ASSERT_TRUE(host.wait_recorded());
        host.stop();
        long after_stop = host.switches();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // several periods
        EXPECT_EQ(host.switches(), after_stop) << "a callback after stop";
        EXPECT_EQ(host.first_position(), 0) << "round " << round;
        EXPECT_EQ(host.bad_halves(), 0);
        EXPECT_EQ(host.bad_positions(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, JackRate, ::testing::Values(48000, 96000));

TEST(JackBackend, ReportsTheLatenciesOfTheConnectedPorts) {
    Server server(48000);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, "[interface]\ninput_latency = 40\noutput_latency = 24\n");
    ASSERT_TRUE(sim.up());
    StationDir station(server, jacktest::station_ports(server));
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    int in = 0, out = 0;
    EXPECT_EQ(get_latencies(&in, &out), Result::ok);
    EXPECT_EQ(in, 128 + 40);
    EXPECT_EQ(out, 128 + 24);
}

TEST(JackBackend, InitNamesWhatIsMissing) {
    Server server(48000);
    Z950_NEED_SERVER(server);
    struct Case {
        const char* server;  // nullptr: the test server
        const char* port;
        const char* message;
    } cases[] = {
        {"z950-nobody", nullptr, "The JACK server \"z950-nobody\" does not answer."},
        {nullptr, "system:capture_9", "No JACK output port \"system:capture_9\"."},
        {nullptr, "system:playback_1", "No JACK output port \"system:playback_1\"."},
        // A port line that cannot be used would leave the default connected:
        // the wrong channel measured.
        {nullptr, "bad line",
         "jack.txt line 15: capture_3: not a port name (client:port): \"z950_station.capture_3\""},
    };
    for (const auto& c : cases) {
        audio::jack::Settings s;
        const bool bad_line = c.port && std::strcmp(c.port, "bad line") == 0;
        if (c.port && !bad_line) s.capture[2] = c.port;
        StationDir station(server, s);
        if (c.server || bad_line) {
            std::ofstream f(station.dir / audio::jack::kSettingsFile, std::ios::app);
            if (c.server) f << "server = " << c.server << "\n";
            if (bad_line) f << "capture_3 = z950_station.capture_3\n";
        }
        DriverInfo info;
        EXPECT_EQ(jacktest::open_driver(&info), Result::hw_malfunction) << c.message;
        EXPECT_STREQ(info.error_message.data(), c.message);
    }
}

TEST(JackBackend, ARateOtherThanTheServersIsRefusedInItsOwnWords) {
    Server server(48000);
    Z950_NEED_SERVER(server);
    StationDir station(server);
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    EXPECT_EQ(set_sample_rate(96000), Result::invalid_parameter);
    EXPECT_EQ(error_text(), "The JACK server runs at 48000 Hz, not at 96000 Hz.");
}

// The server changes its period while a stream runs: the buffers in flight
// are lost and the latencies change with it; the host hears of both, and
// the stream goes on at the new period.
TEST(JackBackend, APeriodChangeIsALostBufferAndNewLatencies) {
    Server server(48000, 128);
    Z950_NEED_SERVER(server);
    StationDir station(server);  // the dummy driver's ports: their latencies follow the period
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    int in = 0, out = 0;
    ASSERT_EQ(get_latencies(&in, &out), Result::ok);
    Host host(128);
    ASSERT_TRUE(host.created());
    jacktest::Staller other(server);
    ASSERT_TRUE(other.up());
    ASSERT_EQ(host.start({}, 128), Result::ok);
    ASSERT_TRUE(jacktest::wait_for([&] { return host.switches() > 20; }));
    const long notices = host.latency_notices();
    ASSERT_TRUE(other.set_period(256));
    EXPECT_TRUE(jacktest::wait_for(
        [&] { return host.resync_requests() > 0 && host.latency_notices() > notices; }));
    const long switches = host.switches();
    EXPECT_TRUE(jacktest::wait_for([&] { return host.switches() > switches + 20; }));
    host.stop();
    int in2 = 0, out2 = 0;
    ASSERT_EQ(get_latencies(&in2, &out2), Result::ok);
    EXPECT_GT(in2 + out2, in + out);
}

TEST(JackBackend, AnXrunAsksTheHostToResync) {
    Server server(48000);
    Z950_NEED_SERVER(server);
    StationDir station(server);
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    Host host(128);
    ASSERT_TRUE(host.created());
    std::atomic<bool> late{false};
    host.on_buffer = [&] {
        if (host.switches() == 20 && !late.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(30));  // ten periods late
    };
    ASSERT_EQ(host.start({}, 128), Result::ok);
    // The stream goes on after it.
    EXPECT_TRUE(jacktest::wait_for(
        [&] { return late && host.resync_requests() > 0 && host.switches() > 40; }));
    host.stop();
    EXPECT_EQ(host.bad_positions(), 0);
}

// The server's notice of a lost period comes on a thread of its own: one
// under way when the buffers go reaches the host before dispose returns, so
// the host may let go (and the next stream hears no old loss).
TEST(JackBackend, ALostPeriodNoticeUnderWayEndsBeforeTheBuffersGo) {
    Server server(48000);
    Z950_NEED_SERVER(server);
    StationDir station(server);
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    Host host(128);
    ASSERT_TRUE(host.created());
    jacktest::Staller other(server);
    ASSERT_TRUE(other.up());
    std::atomic<std::thread::id> process_thread{};
    std::atomic<bool> noticed{false}, answered{false};
    host.on_buffer = [&] { process_thread = std::this_thread::get_id(); };
    host.on_resync = [&] {
        if (std::this_thread::get_id() == process_thread.load() || noticed.exchange(true)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        answered = true;
    };
    ASSERT_EQ(host.start({}, 128), Result::ok);
    ASSERT_TRUE(jacktest::wait_for([&] { return host.switches() > 20; }));
    other.stall(30);
    ASSERT_TRUE(jacktest::wait_for([&] { return noticed.load(); }));
    EXPECT_EQ(dispose_buffers(), Result::ok);
    EXPECT_TRUE(answered);
    jacktest::wait_for([&] { return answered.load(); });
}

// Every status word, the control words and a run of every top-16-bit value
// and of 24-bit samples, on all six lines; the loopback returns each line on
// the input of the same number one server period later.
class JackLoopback : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(JackLoopback, ControlAndStatusWordsCrossUnchanged) {
    auto [rate, size] = GetParam();
    // Word for word: no period may be lost on a busy machine.
    Server server(rate, 128, jacktest::Mode::sync);
    Z950_NEED_SERVER(server);
    StationDir station(server, jacktest::loopback_ports(server));
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    Host host(size);
    ASSERT_TRUE(host.created());

    Samples words;
    for (unsigned pressed = 0; pressed < 16; ++pressed)
        for (bool bit7 : {false, true}) words.push_back(z950::make_status_word(pressed, bit7));
    for (std::uint32_t w : {z950::kWordOn, z950::kWordOff, z950::kEndOfBlock, z950::kResetWord,
                            z950::kI2cEnableBegin, z950::kI2cEnableEnd})
        words.push_back(static_cast<std::int32_t>(w));
    std::vector<Samples> lines(6);
    for (int ch = 0; ch < 6; ++ch) {
        Samples& l = lines[ch];
        for (std::int32_t w : words) {  // words with zeros between, as the link sends them
            l.push_back(w);
            l.push_back(0);
        }
        for (std::uint32_t top = ch; top <= 0xFFFF; top += 6)
            l.push_back(static_cast<std::int32_t>(top << 16));
        for (std::int32_t x = -(1 << 23) + ch; x < (1 << 23); x += 6 * 997) l.push_back(x * 256);
    }
    const std::size_t length = lines[0].size();
    const std::size_t frames = length + 8 * 128;
    ASSERT_EQ(host.start(lines, frames), Result::ok);
    ASSERT_TRUE(host.wait_recorded());
    host.stop();

    // The delay is where the first word arrives; from there every line matches.
    const Samples& first = host.recorded()[0];
    auto at = std::find(first.begin(), first.end(), lines[0][0]);
    ASSERT_NE(at, first.end());
    auto delay = static_cast<std::size_t>(at - first.begin());
    EXPECT_EQ(delay % 128, 0u);
    for (int ch = 0; ch < 6; ++ch) {
        const Samples& got = host.recorded()[ch];
        for (std::size_t i = 0; i < delay; ++i)
            ASSERT_EQ(got[i], 0) << "line " << ch << " at " << i;
        for (std::size_t i = 0; i < lines[ch].size(); ++i)  // the lines differ in length
            ASSERT_EQ(static_cast<std::uint32_t>(got[delay + i]),
                      static_cast<std::uint32_t>(lines[ch][i]))
                << "line " << ch << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndSizes, JackLoopback,
                         ::testing::Values(std::tuple{48000, 128}, std::tuple{96000, 128},
                                           std::tuple{48000, 32}));

// Runs `call` on a thread of its own; false when it has not returned within
// the bound (the thread is then left behind).
bool returns(std::function<void()> call) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([call, done] {
        call();
        done->store(true);
    }).detach();
    return jacktest::wait_for([&] { return done->load(); }, std::chrono::seconds(5));
}

class JackServerEnds : public ::testing::TestWithParam<int> {};

TEST_P(JackServerEnds, MidStreamTheLinkBreaksAndNothingHangs) {
    const int sig = GetParam();
    Server server(48000);
    Z950_NEED_SERVER(server);
    StationDir station(server);
    ASSERT_EQ(jacktest::open_driver(), Result::ok);
    {
        Host host(128);
        ASSERT_TRUE(host.created());
        ASSERT_EQ(host.start({}, 4096), Result::ok);  // records 4096, runs on
        ASSERT_TRUE(jacktest::wait_for([&] { return host.switches() > 20; }));
        server.end(sig);

        // The buffers stop: the engine's bounded waits run out.
        long seen = -1;
        EXPECT_TRUE(jacktest::wait_for(
            [&] {
                long now = host.switches();
                if (now != seen) {
                    seen = now;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    return false;
                }
                return true;
            },
            std::chrono::seconds(5)));
        EXPECT_TRUE(returns([] { audio::stop(); }));
        EXPECT_EQ(audio::start(), Result::hw_malfunction);
        int in = 0, out = 0;
        EXPECT_EQ(get_latencies(&in, &out), Result::hw_malfunction);
        EXPECT_TRUE(returns([] { audio::dispose_buffers(); }));
    }
    // The broken-link path closes the driver; opening again finds no server.
    EXPECT_TRUE(returns([] { audio::remove_current_driver(); }));
    DriverInfo info;
    EXPECT_EQ(jacktest::open_driver(&info), Result::hw_malfunction);
    EXPECT_NE(std::strstr(info.error_message.data(), "does not answer"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Signals, JackServerEnds, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto& p) {
                             return p.param == SIGKILL ? "Killed" : "Terminated";
                         });

}  // namespace
