// The queue of lines naming what the readers took otherwise than their files
// hold: they wait until the start-up opens the change log, go in as one
// entry, are named once a run, and a value the file keeps is named once
// across runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/change_log_file.h"
#include "app/read_repairs.h"
#include "app/testing/box_script.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace {

using changelog::RepairLine;

class ReadRepairQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        home = dir.path().string();
        changelog::make_log_dir(home);
        g_app.reset();
    }
    void TearDown() override { g_app.reset(); }
    std::string log() {
        return sys::read_all(changelog::log_file_path(home, changelog::kLogFileName)).value_or("");
    }
    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // A new run of the program: the queue starts empty, the log stays.
    void new_run() {
        g_app.reset();
        changelog::write_repair_notes(home);
    }
    sys::TempDir dir;
    std::string home;
};

TEST_F(ReadRepairQueue, LinesWaitForTheLogAndGoInAsOneEntryOnceARun) {
    changelog::note_repairs(home, std::vector<std::string>{"A.CFG: p01 9 is read as 1"});
    changelog::note_repairs(home,
                            std::vector<RepairLine>{{"B.CFG: p02 x is read as 0", "B.CFG: p02"}});
    // The same line from a second read waits once.
    changelog::note_repairs(home, std::vector<std::string>{"A.CFG: p01 9 is read as 1"});
    EXPECT_EQ(log(), "");

    changelog::write_repair_notes(home);
    const std::string entry = log();
    EXPECT_EQ(count_of(entry, "\r\nDate: "), 1) << entry;
    EXPECT_NE(entry.find("\r\nA.CFG: p01 9 is read as 1\r\nB.CFG: p02 x is read as 0\r\n****"),
              std::string::npos)
        << entry;

    // Open now: a new line goes in at once, a line named before does not.
    changelog::note_repairs(
        home, std::vector<std::string>{"A.CFG: p01 9 is read as 1", "C.CFG: p03 7 is read as 3"});
    EXPECT_EQ(count_of(log(), "A.CFG: p01 9 is read as 1"), 1);
    EXPECT_EQ(count_of(log(), "\r\nC.CFG: p03 7 is read as 3\r\n"), 1);
    EXPECT_EQ(count_of(log(), "\r\nDate: "), 2);
}

// A kept line is named unless the log's last line about its subject is that
// line; a line the file does not keep is named at each run that reads it.
TEST_F(ReadRepairQueue, AKeptLineIsNamedUntilItIsTheLogsLastWordOnItsSubject) {
    const RepairLine style7{"S.CFG: p76 7 is read as 1", "S.CFG: p76", true};
    const RepairLine style9{"S.CFG: p76 9 is read as 1", "S.CFG: p76", true};
    const RepairLine other_key{"S.CFG: p7 7 is read as 1", "S.CFG: p7", true};
    const RepairLine not_kept{"H.CFG: p21 12000 is read as 0000", "H.CFG: p21", false};
    struct Run {
        std::vector<RepairLine> lines;
        std::vector<std::string> named;  // new in the log
    };
    const Run runs[] = {
        {{style7, not_kept}, {style7.text, not_kept.text}},
        {{style7, not_kept}, {not_kept.text}},
        // A line about another key (p7 is no prefix of p76's lines) is its own.
        {{style7, other_key}, {other_key.text}},
        {{style9}, {style9.text}},
        {{style7}, {style7.text}},
        {{style7}, {}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.lines.front().text);
        const std::string before = log();
        new_run();
        changelog::note_repairs(home, run.lines);
        const std::string added = log().substr(before.size());
        for (const RepairLine& l : run.lines) {
            const bool named =
                std::find(run.named.begin(), run.named.end(), l.text) != run.named.end();
            EXPECT_EQ(count_of(added, "\r\n" + l.text + "\r\n"), named ? 1 : 0) << added;
        }
        if (run.named.empty()) {
            EXPECT_EQ(added, "");
        }
    }
}

// Where the log cannot take the lines the box names them, once; they count
// as named and the next write does not show them again.
TEST_F(ReadRepairQueue, LinesTheLogCannotTakeAreNamedInOneBox) {
    std::filesystem::remove(dir / "LOG" / "V7_LOG.TXT");
    std::filesystem::create_directory(dir / "LOG" / "V7_LOG.TXT");
    BoxScript boxes;
    changelog::note_repairs(
        home, std::vector<std::string>{"A.CFG: p01 9 is read as 1", "B.CFG: p02 x is read as 0"});
    changelog::write_repair_notes(home);
    changelog::write_repair_notes(home);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text,
              "The change log LOG\\V7_LOG.TXT cannot be written: LOG\\V7_LOG.TXT\nIs a "
              "directory\nIt was to name these values, read otherwise than their files hold "
              "them:\nA.CFG: p01 9 is read as 1\nB.CFG: p02 x is read as 0");
}

}  // namespace
