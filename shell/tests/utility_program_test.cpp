// The Utility mode through the real program: Menu > Utility opens Utility
// Select behind the Setup code; a type's records are deleted from a
// statistics file and the file left behind holds exactly the others.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "utility/testing/stat_file_builder.h"

namespace {

using namespace stat_testing;

// The type names of the records of a statistics file, read from its bytes.
std::vector<std::string> record_types(const std::string& b) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at + 16 <= b.size();) {
        const unsigned kind =
            static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
        const unsigned length =
            static_cast<unsigned char>(b[at + 2]) | static_cast<unsigned char>(b[at + 3]) << 8;
        if (kind != 32 || length == 0) break;
        names.push_back(b.substr(at + 4, 12));
        at += length;
    }
    return names;
}

TEST(UtilityProgram, DeletingATypeFromTheStatisticsFileKeepsEveryOtherRecord) {
    ProgramRun prog;
    FileBuilder f;
    for (int i = 0; i < 6; ++i) {
        const std::string day = "0" + std::to_string(i + 1);
        f.add(production_record(i % 2 ? "WOOFER" : "TWEETER", "03" + day + "24100000", 10, 900));
    }
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    prog.station.put(dat, f.str());
    const std::string script = R"(wait " Z950  sn 210001"
timeout 60
menu 32973
wait "Divuva Devaruv"
key Enter
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
wait "Utility Select"
click 2045
wait "Open Statistical Data File"
key Enter
wait "List Data File"
# the first line of the sorted list: TWEETER
key End
key Home
click 1217
wait "Statistical Data - Select Menu"
click 1228
wait "Delete Data - Number Field Select"
click 1443
wait "Delete Data - Date Field"
click 1235
wait "Statistical Data - Delete Type"
click 1271
wait "Utility Select"
click 2051
wait " Z950  sn 210001"
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::vector<std::string> left = record_types(prog.station.get(dat));
    EXPECT_EQ(left.size(), 3u);
    for (const std::string& name : left) EXPECT_EQ(name, "WOOFER      ");
}

// Extracting a type's records by stepping through them: two included, the
// statistics window shown on them, and the target holds exactly those two.
TEST(UtilityProgram, SteppingExtractsTheIncludedRecordsAndShowsTheirStatistics) {
    ProgramRun prog;
    FileBuilder f;
    for (int i = 0; i < 4; ++i) {
        const std::string day = "0" + std::to_string(i + 1);
        f.add(production_record(i % 2 ? "WOOFER" : "TWEETER", "03" + day + "24100000", 10,
                                900 + 10 * i));
    }
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    const std::string source = f.str();
    prog.station.put(dat, source);
    const std::string script = R"(wait " Z950  sn 210001"
timeout 60
menu 32973
wait "Divuva Devaruv"
key Enter
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
wait "Utility Select"
click 2045
wait "Open Statistical Data File"
key Enter
wait "List Data File"
key End
key Home
click 1217
wait "Statistical Data - Select Menu"
click 1225
wait "Utility - Record Select"
click 1463
wait "Select destination file"
key Enter
wait "Select Processing Ch"
click 1246
wait "Statistical Data - Collect"
click 1251
wait "Utility - Select Limit & Background"
click 1468
wait "Utility functions"
key S
key I
key I
key C
wait "Utility - Process Statistical Data"
key S
key X
wait "Utility Select"
click 2051
wait " Z950  sn 210001"
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(prog.station.get(dat), source);
    // The default name in the current directory.
    const std::string target =
        prog.station.exists("drives/c/V7/v7m_xtr.dat") ? "drives/c/V7/v7m_xtr.dat" : "v7m_xtr.dat";
    EXPECT_EQ(prog.station.get(target), source.substr(f.records[0].first, f.records[0].second) +
                                            source.substr(f.records[2].first, f.records[2].second));
}

}  // namespace
