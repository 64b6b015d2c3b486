// The program as a station runs it, driven from outside by an operator
// script: start-up, every dialog of the menu, units tested from the start
// inputs, and the way out.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ui/testing/script_player.h"
#include "program_run.h"

namespace {

using ui::testing::kScriptFailed;

std::string main_window() {
    return "wait \" Z950  sn 210001\"\n";
}

TEST(Program, OpensAndClosesEveryDialogOfTheMenuThenExits) {
    ProgramRun prog;
    for (const char* work : {"TEMP.$$$", "V7M_STAT.$$$", "V7DAT.$$$"})
        prog.station.put(work, "work file");
    prog.age("Z950-HW.CFG");
    prog.age("Z950-SW.CFG");

    // The shipped code lists are disabled: any text opens each prompt.
    const std::string script = main_window() + R"(
key Alt+M
key G
wait "Divuva Devaruv"
key Enter
wait "Global Menu "
key Escape
)" + main_window() + R"(
# Graph Resolution
menu 33211
wait "Graph Display"
key Escape
)" + main_window() + R"(
# Pw. mgr.: no master code yet
menu 33130
wait "Create Pass Word Code"
click 2068
)" + main_window() + R"(
# Hw. mgr. > Hardware Config
menu 33140
wait "Divuva Devaruv"
key Enter
wait "Hw Config Menu "
click 2
)" + main_window() + R"(
key Alt+E
wait "Z950 Version 1.0  sn "
key Enter
)" + main_window() + R"(
# Run: the result table and the adaptive-limit table are made on the first
# entry; Cancel at the type choice goes back.
key Alt+M
key R
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
wait "Available Setup's"
key Escape
)" + main_window() + R"(
# Setup: its code, then the type choice; Escape goes back.
key Alt+M
key S
wait "Divuva Devaruv"
key Enter
wait "Available Setup's"
key Escape
)" + main_window() + R"(
# The mode this version leaves out says so.
key Alt+M
key U
wait " Z950"
key Enter
)" + main_window() + R"(
# Spl: the Setup code first, then the microphone sensitivities.
key Alt+M
key P
wait "Divuva Devaruv"
key Enter
wait "SPL Sensitivity Menu "
click 2
)" + main_window() + R"(
# Hw. mgr. > Hardware Calib.: its code first, then the dialog
menu 33142
wait "Divuva Devaruv"
key Enter
wait "Hw Soft Calibration & Test Menu "
click 33614
)" + main_window() + R"(
key Ctrl+D
wait "Dbase Manager"
click 1159
)" + main_window() + R"(
# Exit asks the Setup code.
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(prog.written_since_aged("Z950-HW.CFG"));
    EXPECT_TRUE(prog.written_since_aged("Z950-SW.CFG"));
    for (const char* work : {"TEMP.$$$", "V7M_STAT.$$$", "V7DAT.$$$"})
        EXPECT_FALSE(prog.station.exists(work)) << work;
    EXPECT_TRUE(prog.station.exists("LOG"));
}

// Spl: a microphone stepped to 20 mV/Pa is kept in Z950-SW.CFG and is what
// the dialog holds at the next start (its OK then writes it again).
TEST(Program, MicrophoneSensitivitySurvivesARestart) {
    ProgramRun prog;
    const std::string spl = main_window() + R"(
key Alt+M
key P
wait "Divuva Devaruv"
key Enter
wait "SPL Sensitivity Menu "
)";
    const std::string exit = main_window() + R"(
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ProgramResult r = prog.run(spl + R"(
# Input 1 in mV/Pa
key Tab
type "20"
key Tab
click 1510
)" + exit);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string written = prog.station.get("Z950-SW.CFG");
    EXPECT_NE(written.find("p51 = 34.00\r\n"), std::string::npos) << written;
    // Input 2's field was passed through, not changed.
    EXPECT_NE(written.find("p52 = 38.08\r\n"), std::string::npos);

    r = prog.run(spl + "click 1510\n" + exit);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_NE(prog.station.get("Z950-SW.CFG").find("p51 = 34.00\r\n"), std::string::npos);
}

// Records in V7M_STAT.DAT: each begins with its version word and its length.
int stat_records(const std::string& bytes) {
    constexpr int kVersion = 32, kFixedLength = 278;
    int n = 0;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        auto word = [&](size_t i) {
            return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                              << 8;
        };
        const size_t length = word(at + 2);
        if (word(at) != kVersion || length < kFixedLength || at + length > bytes.size()) break;
        ++n;
        at += length;
    }
    return n;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Program, TestsUnitsFromTheStartInputsAndKeepsTheirStatistics) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // External start; every unit stored; the Run statistics on.
    std::string sw = st.get("Z950-SW.CFG");
    for (auto [from, to] : {std::pair{"p04 = KEY", "p04 = EXT"},
                            {"p07 = OFF", "p07 = ON "},
                            {"p14 = OFF", "p14 = ON "},
                            {"p16 = OFF", "p16 = ON "}})
        sw = replaced(sw, from, to);
    st.put("Z950-SW.CFG", sw);
    // The handler presses the start 20 times; the interface runs flat out.
    std::string sim = st.get("simulator.txt");
    sim = replaced(sim, "pacing = realtime", "pacing = fast");
    sim = replaced(sim, "start_presses = 0", "start_presses = 20");
    sim = replaced(sim, "start_press_gap = 500", "start_press_gap = 10");
    st.put("simulator.txt", sim);
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT";

    const std::string done = prog.signal_path("done");
    const std::string script = main_window() + R"(
timeout 60
key Alt+M
key R
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
# The station's stored type.
wait "Available Setup's"
key Enter
wait "Run Mode"
# The test says when the units are done; it gives up first.
timeout 300
wait-file ")" + done + R"("
timeout 60
key S
wait "Run Statistics"
key E
wait "Run Mode"
key E
)" + main_window() + R"(
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ASSERT_TRUE(prog.start(script));
    const bool all_tested =
        prog.wait_until([&] { return stat_records(st.get(dat)) >= 20; }, 200000);
    prog.signal("done");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(all_tested) << stat_records(st.get(dat)) << " units\n" << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(stat_records(st.get(dat)), 20) << "one unit a press";
}

TEST(Program, AsioSetupEndsItForARestart) {
    ProgramRun prog;
    prog.age("Z950-HW.CFG");
    ProgramResult r = prog.run(main_window() + R"(
menu 32780
wait "Divuva Devaruv"
key Enter
wait "Simulated Z950 station"
close
wait "Restart Program"
key Enter
)");
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(prog.written_since_aged("Z950-HW.CFG"));
}

TEST(Program, ScriptThatCannotGoOnEndsItNamingTheLine) {
    struct Case {
        std::string script;
        std::string error;
    } cases[] = {
        {"# nothing\njump 3\n", "z950: UI script line 2: unknown command \"jump\"\n"},
        {"timeout 1\n" + main_window() + "wait \"Nowhere\"\n",
         "z950: UI script line 3: waited 1 s for \"Nowhere\"; the window taking input is "
         "\" Z950  sn 210001\"\n"},
    };
    for (const Case& c : cases) {
        ProgramRun prog;
        ProgramResult r = prog.run(c.script);
        ASSERT_TRUE(r.finished) << c.script;
        EXPECT_EQ(r.exit_code, kScriptFailed) << c.script;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << r.errors;
    }
}

}  // namespace
