// The results table of the Results folder when the station cannot use it:
// another program holds it, it is read-only, the disk is full. The box names
// the file and the system's reason, Run does not start, the program stays up
// and every byte of the table stays.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "results_table.h"

namespace {

constexpr char kTable[] = "drives/c/V7/DATA/V7STAT.DBF";

// The Results folder's table with three units of an earlier day.
void make_table(StationCopy& st) {
    make_results_table("C:\\V7\\DATA\\V7STAT", {"EARLIER-1", "EARLIER-2", "EARLIER-3"});
    ASSERT_TRUE(st.exists(kTable));
}

// Into Run as far as the table's box, which must say `reason`; then the
// question of the tables a new station lacks, and back in the main window
// without the Run mode, the way out.
std::string refused_run(const std::string& reason) {
    return steps::start(60) + "key Alt+M\nkey R\nwait \"Error\"\nwait-text \"" + reason +
           "\"\nwait-text \"does not start without it\"\nkey Enter\n"
           "wait \"CREATE DATABASE FILE\"\nclick ui::IDYES\n" +
           steps::exit_program();
}

TEST(ResultsTableProgram, HeldByAnotherProgramOrReadOnlyTheRunDoesNotStart) {
    struct Case {
        const char* what;
        const char* reason;
    } cases[] = {{"held", "Resource temporarily unavailable"}, {"read-only", "Permission denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun prog;
        StationCopy& st = prog.station;
        make_table(st);
        const std::string before = st.get(kTable);
        const std::string native = (st.dir / kTable).string();
        int held = -1;
        if (std::string(c.what) == "held") {
            // A spreadsheet reading it: an exclusive lock of another program.
            held = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        } else {
            std::filesystem::permissions(native, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
            // Root writes over the file's mode; the program runs without that.
            prog.in_child = [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); };
        }
        ProgramResult r = prog.run(refused_run(c.reason));
        if (held >= 0) ::close(held);
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(st.get(kTable), before);
        EXPECT_FALSE(st.exists("drives/c/V7/DATA/V7STAT.BAD"));
    }
}

// Three records counted, two more whole ones and a run of zeros after
// them, on a disk too full to keep the zeros before they are cut: nothing
// is cut, the start and the Run entry say why, and Run does not start.
TEST(ResultsTableProgram, ATableThatCannotBeMendedOnAFullDiskLosesNothing) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    make_table(st);
    // The tables a new station lacks, made while the disk has room.
    ProgramResult made = prog.run(steps::start(60) + "menu 32973\n" + steps::code_prompt() +
                                  "wait \"CREATE DATABASE FILE\"\nclick ui::IDYES\n"
                                  "wait \"Utility Select\"\nclick ids::utility_select::kExit\n" +
                                  steps::exit_program());
    ASSERT_EQ(made.exit_code, 0) << made.errors;
    std::string table = st.get(kTable);
    const std::size_t header =
        static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
    const std::size_t width =
        static_cast<unsigned char>(table[10]) | static_cast<unsigned char>(table[11]) << 8;
    std::string records = table.substr(header, 3 * width);
    for (const char* type : {"LATER-4     ", "LATER-5     "}) {
        std::string rec = records.substr(0, width);
        rec.replace(1, 12, type);
        records += rec;
    }
    // The files the program writes stay below the limit; the zeros do not.
    constexpr std::size_t kLimit = 1500;
    table = table.substr(0, header) + records + std::string(kLimit + 100, '\0');
    st.put(kTable, table);
    prog.in_child = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const std::string script = steps::start(60) +
                               "key Alt+M\nkey R\nwait \"Error\"\nwait-text \"File too large\"\n"
                               "wait-text \"Nothing of it was cut\"\nkey Enter\n" +
                               steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get(kTable), table);
    EXPECT_FALSE(st.exists("drives/c/V7/DATA/V7STAT.CUT"));
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log.find("Results table could not be mended at start-up (File too large); nothing "
                       "of it was cut: C:\\V7\\DATA\\V7STAT.DBF"),
              std::string::npos)
        << log;
}

}  // namespace
