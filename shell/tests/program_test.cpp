// The program as a station runs it, driven from outside by an operator
// script: start-up, every dialog of the menu, units tested from the start
// inputs, and the way out.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/sim/settings.h"
#include "platform/audio/sim/station.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/sys/testing/wait_scale.h"
#include "platform/ui/testing/script_player.h"
#include "program_run.h"
#include "results_table.h"
#include "run/result_records.h"
#include "settings/access_codes.h"
#include "settings/settings_state.h"
#include "typedb/tables.h"

namespace {

using ui::testing::kScriptFailed;

using steps::main_window;

// From the Run Mode window back to the main window, and out of the program.
std::string leave_run_and_exit() {
    return "key E\n" + steps::exit_program();
}

// A click the ids headers cannot name stops the script before the program
// starts: a number would click whatever control takes it after an edit of
// the resources.
TEST(Program, AScriptClicksControlsOnlyByTheirNames) {
    const struct {
        const char* line;
        const char* reported;
    } cases[] = {
        {"click 1131", "by number, not by name: click 1131"},
        {"click ids::save_file::kNoSuchButton", "no such control: click ids::save_file::kNoSuch"},
    };
    for (const auto& c : cases) {
        ProgramRun prog;
        const ProgramResult r = prog.run(std::string("wait \"Save File\"\n") + c.line + "\n");
        EXPECT_FALSE(r.finished) << c.line;
        EXPECT_NE(r.errors.find(c.reported), std::string::npos) << r.errors;
        EXPECT_EQ(prog.pid(), 0) << c.line;
    }
}

TEST(Program, OpensAndClosesEveryDialogOfTheMenuThenExits) {
    ProgramRun prog;
    // Made while the program runs: the start-up removes such files too.
    std::string work_files;
    for (const char* work : {"TEMP.$$$", "V7M_STAT.$$$", "V7DAT.$$$"})
        work_files +=
            "touch \"" + (std::filesystem::path(prog.station.home) / work).string() + "\"\n";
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
click ids::psw_create::kCancel
)" + main_window() + R"(
# Hw. mgr. > Hardware Config
menu 33140
wait "Divuva Devaruv"
key Enter
wait "Hw Config Menu "
click ui::IDCANCEL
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
click ui::IDYES
wait "CREATE DATABASE FILE"
click ui::IDYES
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
# Utility: the Setup code, then Utility Select (the tables exist since Run).
key Alt+M
key U
wait "Divuva Devaruv"
key Enter
wait "Utility Select"
click ids::utility_select::kExit
)" + main_window() + R"(
# Spl: the Setup code first, then the microphone sensitivities.
key Alt+M
key P
wait "Divuva Devaruv"
key Enter
wait "SPL Sensitivity Menu "
click ui::IDCANCEL
)" + main_window() + R"(
# Hw. mgr. > Hardware Calib.: its code first, then the dialog
menu 33142
wait "Divuva Devaruv"
key Enter
wait "Hw Soft Calibration & Test Menu "
click ids::hw_calibration::kCancel
)" + main_window() + R"(
key Ctrl+D
wait "Dbase Manager"
click ids::dbf_manager::kCancel
)" + main_window() + work_files +
                               R"(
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
    const std::string exit = steps::exit_program();
    ProgramResult r = prog.run(spl + R"(
# Input 1 in mV/Pa
key Tab
type "20"
key Tab
click ids::spl_setting::kOk
)" + exit);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string written = prog.station.get("Z950-SW.CFG");
    EXPECT_NE(written.find("p51 = 34.00\r\n"), std::string::npos) << written;
    // Input 2's field was passed through, not changed.
    EXPECT_NE(written.find("p52 = 38.08\r\n"), std::string::npos);

    r = prog.run(spl + "click ids::spl_setting::kOk\n" + exit);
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

TEST(Program, TestsUnitsFromTheStartInputsAndKeepsTheirStatistics) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // External start; the shipped station stores every unit and counts it.
    std::string sw = st.get("Z950-SW.CFG");
    sw = replaced(sw, "p04 = KEY", "p04 = EXT");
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
click ui::IDYES
wait "CREATE DATABASE FILE"
click ui::IDYES
# The station's stored type.
wait "Available Setup's"
key Enter
wait "Run Mode"
# The test says when the units are done; it gives up first.
timeout 90
wait-file ")" + done + R"("
idle
timeout 60
key S
wait "Run Statistics"
key E
wait "Run Mode"
)" + leave_run_and_exit();
    ASSERT_TRUE(prog.start(script));
    const bool all_tested = prog.wait_until([&] { return stat_records(st.get(dat)) >= 20; }, 60000);
    prog.signal("done");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(all_tested) << stat_records(st.get(dat)) << " units\n" << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(stat_records(st.get(dat)), 20) << "one unit a press";
}

// dBase table bytes whose header counts exactly the records the file holds
// (an end-of-file mark after them or not).
bool whole_table(const std::string& dbf) {
    if (dbf.size() < 32) return false;
    auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(dbf[i])); };
    const size_t records = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    const size_t header = byte(8) | byte(9) << 8, width = byte(10) | byte(11) << 8;
    const size_t end = header + records * width;
    return dbf.size() == end || (dbf.size() == end + 1 && dbf.back() == '\x1A');
}

// Statistics records that fill the file to its last byte.
bool whole_stat_data(const std::string& bytes) {
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const size_t length = static_cast<unsigned char>(bytes[at + 2]) |
                              static_cast<unsigned char>(bytes[at + 3]) << 8;
        if (length < 4) return false;
        at += length;
    }
    return at == bytes.size();
}

// Up to the type choice of Run on a fresh station: both tables are made.
std::string first_run_type_choice() {
    return main_window() + R"(
timeout 60
key Alt+M
key R
wait "CREATE V7STAT DATABASE FILE"
click ui::IDYES
wait "CREATE DATABASE FILE"
click ui::IDYES
wait "Available Setup's"
)";
}

// Into the Run Mode window of a fresh station: both tables are made, the
// first type is chosen.
std::string first_run_mode_entry() {
    return first_run_type_choice() + "key Enter\nwait \"Run Mode\"\n";
}

// Every table and statistics data file of the station holds whole records.
void expect_result_files_whole(const StationCopy& st) {
    int tables = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(st.dir.path())) {
        const std::string name = e.path().filename().string();
        const std::string rel = std::filesystem::relative(e.path(), st.dir.path()).string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".DBF") {
            ++tables;
            EXPECT_TRUE(whole_table(st.get(rel))) << rel;
        } else if (name == "V7M_STAT.DAT") {
            EXPECT_TRUE(whole_stat_data(st.get(rel))) << rel;
        }
    }
    EXPECT_GT(tables, 0);
}

// A broken link is found when the wait for the planned run and its slack runs
// out, times the factor: these tests sweep for a second rather than the
// type's 4.2 s (375 buffers of 256 at 96 kHz, still the longest stream start
// of a unit), where the stall and the cut land.
void take_short_sweep(const StationCopy& st) {
    st.dir.make_station();
    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->go(1), dbase::Code::ok);
    ASSERT_EQ(setup->field("SWEEP_TIME")->to_long(), 42);
    ASSERT_EQ(setup->field("SWEEP_TIME")->assign_long(10), dbase::Code::ok);
    ASSERT_EQ(c.close_all(), dbase::Code::ok);
}

// The instrument's stream stops during the unit's sweep: the box comes on the
// GUI thread once the test's threads are joined, and its OK ends the program
// with exit code 1 (not an abort); the result files stay whole.
TEST(Program, StreamStalledInAUnitEndsWithTheBoxAndExitCodeOne) {
    ProgramRun prog;
    prog.shorten_link_slack();
    StationCopy& st = prog.station;
    take_short_sweep(st);
    std::string sim = st.get("simulator.txt");
    sim = replaced(sim, "pacing = realtime", "pacing = fast");
    sim = replaced(sim, "fault = none", "fault = stalls");
    sim = replaced(sim, "stall_after = 0", "stall_after = 300");
    st.put("simulator.txt", sim);
    const std::string script =
        first_run_mode_entry() + "key 1\nwait \"Error Message\"\nkey Enter\n";
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    expect_result_files_whole(st);
}

// A stored type whose limit curves are gone stops the choice of Run with the
// fatal box while the instrument streams; its OK ends the program with exit
// code 1. The stream stops and closes before the exit frees what the driver
// reads: otherwise the sanitizer build reports a use after free on stderr.
TEST(Program, FatalBoxWhileTheInstrumentStreamsEndsWithExitCodeOne) {
    ProgramRun prog;
    {
        dbase::Context c;
        dbase::Table* curves = c.open("C:\\V7\\REF\\V7CURVE");
        ASSERT_TRUE(curves);
        int moved = 0;
        for (long n = 1; n <= curves->record_count(); ++n) {
            ASSERT_EQ(curves->go(n), dbase::Code::ok);
            std::string key = curves->field("TYPE")->text();
            const size_t at = key.find("SPEAKER-DEMO");
            if (at == std::string::npos) continue;
            key.replace(at, 12, "SPEAKER-GONE");
            ASSERT_EQ(curves->field("TYPE")->assign(key), dbase::Code::ok);
            ++moved;
        }
        ASSERT_GT(moved, 0);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    ProgramResult r =
        prog.run(first_run_type_choice() +
                 "key Enter\nwait-text \"-run 2, ERROR in read V7CURVE.xxx file !!!\"\n"
                 "key Enter\n");
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    EXPECT_EQ(r.errors.find("Sanitizer"), std::string::npos) << r.errors;
}

// A stored type whose stop frequency lies below its start is refused by Run
// with a box, and the choice comes back; the program goes on. Setup opens the
// type with a box that names the sweep too: "Save && exit" at once is
// refused and stores nothing; once the stop alone is typed and saved, Run
// takes it, and what was not typed is as it was stored, with no line for it
// in the change log.
TEST(Program, RunRefusesATypeWhoseSweepCannotBePlannedAndSetupMendsIt) {
    ProgramRun prog;
    long sensitivity = 0;
    {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        ASSERT_EQ(setup->field("START_FREQ")->to_long(), 20);
        ASSERT_EQ(setup->field("END_FREQ")->assign_long(10), dbase::Code::ok);
        sensitivity = setup->field("SEN_FREQ")->to_long();
        ASSERT_GT(sensitivity, 20);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    // Setup's box names the sweep Run refuses before the dialog opens.
    const std::string into_setup = main_window() + "key Alt+M\nkey S\n" + steps::code_prompt() +
                                   "wait \"Available Setup's\"\nkey Enter\n"
                                   "wait-text \"holds values that Run refuses:\"\n"
                                   "wait-text \"The stop frequency is below the start "
                                   "frequency.\"\nkey Enter\n"
                                   "wait \"Setup Of Parameters\"\n";
    // The dialog opens on "Start "; the stop frequency is next.
    const std::string script = first_run_type_choice() + R"(key Enter
wait-text "The stop frequency is below the start frequency."
key Enter
wait "Available Setup's"
key Escape
)" + into_setup + R"(click ui::IDOK
wait-text "start 20 Hz, stop 10 Hz, 500 points."
key Enter
wait "Setup Of Parameters"
key Escape
)" + into_setup + R"(key Tab
type "20000"
key Tab
click ui::IDOK
wait "Save File"
click ids::save_file::kSaveReference
)" + main_window() + R"(key Alt+M
key R
wait "Available Setup's"
key Enter
wait "Run Mode"
)" + leave_run_and_exit();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->go(1), dbase::Code::ok);
    EXPECT_EQ(setup->field("START_FREQ")->to_long(), 20);
    EXPECT_EQ(setup->field("END_FREQ")->to_long(), 20000);
    EXPECT_EQ(setup->field("SEN_FREQ")->to_long(), sensitivity);
    c.close_all();
    const std::string log = prog.station.get("LOG/V7_LOG.TXT");
    const auto entry = log.rfind("Type: SPEAKER-DEMO");
    ASSERT_NE(entry, std::string::npos) << log;
    EXPECT_EQ(log.find("Type: SPEAKER-DEMO"), entry) << "the refused save logged nothing";
    EXPECT_NE(log.find("End frequency changed          from: 10\r\n", entry), std::string::npos)
        << log;
    for (const char* untouched : {"Start frequency", "Sentivity", "No of test points"})
        EXPECT_EQ(log.find(untouched, entry), std::string::npos) << untouched << "\n" << log;
}

std::vector<std::map<std::string, std::string>> dbf_records(const std::string& bytes);

// A unit whose data record cannot be written: its box, naming the file and
// the system's reason, comes while the unit is tested and takes the
// operator's answer, by Return and by a click on OK; the Run Mode window then takes the next key,
// and the program ends as usual. The data folder is read-only (where the rights allow it) and a
// folder has the data file's name, which stops every writer.
TEST(Program, BoxOfAUnitThatCannotBeStoredIsAnsweredByKeyAndByClick) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    const auto data = st.dir / "drives/c/V7/DATA";
    const std::string script =
        first_run_mode_entry() + "wait-file \"" + prog.signal_path("go") + R"("
key 1
wait "Error"
wait-text "V7M_STAT.DAT could not be written: C:\\V7\\DATA\\V7M_STAT.DAT"
wait-text "Is a directory"
key Return
wait "Run Mode"
idle
key 1
wait "Error"
click ids::error_box::kOk
wait "Run Mode"
idle
)" + leave_run_and_exit();
    ASSERT_TRUE(prog.start(script));
    const bool ready = prog.wait_until(
        [&] {
            return st.exists("drives/c/V7/DATA/V7STAT.DBF") &&
                   st.exists("drives/c/V7/REF/AI_CURVE.MDX");
        },
        60000);
    std::filesystem::create_directory(data / "V7M_STAT.DAT");
    std::filesystem::permissions(data,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    prog.signal("go");
    ProgramResult r = prog.finish();
    std::filesystem::permissions(data, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove(data / "V7M_STAT.DAT");
    ASSERT_TRUE(ready) << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    expect_result_files_whole(st);
}

// The link cut for good at one moment of a unit, the same moment every run:
// each ends with its box and exit code 1, and the files hold whole records
// of the units stored before the cut.
TEST(Program, LinkCutAtEachMomentOfAUnitEndsWithTheBoxAndExitCodeOne) {
    struct Cut {
        const char* moment;
        int test, start, after;  // the simulator's cut point
        const char* caption;
        int stored;  // units in the files after the cut
    } cuts[] = {
        {"the word after the measuring line went on", 1, 1, 0, "Error Message Z9-2", 0},
        {"the first stream of the measurement", 1, 4, 0, "Error Message", 0},
        {"inside the sweep", 1, 4, 200, "Error Message", 0},
        {"the result lines, with the verdict known", 1, 7, 0, "Error Message Z9-1", 0},
        {"the next unit's start, one unit stored", 2, 1, 0, "Error Message Z9-2", 1},
    };
    struct Run {
        std::unique_ptr<ProgramRun> prog = std::make_unique<ProgramRun>();
        bool started = false;
    };
    std::vector<Run> runs(std::size(cuts));
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT", dbf = "drives/c/V7/DATA/V7STAT.DBF";
    // The cases run side by side: most of each is the wait that finds the
    // link broken.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Cut& c = cuts[i];
        runs[i].prog->shorten_link_slack();
        StationCopy& st = runs[i].prog->station;
        take_short_sweep(st);
        std::string sim = st.get("simulator.txt");
        sim = replaced(sim, "pacing = realtime", "pacing = fast");
        sim = replaced(sim, "fault = none", "fault = cut");
        sim = replaced(sim, "cut_test = 1", "cut_test = " + std::to_string(c.test));
        sim = replaced(sim, "cut_start = 1", "cut_start = " + std::to_string(c.start));
        sim = replaced(sim, "cut_after = 0", "cut_after = " + std::to_string(c.after));
        st.put("simulator.txt", sim);
        std::string units = "key 1\n";
        if (c.test == 2)
            units += "wait-file \"" + runs[i].prog->signal_path("stored") + "\"\nidle\nkey 1\n";
        const std::string script =
            first_run_mode_entry() + units + "wait \"" + c.caption + "\"\nkey Enter\n";
        runs[i].started = runs[i].prog->start(script);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ProgramRun& prog = *runs[i].prog;
        if (cuts[i].test == 2 && runs[i].started &&
            prog.wait_until([&] { return stat_records(prog.station.get(dat)) >= 1; }, 60000))
            prog.signal("stored");
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Cut& c = cuts[i];
        SCOPED_TRACE(c.moment);
        ASSERT_TRUE(runs[i].started);
        ProgramResult r = runs[i].prog->finish();
        StationCopy& st = runs[i].prog->station;
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 1) << r.errors;
        expect_result_files_whole(st);
        EXPECT_EQ(stat_records(st.get(dat)), c.stored);
        EXPECT_EQ(dbf_records(st.get(dbf)).size(), static_cast<std::size_t>(c.stored));
    }
}

// A type with its own data folder: a unit stopped inside its record there
// leaves a torn tail and the unit mark naming the file. The next start takes
// the tail out and says so in the change log; the next unit's record follows
// the last whole one.
TEST(Program, ATornRecordInATypesOwnDataFolderIsTakenOutAtTheNextStart) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        ASSERT_EQ(setup->field("DAT_PATH")->assign("C:\\TYPE\\"), dbase::Code::ok);
        ASSERT_EQ(setup->field("SAVE")->assign_long(1), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p07 = ON ", "p07 = AUT"));
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    auto record_head = [](std::size_t length) {
        std::string r(length, '\0');
        r[0] = 32;
        r[2] = static_cast<char>(length & 0xFF);
        r[3] = static_cast<char>(length >> 8);
        return r;
    };
    const std::string whole = record_head(278) + record_head(278) + record_head(278);
    std::filesystem::create_directories(st.dir / "drives/c/TYPE");
    const std::string dat = "drives/c/TYPE/V7M_STAT.DAT";
    st.put(dat, whole + record_head(1298).substr(0, 700));
    st.put("V7S_UNIT.TXT", "Type=SPEAKER-DEMO\r\nTime=121226103000\r\nData=" +
                               std::to_string(whole.size()) + "|C:\\TYPE\\V7M_STAT.DAT\r\n");

    const std::string script = steps::start(60) + steps::into_run() + "key 1\nwait-file \"" +
                               prog.signal_path("stored") + "\"\nidle\n" + leave_run_and_exit();
    ASSERT_TRUE(prog.start(script));
    const bool stored = prog.wait_until([&] { return stat_records(st.get(dat)) >= 4; }, 60000);
    prog.signal("stored");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(stored) << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string after = st.get(dat);
    EXPECT_EQ(after.substr(0, whole.size()), whole);
    EXPECT_TRUE(whole_stat_data(after));
    EXPECT_EQ(stat_records(after), 4);
    EXPECT_NE(st.get("LOG/V7_LOG.TXT")
                  .find("Unfinished last record removed at start-up: C:\\TYPE\\V7M_STAT.DAT"),
              std::string::npos);
}

// A type's own folders written with slashes hold its units' files, as with
// backslashes, not the root of the drive. A folder that leads outside the
// drive folders refuses the type at Run with a box naming it; nothing is
// written anywhere.
TEST(Program, TypeFoldersWithSlashesHoldTheUnitsFilesAndOnesOutsideAreRefused) {
    auto set_folders = [](const char* dat, const char* stat) {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        ASSERT_EQ(setup->field("DAT_PATH")->assign(dat), dbase::Code::ok);
        ASSERT_EQ(setup->field("STAT_PATH")->assign(stat), dbase::Code::ok);
        ASSERT_EQ(setup->field("SAVE")->assign_long(5), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    };
    auto own_folders = [](StationCopy& st) {
        std::string cfg = replaced(st.get("Z950-SW.CFG"), "p07 = ON ", "p07 = AUT");
        st.put("Z950-SW.CFG", replaced(cfg, "p18 = ON ", "p18 = AUT"));
        st.put("simulator.txt",
               replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    };
    {
        ProgramRun prog;
        StationCopy& st = prog.station;
        set_folders("C:/TYPE/DAT/", "C:/TYPE/RES");
        own_folders(st);
        std::filesystem::create_directories(st.dir / "drives/c/TYPE/DAT");
        std::filesystem::create_directories(st.dir / "drives/c/TYPE/RES");
        const std::string dat = "drives/c/TYPE/DAT/V7M_STAT.DAT";
        const std::string script = steps::start(60) + steps::into_run() + "key 1\nwait-file \"" +
                                   prog.signal_path("stored") + "\"\nidle\n" + leave_run_and_exit();
        ASSERT_TRUE(prog.start(script));
        const bool stored = prog.wait_until([&] { return stat_records(st.get(dat)) >= 1; }, 60000);
        prog.signal("stored");
        ProgramResult r = prog.finish();
        ASSERT_TRUE(stored) << r.errors;
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(stat_records(st.get(dat)), 1);
        EXPECT_EQ(dbf_records(st.get("drives/c/TYPE/RES/V7STAT.DBF")).size(), 1u);
        for (const char* root : {"drives/c/V7M_STAT.DAT", "drives/c/V7STAT.DBF"})
            EXPECT_FALSE(st.exists(root)) << root;
    }
    ProgramRun prog;
    StationCopy& st = prog.station;
    set_folders("C:\\..\\..\\OUT\\", "C:\\RES\\");
    own_folders(st);
    const std::string script = first_run_type_choice() + R"(key Enter
wait-text "The data folder \"C:\\..\\..\\OUT\\\" of type \"SPEAKER-DEMO\" leads outside the drive folders."
key Enter
wait "Available Setup's"
key Escape
)" + steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    for (const char* elsewhere : {"OUT", "drives/OUT", "drives/c/V7M_STAT.DAT"})
        EXPECT_FALSE(st.exists(elsewhere)) << elsewhere;
}

// V7STAT.DBF read byte by byte from its header: each record's fields by name.
std::vector<std::map<std::string, std::string>> dbf_records(const std::string& bytes) {
    std::vector<std::map<std::string, std::string>> records;
    auto u16 = [&](size_t i) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    if (bytes.size() < 32) return records;
    const size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
    struct Field {
        std::string name;
        size_t at, width;
    };
    std::vector<Field> fields;
    size_t at = 1;  // after the deletion flag
    for (size_t d = 32; d + 32 <= header && bytes[d] != '\x0D'; d += 32) {
        std::string name = bytes.substr(d, 11);
        name.resize(name.find('\0') == std::string::npos ? 11 : name.find('\0'));
        const size_t width = static_cast<unsigned char>(bytes[d + 16]);
        fields.push_back({name, at, width});
        at += width;
    }
    for (size_t r = 0; r < count && header + (r + 1) * length <= bytes.size(); ++r) {
        std::map<std::string, std::string> rec;
        for (const Field& f : fields)
            rec[f.name] = bytes.substr(header + r * length + f.at, f.width);
        records.push_back(rec);
    }
    return records;
}

// Storage damage cuts V7STAT.DBF inside the last record its header counts,
// in the Results folder and in a type's own folder that no mark names: the
// next start cuts it back to its whole records and says so in the change
// log, and the next unit is stored after the last whole record, byte for
// byte as the others stay.
TEST(Program, AResultsTableCutInsideItsCountedRecordsIsMendedAtTheNextStart) {
    struct Case {
        bool own_folder;
        const char* table;  // in the station folder
        const char* named;  // in the change log
    } cases[] = {
        {false, "drives/c/V7/DATA/V7STAT.DBF", "C:\\V7\\DATA\\V7STAT.DBF"},
        {true, "drives/c/TYPE/V7STAT.DBF", "C:\\TYPE\\V7STAT.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ProgramRun prog;
        StationCopy& st = prog.station;
        std::filesystem::create_directories(st.dir / "drives/c/TYPE");
        dbase::Context ctx;
        if (c.own_folder) {
            dbase::Table* setup = ctx.open("C:\\V7\\REF\\V7SETUP");
            ASSERT_TRUE(setup);
            ASSERT_EQ(setup->go(1), dbase::Code::ok);
            ASSERT_EQ(setup->field("STAT_PATH")->assign("C:\\TYPE\\"), dbase::Code::ok);
            ASSERT_EQ(setup->field("SAVE")->assign_long(4), dbase::Code::ok);
            ASSERT_EQ(ctx.close_all(), dbase::Code::ok);
            st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p18 = ON ", "p18 = AUT"));
        }
        // Three units of an earlier day.
        make_results_table(c.named, {"EARLIER-1", "EARLIER-2", "EARLIER-3"});
        const std::string three = st.get(c.table);
        ASSERT_EQ(dbf_records(three).size(), 3u);
        const size_t width =
            static_cast<unsigned char>(three[10]) | static_cast<unsigned char>(three[11]) << 8;
        const size_t two = three.size() - 1 - width;  // the header and two records
        st.put(c.table, three.substr(0, two + width / 2));
        st.put("simulator.txt",
               replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));

        // The Results folder's table is asked for only where it is missing.
        const std::string into_run =
            c.own_folder ? steps::into_run()
                         : "key Alt+M\nkey R\nwait \"CREATE DATABASE FILE\"\nclick ui::IDYES\n"
                           "wait \"Available Setup's\"\nkey Enter\nwait \"Run Mode\"\n";
        const std::string script = steps::start(60) + into_run + "key 1\nwait-file \"" +
                                   prog.signal_path("stored") + "\"\nidle\n" + leave_run_and_exit();
        ASSERT_TRUE(prog.start(script));
        const bool stored =
            prog.wait_until([&] { return dbf_records(st.get(c.table)).size() >= 3; }, 60000);
        prog.signal("stored");
        ProgramResult r = prog.finish();
        ASSERT_TRUE(stored) << r.errors;
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        const std::string after = st.get(c.table);
        ASSERT_EQ(after.size(), three.size());
        EXPECT_EQ(after.substr(8, two - 8), three.substr(8, two - 8));
        const auto records = dbf_records(after);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[1].at("TYPE"), "EARLIER-2   ");
        EXPECT_EQ(records[2].at("TYPE"), "SPEAKER-DEMO");
        EXPECT_EQ(after.back(), '\x1a');
        EXPECT_NE(st.get("LOG/V7_LOG.TXT")
                      .find(std::string("Results table cut back at start-up to its 2 whole "
                                        "records (its header counted 3): ") +
                            c.named),
                  std::string::npos)
            << st.get("LOG/V7_LOG.TXT");
    }
}

// A Results-folder table whose header cannot be read, as storage damage
// leaves it: the Run entry sets it aside under the name its box gives and
// makes a new one after the question, as on a new station; the program
// stays up, and every byte of the old table is kept.
TEST(Program, AnUnreadableResultsTableIsSetAsideAndRunGoesOn) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string table = "drives/c/V7/DATA/V7STAT.DBF";
    make_results_table("C:\\V7\\DATA\\V7STAT", {"EARLIER-1"});
    std::string damaged = st.get(table);
    damaged[0] = '\xff';
    st.put(table, damaged);

    const std::string script = steps::start(60) + "key Alt+M\nkey R\nwait \"Error\"\nkey Enter\n" +
                               steps::create_tables() +
                               "wait \"Available Setup's\"\nkey Enter\nwait \"Run Mode\"\n" +
                               leave_run_and_exit();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("drives/c/V7/DATA/V7STAT.BAD"), damaged);
    EXPECT_EQ(dbf_records(st.get(table)).size(), 0u);
    EXPECT_NE(st.get("LOG/V7_LOG.TXT")
                  .find("Damaged results table set aside as C:\\V7\\DATA\\V7STAT.BAD: "
                        "C:\\V7\\DATA\\V7STAT.DBF"),
              std::string::npos)
        << st.get("LOG/V7_LOG.TXT");
}

// Rejected units, as each file records them: a failed test in a V7STAT
// record, a failed verdict in the result block of a V7M_STAT.DAT record.
std::vector<bool> dbf_rejected(const std::string& bytes) {
    static const char* const kVerdicts[] = {
        "CH_A",     "CH_B",     "CH_C",     "CH_D",     "POL",      "SEN",
        "RES",      "F",        "LOUD",     "Q_TEST",   "I_TEST",   "2_LIM",
        "3_LIM",    "AVE_TEST", "AVE1_TST", "AVE2_TST", "SEN1_TST", "SEN2_TST",
        "SEN3_TST", "SEN4_TST", "SEN5_TST", "PH_TEST",  "THD_TEST", "EBP_TEST",
        "BL_TEST",  "SLP_TEST", "HI2_TEST", "R_TEST",   "R23_TEST", "QR_TEST"};
    std::vector<bool> out;
    for (auto& rec : dbf_records(bytes)) {
        bool rejected = false;
        for (const char* v : kVerdicts) rejected = rejected || rec[v] == "1";
        out.push_back(rejected);
    }
    return out;
}

std::vector<bool> dat_rejected(const std::string& bytes) {
    // The result block follows version, length, type, stamp, three words,
    // the serial block and its length word.
    constexpr size_t kResult = 2 + 2 + 12 + 12 + 6 + 17 + 2;
    static const int kVerdictBytes[] = {11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
                                        21,  22,  92,  93,  94,  95,  96,  97,  98,  99,
                                        100, 131, 132, 133, 147, 148, 155, 156, 177, 178};
    std::vector<bool> out;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        const size_t length = static_cast<unsigned char>(bytes[at + 2]) |
                              static_cast<unsigned char>(bytes[at + 3]) << 8;
        if (length < kResult + 179 || at + length > bytes.size()) break;
        bool rejected = false;
        for (int v : kVerdictBytes) rejected = rejected || bytes[at + kResult + v] == '1';
        out.push_back(rejected);
        at += length;
    }
    return out;
}

// Stat. B's totals of system 1 at the first step, as V7S_RUN.BIN keeps them:
// tested, approved, rejected.
std::array<int, 3> run_totals(const std::string& bytes) {
    auto i32 = [&](size_t i) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<unsigned char>(bytes[i + b]);
        return static_cast<int>(v);
    };
    // After the last values (9 doubles): index sum and count twice, then
    // the 9 value rows (2 counts, 4 sums each).
    constexpr size_t kTested = 72 + 4, kApproved = 72 + 16 + 9 * 40;
    if (bytes.size() < kApproved + 8) return {-1, -1, -1};
    return {i32(kTested), i32(kApproved), i32(kApproved + 4)};
}

TEST(Program, ShippedStationJudgesItsProductionAndCountsEachUnitOnce) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // The shipped station as it is; the interface flat out, and the
    // statistics kept at the end of the run, so that Stat. B's totals show.
    std::string sim = st.get("simulator.txt");
    st.put("simulator.txt", replaced(sim, "pacing = realtime", "pacing = fast"));
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p33 = OFF", "p33 = ON "));

    // What the production brings: the units with a defect must be rejected.
    constexpr int kUnits = 20;
    const audio::sim::UnitSettings unit = audio::sim::parse_settings(sim).systems[0];
    std::vector<bool> faulty;
    unsigned kinds = 0;
    for (int n = 1; n <= kUnits; ++n) {
        const unsigned defects = audio::sim::draw_unit(unit, 0, n).defects;
        faulty.push_back(defects != 0);
        kinds |= defects;
    }
    // Reversed polarity, a rubbing and an open coil, a resonance far off.
    ASSERT_EQ(kinds, unit.defects) << "every kind of fault among the units";

    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT", dbf = "drives/c/V7/DATA/V7STAT.DBF";
    // Each unit: Run 1, and the key twice more while it is tested.
    std::string units;
    for (int n = 1; n <= kUnits; ++n)
        units += "key 1\nkey 1\nkey 1\nwait-file \"" +
                 prog.signal_path("unit" + std::to_string(n)) + "\"\nidle\n";
    const std::string script = steps::start(60) + steps::into_run() + units + R"(
key B
wait "Run Statistics Results"
key E
wait "Run Mode"
)" + leave_run_and_exit();
    ASSERT_TRUE(prog.start(script));
    bool all_tested = true;
    for (int n = 1; n <= kUnits && all_tested; ++n) {
        all_tested = prog.wait_until([&] { return stat_records(st.get(dat)) >= n; }, 60000);
        prog.signal("unit" + std::to_string(n));
    }
    ProgramResult r = prog.finish();
    ASSERT_TRUE(all_tested) << stat_records(st.get(dat)) << " units\n" << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    EXPECT_EQ(dat_rejected(st.get(dat)), faulty);
    EXPECT_EQ(dbf_rejected(st.get(dbf)), faulty);
    const int rejected = static_cast<int>(std::count(faulty.begin(), faulty.end(), true));
    EXPECT_EQ(run_totals(st.get("V7S_RUN.BIN")),
              (std::array<int, 3>{kUnits, kUnits - rejected, rejected}));
}

// The operator of each unit as its V7M_STAT.DAT record names him.
std::vector<std::string> dat_operators(const std::string& bytes) {
    constexpr size_t kResult = 2 + 2 + 12 + 12 + 6 + 17 + 2;
    std::vector<std::string> out;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        const size_t length = static_cast<unsigned char>(bytes[at + 2]) |
                              static_cast<unsigned char>(bytes[at + 3]) << 8;
        if (length < kResult + 11 || at + length > bytes.size()) break;
        out.push_back(bytes.substr(at + kResult + 1, 10));
        at += length;
    }
    return out;
}

// Two operators test ten units each; every record names the operator by
// the place of his ID in the ID list ("ID 1", "ID 2"), never by the ID.
TEST(Program, EveryRecordNamesItsOperatorByThePlaceOfHisId) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p15 = OFF", "p15 = ON "));
    // The ID list holds two IDs; the other lists stay as shipped.
    ASSERT_EQ(read_manager_code(st.home), 0);
    CodeLists lists;
    ASSERT_EQ(read_access_code_records(st.home, lists), 0);
    lists[kUserIdList] = {"ANNA-7", "BERT-3"};
    ASSERT_EQ(write_access_code_lists(st.home, lists), CodeListsWrite::Done);
    for (int& d : g_settings.code_list_disabled) d = 0;

    constexpr int kUnits = 20;
    auto units = [&](int from, int to) {
        std::string keys;
        for (int n = from; n <= to; ++n)
            keys += "key 1\nkey 1\nkey 1\nwait-file \"" +
                    prog.signal_path("unit" + std::to_string(n)) + "\"\nidle\n";
        return keys;
    };
    auto entry = [](const char* id) {
        return std::string(
                   "wait \"Available Setup's\"\nkey Enter\nwait \"Divuva Devaruv\"\ntype \"") +
               id + "\"\nkey Enter\nwait \"Run Mode\"\n";
    };
    const std::string script = main_window() + R"(
timeout 60
key Alt+M
key R
wait "CREATE V7STAT DATABASE FILE"
click ui::IDYES
wait "CREATE DATABASE FILE"
click ui::IDYES
)" + entry("ANNA-7") + units(1, kUnits / 2) +
                               "key E\n" + main_window() + "key Alt+M\nkey R\n" + entry("BERT-3") +
                               units(kUnits / 2 + 1, kUnits) + leave_run_and_exit();
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT", dbf = "drives/c/V7/DATA/V7STAT.DBF";
    ASSERT_TRUE(prog.start(script));
    bool all_tested = true;
    for (int n = 1; n <= kUnits && all_tested; ++n) {
        all_tested = prog.wait_until([&] { return stat_records(st.get(dat)) >= n; }, 60000);
        prog.signal("unit" + std::to_string(n));
    }
    ProgramResult r = prog.finish();
    ASSERT_TRUE(all_tested) << stat_records(st.get(dat)) << " units\n" << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    std::vector<std::string> expected(kUnits / 2, "ID 1      ");
    expected.resize(kUnits, "ID 2      ");
    EXPECT_EQ(dat_operators(st.get(dat)), expected);
    std::vector<std::string> in_table;
    for (auto& rec : dbf_records(st.get(dbf))) in_table.push_back(rec["USER_ID"]);
    EXPECT_EQ(in_table, expected);
    const std::string all = st.get(dat) + st.get(dbf);
    EXPECT_EQ(all.find("ANNA"), std::string::npos);
    EXPECT_EQ(all.find("BERT"), std::string::npos);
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

// A damaged file at start: the box names it, the file is kept as NAME.bad;
// the hardware configuration is written whole again at the end, the
// software configuration ends the program and stays as it was.
TEST(Program, DamagedFilesAtStartAreNamedAndKept) {
    {
        ProgramRun prog;
        StationCopy& st = prog.station;
        const std::string hw = st.get("Z950-HW.CFG");
        const std::string cut = hw.substr(0, hw.find("p21 = ") + 5);
        st.put("Z950-HW.CFG", cut);
        st.put("simulator.txt", "[interface]\npacing = realtime\npacng = fast\n");
        ProgramResult r = prog.run(R"(wait "Error"
key Enter
wait "WARNING Message"
key Enter
)" + steps::exit_program());
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(st.get("Z950-HW.CFG.bad"), cut);
        const std::string written = st.get("Z950-HW.CFG");
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 48);
    }
    {
        ProgramRun prog;
        StationCopy& st = prog.station;
        st.put("Z950-SW.CFG", "");
        ProgramResult r = prog.run("wait \"Error\"\nkey Enter\n");
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 1) << r.errors;
        EXPECT_TRUE(st.exists("Z950-SW.CFG.bad"));
        EXPECT_EQ(st.get("Z950-SW.CFG"), "");
    }
}

// Each file of the station folder with its size and time.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> folder_state(
    const std::filesystem::path& dir) {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().string()] = {e.file_size(), e.last_write_time()};
    return out;
}

// A second program started in the folder of a running one names the holder,
// ends with exit code 1 and leaves every file as it was; the first goes on
// and lets the folder go when it ends.
TEST(Program, SecondProgramInTheSameFolderEndsBeforeTouchingAFile) {
    ProgramRun first;
    StationCopy& st = first.station;
    ASSERT_TRUE(first.start(main_window() + "wait-file \"" + first.signal_path("go") + "\"\n" +
                            "key Alt+M\nkey X\nwait \"Divuva Devaruv\"\nkey Enter\n"));
    // The LOG folder is the last file the start-up makes.
    ASSERT_TRUE(first.wait_until([&] { return st.exists("Z950.LCK") && st.exists("LOG"); }, 60000));
    const auto before = folder_state(st.dir.path());

    ProgramRun second;
    second.home = st.home;
    ProgramResult r2 = second.run(
        "wait \"Error Message\"\n"
        "wait-text \"The Z950 program is already running in this "
        "folder (process " +
        std::to_string(first.pid()) + ").\"\nkey Enter\n");
    EXPECT_TRUE(r2.finished) << r2.errors;
    EXPECT_EQ(r2.exit_code, 1) << r2.errors;
    EXPECT_EQ(folder_state(st.dir.path()), before);

    first.signal("go");
    ProgramResult r1 = first.finish();
    ASSERT_TRUE(r1.finished) << r1.errors;
    EXPECT_EQ(r1.exit_code, 0) << r1.errors;
    EXPECT_FALSE(st.exists("Z950.LCK"));
}

// A station whose audio server does not answer cannot measure: the box,
// then the shut-down steps, and a failure's exit code.
TEST(Program, DriverThatCannotOpenEndsStartUpWithExitCodeOne) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("drivers.txt", "miniDSP ASIO Driver = jack\r\n");
    st.put("jack.txt", "server = z950-nobody-here\r\n");
    ProgramResult r = prog.run("wait \"Error Message\"\nkey Enter\n");
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    EXPECT_TRUE(st.exists("Z950-HW.CFG"));
    EXPECT_TRUE(st.exists("Z950-SW.CFG"));
}

// On a busy machine the simulated interface's thread may run only after the
// bound an interface's first buffer gets, here at the start's first
// transfer (the instrument's reset): the start still reaches the main window.
TEST(Program, StartOnABusyMachineReachesTheMainWindow) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "late_starts = 0", "late_starts = 1"));
    ProgramResult r = prog.run("timeout 30\n" + main_window() + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// A stray factor in a user's environment must not stretch the shipped
// program's bounds (the link's above all): it has no reader of the
// variable; the program the tests drive has.
TEST(Program, ShippedProgramTakesNoFactorOfItsWaitsFromTheEnvironment) {
    auto names_the_variable = [](const char* program) {
        // Read at once: the programs are a hundred megabytes.
        std::ifstream in(program, std::ios::binary | std::ios::ate);
        std::string bytes(std::max<std::streamoff>(in.tellg(), 0), '\0');
        in.seekg(0).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(in && !bytes.empty()) << program;
        return bytes.find(sys::testing::kWaitScaleVariable) != std::string::npos;
    };
    EXPECT_FALSE(names_the_variable(Z950_SHIPPED_PROGRAM));
    EXPECT_TRUE(names_the_variable(Z950_PROGRAM));
}

TEST(Program, ScriptThatCannotGoOnEndsItNamingTheLine) {
    struct Case {
        std::string script;
        std::string error;
    } cases[] = {
        {"# nothing\njump 3\n", "z950: UI script line 2: unknown command \"jump\"\n"},
        {"timeout 1\n" + main_window() + "wait \"Nowhere\"\n",
         "z950: UI script line 3: waited " + std::to_string(sys::scaled_ms(1000) / 1000) +
             " s for \"Nowhere\"; the window taking input is \" Z950  sn 210001\"\n"},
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
