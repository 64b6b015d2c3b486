// The files a unit is stored in on the real program: the statistics data
// file read-only keeps Run from starting, and one that stops taking records
// during a run keeps those it holds while the unit goes into none of its
// files. Nothing is ever emptied or replaced, and the program stays up.

#include <linux/capability.h>
#include <sys/prctl.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "program_run.h"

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
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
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

}  // namespace
