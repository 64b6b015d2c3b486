// simulator.txt: what it holds, how it reads back, and what it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/driver_list.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "platform/audio/sim/settings.h"
#include "platform/audio/testing/station_file.h"
#include "platform/sys/files.h"
#include "sim_host.h"

namespace {

using namespace audio::sim;
using audio::testing::station_file;

// Turns settings text into Settings and back, through strings and through the file in the station
// folder, and checks the problems reported on the way. Parsing does not fail as a whole: a bad
// line adds a problem and leaves a usable value. The second and third system start as copies of
// the first, so the writer lists only their differences. The last test follows a problem from the
// file to the driver's error text.
TEST(SimSettings, ShippedFilesGiveTheDefaultsAndListTheSimulator) {
    std::string text = station_file(kSettingsFile);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> problems;
    EXPECT_EQ(parse_settings(text, &problems), Settings{});
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(text, format_settings(Settings{})) << "every key, as the panel writes it";

    auto drivers = audio::parse_driver_list(station_file(audio::kDriverListFile));
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].name, audio::kInstrumentDriverName);
    EXPECT_EQ(drivers[0].backend, audio::kSimBackend);
}

TEST(SimSettings, EveryKindOfValueReadsBackAsWritten) {
    Settings s;
    s.pacing = Pacing::fast;
    s.buffer_size = 64;
    s.converter_delay = {1, -2, 3};
    s.sample_rate = 192000;
    s.fault = Fault::cut;
    s.cut_test = 2;
    s.cut_start = 7;
    s.cut_after = 40;
    s.lost_status = 3;
    s.late_starts = 1;
    s.ext_amplifier = true;
    s.ext_amp_rs = 0.125;
    s.start_inputs = 9;
    s.start_presses = 20;
    s.start_press_gap = 50;
    s.wiring = {Socket::voltage, Socket::none, Socket::mic,
                Socket::mic,     Socket::room, Socket::voltage};
    s.mic_sensitivity = {30, 31.5, 32, 33, 34, 35.25};
    s.systems[0].re = 3.3;
    s.systems[0].defects = kDefectDistortion | kDefectOpenCoil | kDefectFsShift;
    // Larger than 32 bits can hold, so a seed cut to that width would not compare equal.
    s.systems[0].seed = 1234567890123ull;
    s.systems[0].ambient_runs = 2;
    // Copied only after the first system is complete, so that the lines changed below are the only
    // differences the writer should list.
    s.systems[1] = s.systems[0];
    s.systems[1].fs = 80;
    s.systems[1].polarity_reversed = true;
    s.systems[2] = s.systems[0];
    // No defects still has to be written out, as "defects = none". If the key were left out, the
    // reader would give this system the three defects of the first.
    s.systems[2].defects = 0;

    std::string text = format_settings(s);
    std::vector<std::string> problems;
    EXPECT_EQ(parse_settings(text, &problems), s);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The second and third system list only what differs from the first.
    std::string second = text.substr(text.find("\n[system 2]\n"));
    EXPECT_EQ(second,
              "\n[system 2]\nfs = 80\npolarity_reversed = 1\n\n[system 3]\ndefects = none\n");
}

TEST(SimSettings, LaterSystemsStartFromTheFirst) {
    // The capital in "[System 3]" is deliberate: section names match in either case. The second
    // system has no section here and still takes both values of the first.
    auto s = parse_settings("[system 1]\nre = 4\nfs = 30\n[System 3]\nfs = 60\n");
    EXPECT_EQ(s.systems[1].re, 4);
    EXPECT_EQ(s.systems[1].fs, 30);
    EXPECT_EQ(s.systems[2].re, 4);
    EXPECT_EQ(s.systems[2].fs, 60);
}

struct BadLine {
    const char* text;
    const char* problem;  // part of the reported text
};

TEST(SimSettings, UnusableLinesAreReportedAndLeaveSafeValues) {
    std::vector<BadLine> cases{
        {"[interface]\nbuffer_size = 100000\n", "limited to 32 .. 8192"},
        {"[interface]\nbuffer_size = 100\n", "power of two"},
        {"[interface]\nsample_rate = 100000\n", "96000 used"},
        {"[interface]\nsample_rate = 44100\n", "limited to 48000"},
        {"[interface]\nfault = melted\n", "unknown value"},
        {"[interface]\ninput_latency = 2.5\n", "whole number"},
        {"[instrument]\nwiring = mic mic\n", "needs 6"},
        {"[instrument]\nnoise_floor = quiet\n", "not a number"},
        {"[system 1]\nfs = 1e9\n", "limited to 1 .. 5000"},
        {"[system 1]\ndefects = polarity melted\n", "unknown defect"},
        {"[system 1]\nspeed = 3\n", "unknown key speed"},
        {"[system 4]\nre = 1\n", "unknown section"},
        {"re = 1\n", "outside a section"},
        {"[system 1]\nre 1\n", "no \"=\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        Settings s = parse_settings(c.text, &problems);
        // Exactly one report per case, so a bad line must not set off a second one. The check also
        // guards the index below.
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_GE(s.buffer_size, 32);
        EXPECT_LE(s.systems[0].fs, 5000);
        // A rate index below zero would mean a rate the simulator does not support.
        EXPECT_GE(rate_index(s.sample_rate), 0);
    }
    // Two ways to a usable value: a number out of range goes to the nearest limit, here 100000 to
    // 8192, while an unknown word leaves the default.
    auto s = parse_settings("[interface]\nbuffer_size = 100000\nfault = melted\n");
    EXPECT_EQ(s.buffer_size, 8192);
    EXPECT_EQ(s.fault, Fault::none);
}

TEST(SimSettings, FileInTheStationFolderIsWrittenWithCrLfAndReadBack) {
    simtest::StationDir dir;
    EXPECT_EQ(read_settings_file(), Settings{});  // missing: defaults
    Settings s;
    s.systems[1].re = 12;
    ASSERT_TRUE(write_settings_file(s));
    auto raw = sys::read_all((dir.dir / kSettingsFile).string());
    ASSERT_TRUE(raw);
    EXPECT_NE(raw->find("\r\n"), std::string::npos);
    EXPECT_EQ(read_settings_file(), s);
}

// A file the user made read-only is refused, not replaced by one that only
// looks read-only again.
TEST(SimSettings, AReadOnlyFileIsNotWritten) {
    simtest::StationDir dir;
    const std::filesystem::path file = dir.dir.path() / kSettingsFile;
    // The stream is a temporary, so the file is closed at the end of this statement, before its
    // permissions and time are touched.
    std::ofstream(file) << "[system 1]\nre = 7\n";
    std::filesystem::permissions(file, std::filesystem::perms(0444));
    const auto before = std::filesystem::last_write_time(file);
    Settings s;
    s.systems[1].re = 12;
    EXPECT_FALSE(write_settings_file(s));
    EXPECT_EQ(sys::read_all(file.string()), "[system 1]\nre = 7\n");
    // The text alone would not show a rewrite with the same content; the unchanged time does.
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0444));
}

TEST(SimSettings, ProblemsOfTheFileBecomeTheDriversErrorText) {
    simtest::StationDir dir;
    // Written before the station is reset, so that the fresh station finds the bad line.
    std::ofstream(dir.dir / kSettingsFile) << "[system 1]\nfs = fast\n";
    audio::sim::reset_station();
    ASSERT_TRUE(audio::load_driver(audio::kInstrumentDriverName));
    audio::DriverInfo info;
    ASSERT_EQ(audio::init(&info), audio::Result::ok);
    EXPECT_STREQ(info.error_message.data(), "simulator.txt line 2: fs: not a number: \"fast\"");
    audio::remove_current_driver();
}

}  // namespace
