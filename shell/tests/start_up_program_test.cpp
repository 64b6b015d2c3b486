// What the start finds that it cannot take as it stands, on the real
// program: it goes on, and the change log says the truth.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

// A mark of an interrupted statistics job whose length has more digits than
// any file's: nothing is cut on a guess, the change log says so and the
// mark goes; the program starts and ends as usual.
TEST(StartUpProgram, AJobMarkWithANumberTooLongForAnyFileCutsNothing) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string target = "records an extraction appended";
    st.put("drives/c/V7/DATA/V7M_XTR.DAT", target);
    const std::string line = "Target=123456789012345678901234|5|C:\\V7\\DATA\\V7M_XTR.DAT";
    st.put("V7M_JOB.TXT", line + "\r\n");
    const ProgramResult r = prog.run(steps::start(60) + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("drives/c/V7/DATA/V7M_XTR.DAT"), target);
    EXPECT_FALSE(st.exists("V7M_JOB.TXT"));
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log.find("Mark of an interrupted statistics job could not be read (" + line +
                       "); nothing was cut back: C:\\V7\\DATA\\V7M_XTR.DAT may end in records "
                       "of that job\r\n"),
              std::string::npos)
        << log;
}

// The shipped station has no LOG folder. A first start that ends early (no
// audio driver) still names what it read otherwise than the settings hold
// in the change log, with no box saying the log cannot be written.
TEST(StartUpProgram, AFirstStartWithoutTheLogFolderNamesItsRepairsInTheLog) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    ASSERT_FALSE(st.exists("LOG"));
    st.put("drivers.txt", "# no driver of the instrument here\r\n");
    st.put("Z950-SW.CFG", st.get("Z950-SW.CFG") + "p99 = 5\r\n");
    const ProgramResult r = prog.run(
        "timeout 60\nwait \"Error Message\"\nwait-text \"Could not Open or Find USB "
        "miniDSP Sound Driver\"\nkey Enter\n");
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log.find("Z950-SW.CFG: p99 5 is not used and is not written back\r\n"),
              std::string::npos)
        << log;
}

}  // namespace
