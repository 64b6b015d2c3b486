// The statistics window's best-fit and new-limits windows through the real
// program: menus, keys and resources of both windows, and the way back;
// Escape leaves Utility Select.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "utility/testing/stat_file_builder.h"

namespace {

using namespace stat_testing;

TEST(UtilityWindowsProgram, FindAndCursorOpenTheirWindowsAndComeBack) {
    ProgramRun prog;
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    const std::string source = two_types_file(4, 10).str();
    prog.station.put(dat, source);
    // Channel A chosen for the best fit (the station ships none).
    std::string sw = prog.station.get("Z950-SW.CFG");
    sw.replace(sw.find("p35 = OFF"), 9, "p35 = ON ");
    prog.station.put("Z950-SW.CFG", sw);
    const std::string script = steps::start(60) + steps::into_utility() + R"(key Escape
wait " Z950  sn 210001"
menu 32973
wait "Divuva Devaruv"
key Enter
wait "Utility Select"
)" + steps::into_statistics_window() +
                               R"(key S
key F
wait "Utility - Best Fit"
key Right
key Up
key X
wait "Utility - Process Statistical Data"
key C
wait "Utility - Process Statistical Data"
key 1
key Right
key 2
key Up
key R
key X
wait "Utility - Process Statistical Data"
key X
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(prog.station.get(dat), source);
}

}  // namespace
