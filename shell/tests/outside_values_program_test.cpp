// Values of the station's own files beyond what their fields hold or a user
// can enter, on the real program: what a reader takes otherwise is named in
// the change log, and the program goes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dbase/dbase.h"
#include "program_run.h"

namespace {

// Settings values brought into their range are named (file, key, the value
// as the file holds it, the value taken) before the shut-down writes the
// files back with them; the demonstration type stored with a start of -5 Hz
// is tested from 5 Hz with a line that says so. Nothing else is named: the
// rest of the shipped type reads as stored (its phase-family points up to
// 499 on its 500 points).
TEST(OutsideValuesProgram, SettingsAndAStoredStartAreNamedInTheChangeLogAndNothingElse) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("Z950-HW.CFG", replaced(st.get("Z950-HW.CFG"), "p26 = 000", "p26 = 4294967196"));
    st.put("Z950-SW.CFG", replaced(replaced(st.get("Z950-SW.CFG"), "p63 = 14.00", "p63 = 123"),
                                   "p87 = 1    ", "p87 = 4294967299"));
    {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        ASSERT_EQ(setup->field("START_FREQ")->assign_long(-5), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    ProgramResult r =
        prog.run(steps::main_window() + steps::into_run() + "key E\n" + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    const std::string log = st.get("LOG/V7_LOG.TXT");
    for (const std::string line : {"Z950-HW.CFG: p26 4294967196 is read as 1000\r\n",
                                   "Z950-SW.CFG: p63 123 is read as 14.00\r\n",
                                   "Z950-SW.CFG: p87 4294967299 is read as 4\r\n",
                                   "V7SETUP.DBF: START_FREQ -5 is read as 5\r\n"}) {
        const auto at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << log;
        EXPECT_EQ(at, log.rfind(line)) << line;
    }
    std::size_t repairs = 0;
    for (auto at = log.find(" is read as "); at != std::string::npos;
         at = log.find(" is read as ", at + 1))
        ++repairs;
    EXPECT_EQ(repairs, 4u) << log;
    EXPECT_NE(st.get("Z950-HW.CFG").find("\r\np26 = 1000\r\n"), std::string::npos);
    const std::string sw = st.get("Z950-SW.CFG");
    EXPECT_NE(sw.find("\r\np63 = 14.00\r\n"), std::string::npos);
    EXPECT_NE(sw.find("\r\np87 = 4    \r\n"), std::string::npos);
}

// Runs the program with `p32` as its Results folder and chooses Run, which
// is refused with the box the script waits for (`wait_text`, as the script
// writes it); the program goes on, ends normally and writes p32 back as the
// file held it.
void expect_run_refused(ProgramRun& prog, const std::string& p32, const std::string& wait_text) {
    StationCopy& st = prog.station;
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p32 = C:\\V7\\DATA\\", "p32 = " + p32));
    ProgramResult r = prog.run(steps::main_window() + "key Alt+M\nkey R\nwait-text " + wait_text +
                               "\nkey Enter\n" + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_NE(st.get("Z950-SW.CFG").find("\np32 = " + p32 + "\r\n"), std::string::npos);
}

// A results folder of the settings that leads outside the drive folders is
// kept as the file holds it: Run refuses to start with the box naming it, the
// start-up neither mends nor clears what lies there, and the program goes on.
TEST(OutsideValuesProgram, ASettingsFolderOutsideTheDriveFoldersRefusesRun) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // Where the folder leads (the station folder holds the drive folders).
    std::filesystem::create_directory(st.dir / "OUT");
    // What a start-up would mend or remove in a folder of its own.
    const std::string torn_table = "\x03\x7e\x01\x01\x05";
    st.put("OUT/V7STAT.DBF", torn_table);
    st.put("OUT/Z950$NEW.$$$", "");
    expect_run_refused(
        prog, "C:\\..\\..\\OUT\\",
        R"("The results folder \"C:\\..\\..\\OUT\\\" (p32 in Z950-SW.CFG) leads outside the drive folders.")");
    EXPECT_EQ(st.get("OUT/V7STAT.DBF"), torn_table);
    EXPECT_TRUE(std::filesystem::exists(st.dir / "OUT/Z950$NEW.$$$"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(st.dir / "OUT"), {}), 2);
    const std::string log = st.get("LOG/V7_LOG.TXT");
    for (const char* named : {"Z950$NEW.$$$", "OUT\\V7STAT", "OUT/V7STAT"})
        EXPECT_EQ(log.find(named), std::string::npos) << named << "\n" << log;
}

// A number field a dBase writer filled with asterisks (a number too wide for
// it) is no number: Run refuses the type with the box naming the table, the
// type, the field and what it holds, and the program goes on. Nothing takes
// it for 0, and no record is written back.
TEST(OutsideValuesProgram, AStoredNumberOfAsterisksRefusesTheTypeAtRun) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    {
        dbase::Context c;
        dbase::Table* phase = c.open("C:\\V7\\REF\\PH_SETUP");
        ASSERT_TRUE(phase);
        ASSERT_EQ(phase->go(1), dbase::Code::ok);
        ASSERT_EQ(phase->field("P_DELAY")->assign("******"), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    const std::string stored = st.get("drives/c/V7/REF/PH_SETUP.DBF");
    ProgramResult r =
        prog.run(steps::main_window() + "key Alt+M\nkey R\n" + steps::create_tables() +
                 "wait \"Available Setup's\"\nkey Enter\n"
                 "wait-text \"P_DELAY holds \\\"******\\\", which is not a number.\"\n"
                 "key Enter\nwait \"Available Setup's\"\nkey Escape\n" +
                 steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("drives/c/V7/REF/PH_SETUP.DBF"), stored);
    EXPECT_EQ(st.get("LOG/V7_LOG.TXT").find("P_DELAY"), std::string::npos);
}

// A results folder without a drive is kept as the file holds it and refused
// at Run with the box naming it: nothing is written in the program folder
// (where such a folder would lead) or in the drive's root in its place, and
// no line of the change log names it as taken otherwise.
TEST(OutsideValuesProgram, ASettingsFolderWithoutADriveRefusesRun) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    expect_run_refused(prog, "ESCF\\",
                       R"("The results folder \"ESCF\\\" (p32 in Z950-SW.CFG) names no drive.")");
    for (const char* written :
         {"ESCF", "V7STAT.DBF", "V7STAT.TXT", "V7M_STAT.DAT", "drives/c/V7STAT.DBF"})
        EXPECT_FALSE(std::filesystem::exists(st.dir / written)) << written;
    EXPECT_EQ(st.get("LOG/V7_LOG.TXT").find("p32"), std::string::npos);
}

// Settings files as an editor leaves them, seen on the real program: a
// byte-order mark loses no key, a key holding its "=" and value and a key the
// program does not use are named as the file holds them, and a value the file
// keeps while the program takes another is named once over two runs.
TEST(OutsideValuesProgram, SettingsAsAnEditorLeavesThemAreReadOrNamedOnce) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("Z950-HW.CFG",
           "\xEF\xBB\xBF" + replaced(replaced(st.get("Z950-HW.CFG"), "p00 = 0", "p00 = 2"),
                                     "p26 = 000", "p26=700"));
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p76 = 1", "p76 = 7") + "p99 = 5\r\n");
    const std::string lines[] = {"Z950-HW.CFG: p26=700 is read as 000\r\n",
                                 "Z950-SW.CFG: p76 7 is read as 1\r\n",
                                 "Z950-SW.CFG: p99 5 is not used and is not written back\r\n"};
    for (int run = 0; run < 2; ++run) {
        ProgramResult r = prog.run(steps::main_window() + steps::exit_program());
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
    }
    const std::string log = st.get("LOG/V7_LOG.TXT");
    for (const std::string& line : lines) {
        const auto at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << log;
        EXPECT_EQ(at, log.rfind(line)) << line;
    }
    EXPECT_EQ(st.get("Z950-HW.CFG").substr(0, 9), "p00 = 2\r\n");
    const std::string sw = st.get("Z950-SW.CFG");
    EXPECT_NE(sw.find("\r\np76 = 7\r\n"), std::string::npos);
    EXPECT_EQ(sw.find("p99"), std::string::npos);
}

}  // namespace
