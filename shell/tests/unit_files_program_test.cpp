// The files a unit is stored in on the real program: the statistics data
// file read-only keeps Run from starting, and one that stops taking records
// during a run keeps those it holds while the unit goes into none of its
// files, said in one box. Nothing is ever emptied or replaced, and the
// program stays up.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "program_run.h"
#include "run_units.h"

namespace {

constexpr char kData[] = "drives/c/V7/DATA/V7M_STAT.DAT";
constexpr char kTable[] = "drives/c/V7/DATA/V7STAT.DBF";

namespace fs = std::filesystem;

// The records a results table's header counts.
std::size_t table_records(const std::string& dbf) {
    if (dbf.size() < 8) return 0;
    std::size_t n = 0;
    for (int i = 7; i >= 4; --i) n = n << 8 | static_cast<unsigned char>(dbf[i]);
    return n;
}

void make_read_only(const StationCopy& st, const char* name) {
    fs::permissions(st.dir / name,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Root writes over a file's mode; the station's program runs without that.
void without_root_writes(ProgramRun& prog) {
    prog.in_child = [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); };
}

// The simulator measures as fast as the machine lets it.
void at_fast_pace(StationCopy& st) {
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
}

// Up to the type choice of Run on a fresh station: both tables are made.
std::string into_type_choice() {
    return steps::start(60) + "key Alt+M\nkey R\n" + steps::create_tables() +
           "wait \"Available Setup's\"\n";
}

TEST(UnitFilesProgram, AReadOnlyStatisticsDataFileKeepsRunFromStarting) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // Records of another program's making: whatever they hold stays.
    const std::string records = "records of earlier units";
    st.put(kData, records);
    make_read_only(st, kData);
    without_root_writes(prog);
    const std::string script = into_type_choice() + R"(key Enter
wait "Error"
wait-text "V7M_STAT.DAT cannot be written: C:\\V7\\DATA\\V7M_STAT.DAT"
wait-text "Permission denied"
wait-text "Run does not start with it"
key Enter
wait "Available Setup's"
key Escape
)" + steps::exit_program();
    const ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get(kData), records);
    EXPECT_EQ(fs::status(st.dir / kData).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(table_records(st.get(kTable)), 0u);
}

// The first unit goes into both files; then the data file is made read-only,
// as another program or a share may: the next unit's box names the file and
// the reason, its record is taken out of the results table again, and the
// data file keeps the first unit's record.
TEST(UnitFilesProgram, AFileThatStopsTakingRecordsKeepsThemAndTheUnitIsInNone) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    at_fast_pace(st);
    without_root_writes(prog);
    const std::string script = into_type_choice() + R"(key Enter
wait "Run Mode"
key 1
wait-file ")" + prog.signal_path("read-only") +
                               R"("
idle
key 1
wait "Error"
wait-text "V7M_STAT.DAT could not be written: C:\\V7\\DATA\\V7M_STAT.DAT"
wait-text "Permission denied"
wait-text "Its record was taken out of C:\\V7\\DATA\\V7STAT.DBF again: the unit is stored in none of its files."
key Enter
wait "Run Mode"
idle
key E
)" + steps::exit_program();
    ASSERT_TRUE(prog.start(script));
    const bool first = prog.wait_until(
        [&] { return !st.get(kData).empty() && table_records(st.get(kTable)) == 1; }, 60000);
    const std::string data = st.get(kData);
    make_read_only(st, kData);
    prog.signal("read-only");
    const ProgramResult r = prog.finish();
    ASSERT_TRUE(first) << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get(kData), data);
    EXPECT_EQ(table_records(st.get(kTable)), 1u);
}

// The disk fills during Run, or the result file is made read-only: the
// next unit's result record cannot be written. One box names the unit, the
// file and the reason, and that Run goes on; nothing ends the program, and
// once the file takes records again the next unit is stored in every file.
TEST(UnitFilesProgram, AResultFileThatStopsTakingRecordsIsOneBoxAndRunGoesOn) {
    enum How { disk_fills, read_only };
    const struct Case {
        const char* what;
        How how;
        const char* form;
        std::string told;
    } cases[] = {
        {"the disk fills", disk_fills, "DBF",
         "wait-text \"V7STAT.DBF could not be written: C:\\\\V7\\\\DATA\\\\V7STAT.DBF\"\n"
         "wait-text \"File too large\"\n"
         "wait-text \"-run 1, ERROR in write V7STAT.DBF file !!!\"\n"},
        {"the result text is made read-only", read_only, "TXT",
         "wait-text \"V7STAT.TXT could not be written: C:\\\\V7\\\\DATA\\\\V7STAT.TXT\"\n"
         "wait-text \"Permission denied\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun prog;
        StationCopy& st = prog.station;
        at_fast_pace(st);
        st.put("Z950-SW.CFG",
               replaced(st.get("Z950-SW.CFG"), "p19 = DBF", std::string("p19 = ") + c.form));
        const std::string result =
            std::string("drives/c/V7/DATA/V7STAT.") + (c.how == read_only ? "TXT" : "DBF");
        prog.in_child = [] {
            ::signal(SIGXFSZ, SIG_IGN);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        };
        const std::string script = into_type_choice() + "key Enter\nwait \"Run Mode\"\nkey 1\n" +
                                   "wait-file \"" + prog.signal_path("full") +
                                   "\"\nidle\nkey 1\nwait \"Error\"\n"
                                   "wait-text \"The unit of type SPEAKER-DEMO was not stored:\"\n" +
                                   c.told +
                                   "wait-text \"Run goes on with the next unit.\"\n"
                                   "key Enter\nwait \"Run Mode\"\nidle\ntouch \"" +
                                   prog.signal_path("told") + "\"\nwait-file \"" +
                                   prog.signal_path("room") + "\"\nkey 1\nwait-file \"" +
                                   prog.signal_path("third") + "\"\nidle\nkey E\n" +
                                   steps::exit_program();
        auto units = [&] { return run_units::verdicts(st.get(kData)).size(); };
        auto results = [&] {
            const std::string r = st.get(result);
            if (c.how == disk_fills) return table_records(r);
            std::size_t n = 0;
            for (std::size_t at = r.find("Type="); at != std::string::npos;
                 at = r.find("Type=", at + 1))
                ++n;
            return n;
        };
        ASSERT_TRUE(prog.start(script));
        const bool first = prog.wait_until([&] { return units() == 1 && results() == 1; }, 60000);
        const std::string data = st.get(kData), stored = st.get(result);
        if (c.how == disk_fills) {
            // No file may grow past what the results table holds now.
            const rlimit full{stored.size(), RLIM_INFINITY};
            EXPECT_EQ(::prlimit(static_cast<pid_t>(prog.pid()), RLIMIT_FSIZE, &full, nullptr), 0);
        } else {
            make_read_only(st, result.c_str());
        }
        prog.signal("full");
        const bool told = prog.wait_until(
            [&] { return std::filesystem::exists(prog.signal_path("told")); }, 60000);
        EXPECT_EQ(st.get(kData), data);
        EXPECT_EQ(st.get(result), stored);
        if (c.how == disk_fills) {
            const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
            EXPECT_EQ(::prlimit(static_cast<pid_t>(prog.pid()), RLIMIT_FSIZE, &room, nullptr), 0);
        } else {
            fs::permissions(st.dir / result, fs::perms::owner_write, fs::perm_options::add);
        }
        prog.signal("room");
        const bool third = prog.wait_until([&] { return units() == 2 && results() == 2; }, 60000);
        prog.signal("third");
        const ProgramResult r = prog.finish();
        ASSERT_TRUE(first) << r.errors;
        ASSERT_TRUE(told) << r.errors;
        ASSERT_TRUE(third) << r.errors;
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        const std::string boxes = prog.boxes();
        EXPECT_EQ(boxes_captioned(boxes, "Error"), 1u) << boxes;
    }
}

// The Run window's counts (V7S_RUN.BIN) held by another program: the first
// unit that would change them names the file once in the run, every unit is
// stored and Run goes on, and the file keeps its bytes.
TEST(UnitFilesProgram, CountsAnotherProgramHoldsAreNamedOnceAndKept) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p33 = OFF", "p33 = ON "));
    ASSERT_EQ(run_units::judged(
                  prog, steps::start(60) + run_units::units_in_run(prog, 1, "key Enter\n", true), 1)
                  .size(),
              1u);
    const std::string counts = st.get("V7S_RUN.BIN");
    ASSERT_FALSE(counts.empty());
    const int held = ::open((st.dir / "V7S_RUN.BIN").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::string script = steps::start(60) +
                         "key Alt+M\nkey R\nwait \"Available Setup's\"\nkey Enter\n"
                         "wait \"Run Mode\"\nkey 1\nwait \"Warning\"\n"
                         "wait-text \"V7S_RUN.BIN is held by another program, so the program "
                         "does not write it: what this run changes in it is not kept.\"\n"
                         "wait-text \"Resource temporarily unavailable\"\nkey Enter\n";
    for (int n = 1; n <= 3; ++n)
        script += (n == 1 ? "" : "key 1\n") + std::string("wait-file \"") +
                  prog.signal_path("held" + std::to_string(n)) + "\"\nidle\n";
    script += "key E\n" + steps::exit_program();
    prog.forget_boxes();
    ASSERT_TRUE(prog.start(script));
    bool tested = true;
    for (int n = 1; n <= 3 && tested; ++n) {
        tested = prog.wait_until(
            [&] { return run_units::verdicts(st.get(kData)).size() > std::size_t(n); }, 60000);
        prog.signal("held" + std::to_string(n));
    }
    const ProgramResult r = prog.finish();
    ::close(held);
    ASSERT_TRUE(tested) << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(run_units::verdicts(st.get(kData)).size(), 4u);
    EXPECT_EQ(st.get("V7S_RUN.BIN"), counts);
    const std::string boxes = prog.boxes();
    EXPECT_EQ(boxes_captioned(boxes, "Warning"), 1u) << boxes;
    EXPECT_EQ(boxes_captioned(boxes, "Error"), 0u) << boxes;
}

// The program folder made read-only during Run: the unit's mark cannot be
// written, while the unit's own files take it. One warning names the mark,
// the reason and what it costs, once in the run; every unit is stored and
// Run goes on.
TEST(UnitFilesProgram, AMarkThatCannotBeWrittenIsOneWarningAndRunGoesOn) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    at_fast_pace(st);
    without_root_writes(prog);
    const std::string script =
        into_type_choice() + "key Enter\nwait \"Run Mode\"\nkey 1\nwait-file \"" +
        prog.signal_path("read-only") +
        "\"\nidle\nkey 1\nwait \"Warning\"\n"
        "wait-text \"V7S_UNIT.TXT could not be written, so a unit that a stop of the program "
        "cuts off while it is stored is not taken back at the next start.\"\n"
        "wait-text \"Permission denied\"\nwait-text \"The program goes on.\"\n"
        "key Enter\nwait \"Run Mode\"\nidle\nkey 1\nwait-file \"" +
        prog.signal_path("writable") + "\"\nidle\nkey E\n" + steps::exit_program();
    auto units = [&] { return run_units::verdicts(st.get(kData)).size(); };
    ASSERT_TRUE(prog.start(script));
    const bool first = prog.wait_until([&] { return units() == 1; }, 60000);
    const fs::perms was = fs::status(st.dir.path()).permissions();
    fs::permissions(st.dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    prog.signal("read-only");
    const bool third = prog.wait_until([&] { return units() == 3; }, 60000);
    // The program folder takes the settings again before the program ends.
    fs::permissions(st.dir.path(), was);
    prog.signal("writable");
    const ProgramResult r = prog.finish();
    ASSERT_TRUE(first) << r.errors;
    ASSERT_TRUE(third) << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string boxes = prog.boxes();
    EXPECT_EQ(boxes_captioned(boxes, "Warning"), 1u) << boxes;
    EXPECT_EQ(boxes_captioned(boxes, "Error"), 0u) << boxes;
}

}  // namespace
