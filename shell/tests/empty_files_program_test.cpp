// What the real program shows of files that hold nothing yet: the Log
// Manager of a new station, and a statistics data file without a record.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

// A new station has logged nothing: its Log Manager shows the two roots, and
// neither, chosen by the keys, is a damaged entry. The manager is logged
// again as it comes back from the Clean Up dialog, with what it shows then.
TEST(EmptyFilesProgram, TheEmptyRootsOfANewLogShowNothing) {
    ProgramRun prog;
    const ProgramResult r = prog.run(steps::start(60) + steps::into_utility() +
                                     R"(click ids::utility_select::kLogManager
idle
key Down
key Up
click ids::log_manager::kCleanUp
wait "Log Clean Up"
click ids::log_clean_up::kCancel
idle
key Down
click ids::log_manager::kCleanUp
wait "Log Clean Up"
click ids::log_clean_up::kCancel
idle
click ids::log_manager::kExit
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string boxes = prog.boxes();
    EXPECT_EQ(boxes_captioned(boxes, "Log Manager - Size: ", false), 3u) << boxes;
    EXPECT_EQ(boxes.find("damaged"), std::string::npos) << boxes;
}

// A statistics data file of no byte, or of one, lists no type: a box says
// so, naming the file, and no empty list opens.
TEST(EmptyFilesProgram, AStatisticsFileWithoutARecordIsSaid) {
    const struct Case {
        std::string bytes;
        const char* said;
    } cases[] = {
        {"", "C:\\\\V7\\\\DATA\\\\V7M_STAT.DAT holds no record: the file is empty."},
        {"\x20",
         "C:\\\\V7\\\\DATA\\\\V7M_STAT.DAT holds no whole record: its 1 byte is no "
         "record of any type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ProgramRun prog;
        prog.station.put("drives/c/V7/DATA/V7M_STAT.DAT", c.bytes);
        const ProgramResult r = prog.run(steps::start(60) + steps::into_utility() +
                                         R"(click ids::utility_select::kProcessStat
wait "Open Statistical Data File"
key Enter
wait "Error"
wait-text ")" + c.said + R"("
wait-text "There is no type to choose."
key Enter
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program());
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(prog.boxes().find("[List Data File]"), std::string::npos) << prog.boxes();
        EXPECT_EQ(prog.station.get("drives/c/V7/DATA/V7M_STAT.DAT"), c.bytes);
    }
}

}  // namespace
