/*
 * Tests the log folder, the size warning and the entry writer on real files in a temporary station
 * folder. A test lays down files of known content or size, makes the call and then looks at the
 * bytes or the message boxes it left. The writer tests follow an entry from its work file in the
 * home folder to the end of V7_LOG.TXT on commit, or to its removal without one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/testing/box_script.h"
#include "changelog/change_log.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ChangeLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        home = dir.path().string();
    }
    std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void make_file(const std::string& name, std::uintmax_t size) {
        fs::create_directories(dir / "LOG");
        // One byte creates the file and the stream closes at the end of the statement; resize_file
        // then sets the length without the test writing millions of bytes.
        std::ofstream(dir.path() / "LOG" / name).put('x');
        fs::resize_file(dir.path() / "LOG" / name, size);
    }
    sys::TempDir dir;
    std::string home;
};

TEST_F(ChangeLogTest, MakeLogDirCreatesOnceAndKeepsContents) {
    changelog::make_log_dir(home);
    ASSERT_TRUE(fs::is_directory(dir / "LOG"));
    std::ofstream(dir / "LOG" / "V7_LOG.TXT") << "kept";
    changelog::make_log_dir(home);
    EXPECT_EQ(bytes(dir / "LOG" / "V7_LOG.TXT"), "kept");
}

TEST_F(ChangeLogTest, SizeWarningAboveTenMillionBytesOnly) {
    {
        BoxScript script;
        // The limit itself is still allowed: 10,000,000 bytes give no box, while 10,000,001 below
        // do.
        make_file("V7_LOG.TXT", 10'000'000);
        changelog::check_log_size(nullptr, home);
        EXPECT_TRUE(script.shown().empty());
    }
    {
        BoxScript script;
        script.answer(BoxAnswer::Ok);
        make_file("V7CURVE.MDX", 10'000'001);
        changelog::check_log_size(nullptr, home);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(script.shown()[0].text,
                  "LOG files are > 10 MB\nPlease rename, move or delete the LOG files");
    }
    {
        BoxScript script;
        script.answer(BoxAnswer::Ok);
        for (const char* name :
             {"V7_LOG.TXT", "V7SETUP.DBF", "V7SETUP.MDX", "V7CURVE.DBF", "V7CURVE.MDX"})
            make_file(name, 20'000'000);
        changelog::check_log_size(nullptr, home);
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.done());
    }
}

TEST_F(ChangeLogTest, OtherFilesAndMissingFolderGiveNoWarning) {
    BoxScript script;
    // The first call runs before a LOG folder exists; make_file then creates it with a large file
    // that the check does not count.
    changelog::check_log_size(nullptr, home);
    make_file("V7F_AVE.DBF", 20'000'000);
    changelog::check_log_size(nullptr, home);
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(ChangeLogTest, CommittedEntryIsAppendedWithCrLf) {
    changelog::make_log_dir(home);
    std::ofstream(dir / "LOG" / "V7_LOG.TXT", std::ios::binary) << "old\r\n";
    {
        // The inner block destroys the writer before the files are looked at.
        changelog::EntryWriter entry(home, "V7_TMP.TXT");
        ASSERT_TRUE(entry.alive());
        EXPECT_TRUE(fs::exists(dir / "V7_TMP.TXT"));
        entry.write_date_line("030526090703");
        entry.write("Global changes made by: ***\n");
        entry.commit();
    }
    EXPECT_FALSE(fs::exists(dir / "V7_TMP.TXT"));
    EXPECT_EQ(bytes(dir / "LOG" / "V7_LOG.TXT"),
              "old\r\n\r\nDate: 030526090703\r\nGlobal changes made by: ***\r\n"
              "*****************************************************************************\r\n");
}

TEST_F(ChangeLogTest, UncommittedEntryLeavesNoTrace) {
    changelog::make_log_dir(home);
    {
        changelog::EntryWriter entry(home, "V7_TMP1.TXT");
        entry.write_date_line("030526090703");
    }
    EXPECT_FALSE(fs::exists(dir / "V7_TMP1.TXT"));
    // bytes() gives an empty string for a missing file too, so this holds whether or not the log
    // was created.
    EXPECT_EQ(bytes(dir / "LOG" / "V7_LOG.TXT"), "");
}

TEST_F(ChangeLogTest, EveryByteOfTheEntryReachesTheLog) {
    // 0xFF is the Latin-1 letter y with diaeresis, possible in a path.
    changelog::make_log_dir(home);
    {
        changelog::EntryWriter entry(home, "V7_TMP.TXT");
        // The length is passed because the NUL would end a plain C string, and the literal is
        // split so that "cd" is not read as part of the hex escape. Seven bytes go in and eight
        // come out, as LF becomes CR LF.
        entry.write(
            std::string("a\0b\xff"
                        "cd\n",
                        7));
        entry.commit();
    }
    EXPECT_EQ(bytes(dir / "LOG" / "V7_LOG.TXT"), std::string("a\0b\xff"
                                                             "cd\r\n",
                                                             8) +
                                                     std::string(77, '*') + "\r\n");
}

TEST_F(ChangeLogTest, WithoutLogFolderTheEntryIsDeadAndHarmless) {
    // No make_log_dir call comes first, so the writer has no folder to log to.
    changelog::EntryWriter entry(home, "V7_TMP.TXT");
    EXPECT_FALSE(entry.alive());
    entry.write("x");
    entry.commit();
    EXPECT_FALSE(fs::exists(dir / "V7_TMP.TXT"));
}

}  // namespace
