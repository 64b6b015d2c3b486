// A table or index of the reference folder that the system will not let the
// station write (read-only): the mode that needs it is not entered, one box
// names the file and the reason, the program stays up, and the file keeps
// its bytes and its mode. A type's own results folder that cannot be made
// under a read-only folder refuses the type the same way.

#include <linux/capability.h>
#include <sys/prctl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dbase/dbase.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kRef = "drives/c/V7/REF/";

// The number of boxes captioned `caption` in a box log.
std::size_t boxes_captioned(const std::string& boxes, const std::string& caption) {
    std::size_t n = 0;
    for (std::size_t at = boxes.find("[" + caption + "]"); at != std::string::npos;
         at = boxes.find("[" + caption + "]", at + 1))
        ++n;
    return n;
}

TEST(ReadOnlyTablesProgram, AReadOnlyTableOrIndexKeepsItsModeClosedWithOneBox) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    // The tables a new station lacks, made first.
    const ProgramResult made =
        prog.run(steps::start(60) + steps::into_utility() + "click ids::utility_select::kExit\n" +
                 steps::exit_program());
    ASSERT_EQ(made.exit_code, 0) << made.errors;
    // Root writes over a file's mode; the station's program runs without that.
    prog.in_child = [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); };
    struct Case {
        const char* file;
        const char* mode;
        const char* into;  // from the main window to the mode's table opening
    } cases[] = {
        {"V7SETUP.MDX", "Setup", "key Alt+M\nkey S\nwait \"Divuva Devaruv\"\nkey Enter\n"},
        {"V7CURVE.MDX", "Run", "key Alt+M\nkey R\n"},
        {"PH_SETUP.MDX", "Utility", "menu 32973\nwait \"Divuva Devaruv\"\nkey Enter\n"},
        {"V7SETUP.DBF", "Setup", "key Alt+M\nkey S\nwait \"Divuva Devaruv\"\nkey Enter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = st.dir / (kRef + c.file);
        const std::string bytes = st.get(kRef + c.file);
        const fs::perms read_only =
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        fs::permissions(file, read_only);
        prog.forget_boxes();
        const std::string script = steps::start(60) + c.into +
                                   "wait \"Error\"\nwait-text \"C:\\\\V7\\\\REF\\\\" + c.file +
                                   " exists but can not be opened\"\n"
                                   "wait-text \"Permission denied\"\nwait-text \"The " +
                                   c.mode +
                                   " mode needs it: it is not entered, and the program goes "
                                   "on.\"\nkey Enter\n" +
                                   steps::exit_program();
        const ProgramResult r = prog.run(script);
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors << prog.boxes();
        EXPECT_EQ(st.get(kRef + c.file), bytes);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, read_only);
        // One box, in the station's words.
        const std::string boxes = prog.boxes();
        EXPECT_EQ(boxes_captioned(boxes, "Error"), 1u) << boxes;
        EXPECT_EQ(box_with_engine_text(boxes), "") << boxes;
        fs::permissions(file, read_only | fs::perms::owner_write);
    }
}

TEST(ReadOnlyTablesProgram, AnOwnResultsFolderThatCannotBeMadeRefusesTheTypeWithOneBox) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    {
        // The type keeps its results in a folder of its own under C:\TYPE.
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        ASSERT_EQ(setup->field("STAT_PATH")->assign("C:\\TYPE\\RES\\"), dbase::Code::ok);
        ASSERT_EQ(setup->field("SAVE")->assign_long(5), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p18 = ON ", "p18 = AUT"));
    const fs::path parent = st.dir / "drives/c/TYPE";
    fs::create_directories(parent);
    fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec);
    prog.in_child = [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); };
    const std::string script =
        steps::start(60) + "key Alt+M\nkey R\n" + steps::create_tables() +
        "wait \"Available Setup's\"\nkey Enter\nwait \"Error\"\n"
        "wait-text \"V7STAT.DBF cannot be created in C:\\\\TYPE\\\\RES\\\\: the folder cannot be "
        "made:\"\nwait-text \"Permission denied\"\nwait-text \"The units of type "
        "\\\"SPEAKER-DEMO\\\" are stored there: Run does not start with it.\"\nkey Enter\n"
        "wait \"Available Setup's\"\nkey Escape\n" +
        steps::exit_program();
    const ProgramResult r = prog.run(script);
    fs::permissions(parent, fs::perms::owner_all);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors << prog.boxes();
    EXPECT_FALSE(fs::exists(parent / "RES"));
    EXPECT_EQ(boxes_captioned(prog.boxes(), "Error"), 1u) << prog.boxes();
    EXPECT_EQ(box_with_engine_text(prog.boxes()), "") << prog.boxes();
}

}  // namespace
