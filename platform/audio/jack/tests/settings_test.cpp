// jack.txt: the shipped file, what it names, and lines it refuses.

#include <gtest/gtest.h>

#include "platform/audio/driver_list.h"
#include "platform/audio/jack/settings.h"
#include "platform/audio/testing/station_file.h"

namespace {

using namespace audio::jack;
using audio::testing::station_file;

// An empty text is ruled out first, since a file that was not found could otherwise pass for one
// that holds the defaults.
TEST(JackSettings, ShippedFileGivesTheDefaults) {
    std::string text = station_file(kSettingsFile);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> problems;
    EXPECT_EQ(parse_settings(text, &problems), Settings{});
    // The message is built on failure alone, so front() is not reached with an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(JackSettings, NamesTheServerClientAndEveryPort) {
    // Spaced and unspaced equals signs, CRLF and bare LF endings, and values with inner spaces all
    // have to parse. Keys count from 1 and the arrays from 0, so capture_1 lands in capture[0].
    std::string text = "# comment\r\nserver = studio\r\nclient=bench 2\r\n";
    for (int ch = 1; ch <= kChannels; ++ch)
        text += "capture_" + std::to_string(ch) + " = usb:in " + std::to_string(ch) +
                "\r\nplayback_" + std::to_string(ch) + " = usb:out " + std::to_string(ch) + "\n";
    std::vector<std::string> problems;
    Settings s = parse_settings(text, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.server, "studio");
    EXPECT_EQ(s.client, "bench 2");
    EXPECT_EQ(s.capture[0], "usb:in 1");
    EXPECT_EQ(s.capture[5], "usb:in 6");
    EXPECT_EQ(s.playback[5], "usb:out 6");
}

TEST(JackSettings, UnusableLinesAreReportedAndKeepTheDefaults) {
    // A skipped port line would leave another channel connected in its
    // place: those are told apart, so that the driver refuses to open.
    struct Case {
        // The text to parse, its exact message, and whether it must also count as a port problem.
        // "Playback 2" does, although its key is unknown.
        const char* line;
        const char* problem;
        bool port;
    } cases[] = {
        {"capture_1", "line 1: no \"=\"", true},
        {"capture_7 = a:b", "line 1: unknown key capture_7", true},
        {"capture_0 = a:b", "line 1: unknown key capture_0", true},
        {"Playback 2 = a:b", "line 1: unknown key Playback 2", true},
        {"rate = 48000", "line 1: unknown key rate", false},
        {"capture_2 = system", "line 1: capture_2: not a port name (client:port): \"system\"",
         true},
        {"capture_3 = z950_station.capture_3",
         "line 1: capture_3: not a port name (client:port): \"z950_station.capture_3\"", true},
        {"playback_3 = :x", "line 1: playback_3: not a port name (client:port): \":x\"", true},
        {"playback_4 = x:", "line 1: playback_4: not a port name (client:port): \"x:\"", true},
        {"client = ", "line 1: client: not a client name: \"\"", false},
        {"client = a:b", "line 1: client: not a client name: \"a:b\"", false},
        {"server", "line 1: no \"=\"", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems, port_problems;
        EXPECT_EQ(parse_settings(c.line, &problems, &port_problems), Settings{}) << c.line;
        // Stops the test here on a mismatch, because the next check indexes problems[0].
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0], c.problem);
        // A port problem appears in both lists, any other in the first alone.
        EXPECT_EQ(port_problems.size(), c.port ? 1u : 0u) << c.line;
    }
}

TEST(JackSettings, ProblemsNameTheirLine) {
    std::vector<std::string> problems, port_problems;
    parse_settings("# ports\r\nrate = 1\r\n\r\ncapture_3 = x\r\n", &problems, &port_problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "line 2: unknown key rate");
    ASSERT_EQ(port_problems.size(), 1u);
    EXPECT_EQ(port_problems[0], "line 4: capture_3: not a port name (client:port): \"x\"");
}

}  // namespace
