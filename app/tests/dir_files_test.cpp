#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "app/dir_files.h"
#include "app/testing/box_script.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"

namespace {

class DirFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        sys::make_dirs("C:\\PROG\\LOG");
        sys::make_dirs("C:\\ELSEWHERE");
        sys::set_current_dir("C:\\ELSEWHERE");
    }
    std::string read(const char* path) { return sys::read_all(path).value_or("<missing>"); }
    sys::TempDir dir;
};

TEST_F(DirFiles, JoinHelpersUseTheFolderNotTheCurrentDirectory) {
    std::FILE* f = open_file_in_dir("Z950-SW.CFG", "w", "C:\\PROG");
    ASSERT_NE(f, nullptr);
    std::fputs("a\n", f);
    std::fclose(f);
    EXPECT_EQ(read("C:\\PROG\\Z950-SW.CFG"), "a\r\n");

    sys::write_all("C:\\PROG\\V7M_STAT.DAT", "data");
    EXPECT_EQ(remove_file_in_dir("V7M_STAT.DAT", "C:\\PROG"), 0);
    EXPECT_NE(remove_file_in_dir("V7M_STAT.DAT", "C:\\PROG"), 0);
    EXPECT_EQ(open_file_in_dir("MISSING.BIN", "rb", "C:\\PROG"), nullptr);
}

TEST_F(DirFiles, NamesCannotLeaveTheirFolderOrOverrunThePath) {
    sys::write_all("C:\\SECRET.TXT", "s");
    for (const char* name : {"..\\SECRET.TXT", "../SECRET.TXT", "C:SECRET.TXT", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open_file_in_dir(name, "rb", "C:\\PROG"), nullptr);
        EXPECT_NE(remove_file_in_dir(name, "C:\\PROG"), 0);
    }
    EXPECT_TRUE(sys::file_exists("C:\\SECRET.TXT"));
    // 8 + 1 + 294 = 303 characters fit; one more does not.
    std::string fits(294, 'a'), too_long(295, 'a');
    EXPECT_EQ(open_file_in_dir(too_long, "w", "C:\\PROG"), nullptr);
    std::FILE* f = open_file_in_dir(fits, "w", "C:\\PROG");
    if (f) std::fclose(f);  // the file system may refuse the long name itself
}

TEST_F(DirFiles, CreateMissingPathAsksAndCreatesTopDown) {
    sys::make_dirs("D:\\A");
    {
        BoxScript script;
        script.answer(BoxAnswer::No);
        EXPECT_EQ(create_missing_path("D:\\A\\B\\"), 1);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].caption, "Create Path");
        EXPECT_EQ(script.shown()[0].text, "\n\nDo you want to Create Path: D:\\A\\B");
        EXPECT_FALSE(sys::dir_exists("D:\\A\\B"));
    }
    BoxScript script;
    script.answer(BoxAnswer::Yes);
    EXPECT_EQ(create_missing_path("D:\\A\\B\\C\\"), 0);
    EXPECT_TRUE(sys::dir_exists("D:\\A\\B\\C"));
    EXPECT_EQ(create_missing_path("D:\\A\\B\\C"), 0);  // exists: nothing asked
    EXPECT_EQ(create_missing_path("Q:"), 0);           // a bare drive: nothing asked
    EXPECT_EQ(create_missing_path("Q:\\"), 0);
    EXPECT_TRUE(script.done());
    // Without a backslash after the drive the names still start at its root.
    script.answer(BoxAnswer::Yes);
    EXPECT_EQ(create_missing_path("D:NEW\\SUB"), 0);
    EXPECT_TRUE(sys::dir_exists("D:\\NEW\\SUB"));
    EXPECT_FALSE(sys::dir_exists("D:\\EW"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(sys::to_windows(sys::current_dir()), "C:\\ELSEWHERE");
}

// A folder written with slashes is the one written with backslashes; one
// that starts at a root starts at the current drive's, not in the current
// folder.
TEST_F(DirFiles, CreateMissingPathTakesSlashesAsBackslashes) {
    BoxScript script;
    script.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
    EXPECT_EQ(create_missing_path("C:/TYPE/DAT/"), 0);
    EXPECT_EQ(create_missing_path("/ROOT/SUB"), 0);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].text, "\n\nDo you want to Create Path: C:\\TYPE\\DAT");
    EXPECT_TRUE(sys::dir_exists("C:\\TYPE\\DAT"));
    EXPECT_TRUE(sys::dir_exists("C:\\ROOT\\SUB"));
    EXPECT_FALSE(sys::dir_exists("C:\\ELSEWHERE\\ROOT"));
    EXPECT_EQ(create_missing_path("C:\\TYPE/DAT"), 0);  // exists: nothing asked
    EXPECT_TRUE(script.done());
}

TEST_F(DirFiles, CreateMissingPathReportsAFolderThatCannotBeMade) {
    sys::write_all("C:\\PROG\\FILE", "x");  // a file where a folder should go
    BoxScript script;
    script.answer(BoxAnswer::Yes).answer(BoxAnswer::Ok);
    EXPECT_EQ(create_missing_path("C:\\PROG\\FILE\\SUB"), 0);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].caption, "Error");
    EXPECT_EQ(script.shown()[1].text, "Can not Create Path: C:\\PROG\\FILE\\SUB\nNot a directory");
}

TEST_F(DirFiles, EnsureConfigPathStoresTheTrailingBackslash) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"C:\\PROG", "C:\\PROG\\"}, Case{"C:", "C:"}, Case{"C:\\PROG\\", "C:\\PROG\\"},
          Case{"C:/PROG/", "C:/PROG/"}, Case{"", ""}}) {
        SCOPED_TRACE(c.in);
        BoxScript script;
        char path[260] = {};
        std::strcpy(path, c.in);
        EXPECT_EQ(ensure_config_path(path, sizeof path), 0);
        EXPECT_STREQ(path, c.out);
        EXPECT_TRUE(script.done());  // all exist or are empty: nothing asked
    }
    BoxScript script;
    script.answer(BoxAnswer::No);
    char path[260] = "C:\\NEW";
    EXPECT_EQ(ensure_config_path(path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\NEW\\");
    // A full buffer keeps its text whole.
    char full[8] = "C:\\PROG";
    EXPECT_EQ(ensure_config_path(full, sizeof full), 0);
    EXPECT_STREQ(full, "C:\\PROG");
}

// A path stays inside the drive folders without "..", with a slash as a
// backslash, and with a root only after a drive.
// A folder a type brings from elsewhere may name a drive this station lacks;
// the start-up mends only in a folder the rule takes, or in the program
// folder when none is given.
TEST_F(DirFiles, TheStationsUsesOfTheFolderRule) {
    ASSERT_FALSE(sys::drive_mapped('Q'));
    const struct {
        const char* folder;
        bool carried;  // a type from elsewhere may hold it
        bool mended;   // the start-up may mend files in it
    } cases[] = {
        {"C:\\V7\\DATA\\", true, true},
        {"", true, true},
        {"Q:\\X\\", true, false},
        {"ESCF\\", false, false},
        {"\\\\server\\share\\", false, false},
        {"/srv/x/", false, false},
        {"C:\\..\\X\\", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(carried_folder_refusal(c.folder).empty(), c.carried);
        EXPECT_EQ(folder_to_mend(c.folder).has_value(), c.mended);
    }
}

// What a folder box keeps of each character typed: anything a folder name
// may hold (dots too) once the drive, its colon and its backslash stand;
// the rule judges the whole folder when the box is left.
TEST(FolderTyping, AFolderBoxKeepsWhatAFolderNameMayHold) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\V7.OLD\\", "C:\\V7.OLD\\"},
        {"C:\\..\\..\\..\\ESCA\\", "C:\\..\\..\\..\\ESCA\\"},
        {"C:\\V7-2 (old)\\R_1\\", "C:\\V7-2 (old)\\R_1\\"},
        {"C:/V7/", "C:/V7/"},
        {"\\\\srv\\s\\", "\\\\srv\\s\\"},
        {"C:V7", "C:"},
        {"1C:\\X", "C:\\X"},
        {" C:\\A  B", "C:\\A B"},
        {"C:\\A&B`C*D?E|F<G>H\"I:J", "C:\\ABCDEFGHIJ"},
    };
    for (const auto& [typed, kept] : cases) {
        std::string box;
        for (const char c : std::string(typed)) {
            box += c;
            if (!folder_typing_accepted(box)) box.pop_back();
        }
        EXPECT_EQ(box, kept) << typed;
    }
}

// A drive folder is written the program's way, whatever its separators.
TEST(DriveFolderText, BackslashesAndTheTrailingOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:/V7/RES/", "C:\\V7\\RES\\"},
        {"C:/V7/RES", "C:\\V7\\RES\\"},
        {"C:\\V7\\RES", "C:\\V7\\RES\\"},
        {"C:/", "C:\\"},
        {"c:", "c:"},
    };
    for (const auto& [folder, text] : cases) EXPECT_EQ(drive_folder_text(folder), text) << folder;
}

}  // namespace

namespace {

// A box or the change log names a file as the station does: by its drive's
// path on a drive, by its name in the program folder there (the station
// folder, on no drive), by the system's path elsewhere; never by a host
// folder joined to a name with a backslash.
TEST_F(DirFiles, FilesAreNamedAsTheStationNamesThem) {
    const std::string home = dir.path().string();
    const std::string outside = std::filesystem::temp_directory_path().string() + "/ELSEWHERE.TXT";
    struct Case {
        std::string home;
        std::string path;
        std::string current;  // the current directory
        std::string named;
    } cases[] = {
        {home, home + "\\LOG\\V7_LOG.TXT", "C:\\ELSEWHERE", "LOG\\V7_LOG.TXT"},
        {home, home + "/LOG/V7SETUP.DBF.$$$", "C:\\ELSEWHERE", "LOG\\V7SETUP.DBF.$$$"},
        {home, home + "\\TEMP.MDA.$$$", "C:\\ELSEWHERE", "TEMP.MDA.$$$"},
        // The work files named bare lie in the current directory.
        {home, "V7_TMP1.TXT", home, "V7_TMP1.TXT"},
        {home, "V7_TMP1.TXT", "C:\\ELSEWHERE", "C:\\ELSEWHERE\\V7_TMP1.TXT"},
        // The drive folders lie in the station folder: a drive's file is the
        // drive's.
        {home, home + "/drives/c/V7/REF/V7SETUP.DBF", "C:\\ELSEWHERE", "C:\\V7\\REF\\V7SETUP.DBF"},
        {home, "C:\\V7\\DATA\\V7STAT.DBF", "C:\\ELSEWHERE", "C:\\V7\\DATA\\V7STAT.DBF"},
        {"C:\\PROG", "C:\\PROG\\LOG\\V7_LOG.TXT", "C:\\ELSEWHERE", "C:\\PROG\\LOG\\V7_LOG.TXT"},
        {home, outside, "C:\\ELSEWHERE", outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(sys::set_current_dir(c.current));
        EXPECT_EQ(station_file_name(c.home, c.path), c.named);
    }
}

}  // namespace
