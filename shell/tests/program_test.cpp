// The program as a station runs it, driven from outside by an operator
// script: start-up, every dialog of the menu, and the way out.

#include <gtest/gtest.h>

#include <string>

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
# The modes this version leaves out say so.
key Alt+M
key R
wait " Z950"
key Enter
)" + main_window() + R"(
key Alt+M
key S
wait " Z950"
key Enter
)" + main_window() + R"(
key Alt+M
key U
wait " Z950"
key Enter
)" + main_window() + R"(
key Alt+M
key P
wait " Z950"
key Enter
)" + main_window() + R"(
# Hw. mgr. > Hardware Calib.
menu 33142
wait " Z950"
key Enter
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
