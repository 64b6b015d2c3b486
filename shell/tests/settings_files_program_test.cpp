// The settings files on the real program as a user may leave them: made
// read-only, held by another program, or holding a key without its "=".

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Z950-SW.CFG and Z950-HW.CFG made read-only keep their bytes and their mode
// through a Global Menu's OK, a second one and the exit; a warning says once
// of each that it is not written, where a write would have changed it, and
// the change log names no change the file does not hold.
TEST(SettingsFilesProgram, ReadOnlySettingsKeepTheirBytesAndModeAndAreNamedOnce) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // Written otherwise by the exit: "0100".
    st.put("Z950-HW.CFG", replaced(st.get("Z950-HW.CFG"), "p21 = 0000", "p21 = 100"));
    const std::string sw = st.get("Z950-SW.CFG"), hw = st.get("Z950-HW.CFG");
    for (const char* name : {"Z950-SW.CFG", "Z950-HW.CFG"})
        fs::permissions(st.dir / name, fs::perms(0444));
    const std::string global_menu_ok = R"(key Alt+M
key G
wait "Divuva Devaruv"
key Enter
wait "Global Menu "
click ids::global_menu::kByApprove
click ids::global_menu::kOk
)";
    ProgramResult r = prog.run(
        steps::main_window() + global_menu_ok +
        "wait \"Warning\"\nwait-text \"Z950-SW.CFG is read-only, so the program does not write "
        "it: what this run changes in it is not kept.\"\nkey Enter\n" +
        steps::main_window() + global_menu_ok + steps::exit_program() +
        "wait \"Warning\"\nwait-text \"Z950-HW.CFG is read-only\"\nkey Enter\n");
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-SW.CFG"), sw);
    EXPECT_EQ(st.get("Z950-HW.CFG"), hw);
    for (const char* name : {"Z950-SW.CFG", "Z950-HW.CFG"}) {
        EXPECT_EQ(fs::status(st.dir / name).permissions() & fs::perms::all, fs::perms(0444))
            << name;
        EXPECT_FALSE(st.exists(std::string(name) + "~")) << name;
    }
    EXPECT_EQ(st.get("LOG/V7_LOG.TXT").find("Global changes"), std::string::npos);
}

// Z950-DEF.CFG is written only where a mode leaves another type in a system:
// a mode that changes none keeps its bytes, the padding of its names
// included. Held by another program, it is named in a warning and keeps its
// bytes; let go, the next mode's end writes it.
TEST(SettingsFilesProgram, TheDefaultTypesFileChangesOnlyWithItsTypes) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string other = "OTHER       \r\nOTHER       \r\n\r\n";
    st.put("Z950-DEF.CFG", other);
    ProgramResult r = prog.run(steps::main_window() + steps::into_utility() +
                               "click ids::utility_select::kExit\n" + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-DEF.CFG"), other);

    const std::string run = steps::main_window() +
                            "key Alt+M\nkey R\nwait \"Available Setup's\"\nkey Ctrl+A\n"
                            "type \"SPEAKER-DEMO\"\nkey Enter\nwait \"Run Mode\"\nkey E\n";
    const int held = ::open((st.dir / "Z950-DEF.CFG").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    r = prog.run(run +
                 "wait \"Warning\"\nwait-text \"Z950-DEF.CFG is held by another program, so the "
                 "program did not write it: what this write would change in it is not kept.\"\n"
                 "wait-text \"Resource temporarily unavailable\"\nkey Enter\n" +
                 steps::exit_program());
    ::close(held);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-DEF.CFG"), other);

    r = prog.run(run + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-DEF.CFG"), "SPEAKER-DEMO\r\nOTHER       \r\n\r\n");
}

// A key without "=" gets the error box naming its file, line and text,
// whether it stands in the middle of its file or last; its line is not read,
// the program goes on, and the exit writes the file without it.
TEST(SettingsFilesProgram, AKeyWithoutEqualsIsNamedAndNotReadWhereverItStands) {
    const struct {
        const char* where;
        bool sw_last;  // else the hardware file's key is the last
    } cases[] = {{"settings key in the middle, hardware key last", false},
                 {"settings key last, hardware key in the middle", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ProgramRun prog;
        StationCopy& st = prog.station;
        std::string sw = replaced(st.get("Z950-SW.CFG"), "p01 = ON \r\n", "");
        std::string hw = replaced(st.get("Z950-HW.CFG"), "p04 = 0\r\n", "");
        sw = c.sw_last ? sw + "p01 OFF\r\n" : "p01 OFF\r\n" + sw;
        hw = c.sw_last ? "p04 2\r\n" + hw : hw + "p04 2\r\n";
        st.put("Z950-SW.CFG", sw);
        st.put("Z950-HW.CFG", hw);
        const std::string sw_line = c.sw_last ? "69" : "1";
        const std::string hw_line = c.sw_last ? "1" : "48";
        ProgramResult r = prog.run(
            "timeout 60\nwait \"Error\"\nwait-text \"Missing '=' in sw-config-file\"\n"
            "wait-text \"Z950-SW.CFG, line " +
            sw_line +
            ": p01 OFF\"\nwait-text \"The line is not read and is left out when the file is "
            "written again.\"\nkey Enter\n"
            "wait \"Error\"\nwait-text \"Z950-HW.CFG, line " +
            hw_line + ": p04 2\"\nkey Enter\n" + steps::main_window() + steps::exit_program());
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(st.get("Z950-SW.CFG").find("p01 OFF"), std::string::npos);
        EXPECT_NE(st.get("Z950-SW.CFG").find("\r\np01 = \r\n"), std::string::npos);
        EXPECT_NE(st.get("Z950-HW.CFG").find("\r\np04 = 0\r\np05 = 0\r\n"), std::string::npos);
    }
}

}  // namespace
