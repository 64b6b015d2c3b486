// The F-Average window in the real program: a reference unit measured,
// the band marked on its sound pressure curve in the Edit mode's F-Average
// window and its average taken as the reference; the saved type holds the
// band and reference, as its change-log entry shows.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

std::string main_window() {
    return "wait \" Z950  sn 210001\"\n";
}

TEST(FAverageProgram, TheBandAndReferenceSetInTheWindowAreSavedWithTheType) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    std::string sim = st.get("simulator.txt");
    const auto at = sim.find("pacing = realtime");
    ASSERT_NE(at, std::string::npos);
    sim.replace(at, 17, "pacing = fast");
    st.put("simulator.txt", sim);

    const std::string script = main_window() + R"(
timeout 90
key Alt+M
key S
wait "Divuva Devaruv"
key Enter
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
wait "Available Setup's"
key Enter
wait "Setup Of Parameters"
click 1116
wait " Z950 - Reference  Mode"
menu 32796
idle
menu 32800
wait " Z950 - Edit Mode"
menu 32829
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
key E
wait " Z950 - Edit Mode"
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
click 1
wait "Save File"
click 1131
)" + main_window() + R"(
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ProgramResult r = prog.run(script, 240000);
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

}  // namespace
