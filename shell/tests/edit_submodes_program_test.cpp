// The F-Average and Gain Adjust windows in the real program, over a
// reference unit measured on the simulated station: what they set is saved
// with the type, as its change-log entry shows.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

using steps::main_window;

// The Edit window over a measured unit of the demo type, `work` done in it,
// then back to the setup dialog and the type saved.
std::string edit_and_save(const std::string& work) {
    return steps::start(90) + steps::into_setup() + R"(click ids::setup::kReference
wait " Z950 - Reference  Mode"
menu 32796
idle
menu 32800
wait " Z950 - Edit Mode"
)" + work + R"(
wait " Z950 - Edit Mode"
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)" + steps::exit_program();
}

void fast_simulator(StationCopy& st) {
    std::string sim = st.get("simulator.txt");
    const auto at = sim.find("pacing = realtime");
    ASSERT_NE(at, std::string::npos);
    sim.replace(at, 17, "pacing = fast");
    st.put("simulator.txt", sim);
}

// The line of the change log that starts with `head`, and the one after.
std::string log_lines(const std::string& log, const std::string& head) {
    const auto at = log.find(head);
    if (at == std::string::npos) return {};
    const auto end = log.find('\n', log.find('\n', at) + 1);
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(FAverageProgram, TheBandAndReferenceSetInTheWindowAreSavedWithTheType) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    fast_simulator(st);
    const std::string script = edit_and_save(R"(menu 32829
wait " Z950 - Edit - F-Average Mode"
key 0
menu 37638
menu 37638
menu 37638
key 1
menu 37638
menu 37638
menu 37638
menu 37638
key 2
menu 33034
key E)");
    ProgramResult r = prog.run(script, 120000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string log = st.get("LOG/V7_LOG.TXT");
    const auto entry = log.find("Freq ave. test changed");
    ASSERT_NE(entry, std::string::npos) << log;
    // The band's new side: the marked points' frequencies and the reference
    // level taken by Include, not OFF.
    const auto to = log.find("to: ", entry);
    ASSERT_NE(to, std::string::npos) << log.substr(entry);
    const std::string line = log.substr(to, log.find('\n', to) - to);
    EXPECT_NE(line.find(" Hz - "), std::string::npos) << line;
    EXPECT_NE(line.find(", ref = "), std::string::npos) << line;
    EXPECT_EQ(line.find("ref = OFF"), std::string::npos) << line;
}

TEST(GainAdjustProgram, ANewScaleAndADataMoveOfChannelAAreSavedWithTheType) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    fast_simulator(st);
    // The prompts open with a value in their edit: taken back key by key.
    std::string clear;
    for (int i = 0; i < 7; ++i) clear += "key Backspace\n";
    const std::string script = edit_and_save(R"(menu 32827
wait " Z950 - Edit - Gain - Adjust Mode"
key 1
wait "New Scale - Gain"
)" + clear + R"(type "10"
click ui::IDOK
wait " Z950 - Edit - Gain - Adjust Mode"
key 3
wait "Move Data "
)" + clear + R"(type "-5"
click ui::IDOK
wait " Z950 - Edit - Gain - Adjust Mode"
key E)");
    ProgramResult r = prog.run(script, 120000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log_lines(log, "Relative CH A scale changed"), "") << log;
    const std::string move = log_lines(log, "Channel A move data");
    EXPECT_NE(move.find("from: OFF"), std::string::npos) << log;
    EXPECT_NE(move.find("to:   -5.0 dB"), std::string::npos) << move;
}

}  // namespace
