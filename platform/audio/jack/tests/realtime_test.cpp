// The process thread's work around the host's callback takes no memory from
// the heap: every allocation and release made on that thread is counted
// while a stream runs through a loopback, several halves per period.

#include <gtest/gtest.h>

#include "jack_host.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/testing/heap_count.h"

namespace {

TEST(JackRealTime, ProcessThreadAllocatesNothingWhileStreaming) {
    if (!Z950_HEAP_COUNTING) GTEST_SKIP() << "this build's sanitizer keeps operator new";
    jacktest::Server server(96000);
    Z950_NEED_SERVER(server);
    jacktest::StationDir station(server, jacktest::loopback_ports(server));
    ASSERT_EQ(jacktest::open_driver(), audio::Result::ok);
    jacktest::Host host(64);
    ASSERT_TRUE(host.created());
    host.on_buffer = [] { audio::testing::watch_this_thread(); };
    std::vector<jacktest::Samples> out(6, jacktest::Samples(96000, 1 << 20));
    audio::testing::reset_heap_calls();
    ASSERT_EQ(host.start(out, 96000), audio::Result::ok);
    ASSERT_TRUE(host.wait_recorded());
    host.stop();
    EXPECT_GT(host.switches(), 1000);
    EXPECT_EQ(audio::testing::heap_calls(), 0);
}

}  // namespace
