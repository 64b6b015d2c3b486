/*
 * Drives the log manager window through the UI test driver. A test writes log text to V7_LOG.TXT,
 * queues with drv.next the steps to take while a window is open, and then calls run_modal, which
 * runs them. The steps find tree items by their texts (root, then type, then date label), select
 * them and check the text pane and the Restore button. Steps must be queued before run_modal, in
 * the order in which the windows open.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "changelog/backup.h"
#include "changelog/entry.h"
#include "changelog/gui/log_manager_dialog.h"
#include "entry_fixture.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "typedb/table_groups.h"

namespace {

using namespace changelog;
namespace fs = std::filesystem;
namespace t = ui::testing;

// Built on the fixture that grants the Setup code, so that no code prompt holds up the steps.
class LogManagerDialog : public GrantedEntryTest {
  protected:
    // The texts of an item's children (0: the roots).
    static std::vector<std::string> children(ui::Dialog& d, int item) {
        std::vector<std::string> out;
        for (int child : d.tree_children(ids::log_manager::kTree, item))
            out.push_back(d.tree_item_text(ids::log_manager::kTree, child));
        return out;
    }
    // The item reached by following texts from the roots.
    static int item(ui::Dialog& d, std::initializer_list<std::string> path) {
        int at = 0;
        for (const std::string& text : path) {
            int found = 0;
            for (int child : d.tree_children(ids::log_manager::kTree, at)) {
                // When two children carry the same text, the last one is taken.
                if (d.tree_item_text(ids::log_manager::kTree, child) == text) found = child;
            }
            // 0 also stands for the level above the roots, so children() of a path that was not
            // found lists the two root texts and the comparison fails visibly.
            if (!found) return 0;
            at = found;
        }
        return at;
    }
};

TEST_F(LogManagerDialog, TreeShowsEntriesAndRestoreFollowsTheBackupLine) {
    make_stored_type();
    ASSERT_TRUE(
        write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));  // 030526090703 with backup
    // Takes the setup record away, so that finding the type at the end proves the restore.
    ASSERT_EQ(delete_type_setup(kType), 0);
    // Appends a global entry and one for another type, neither with a backup line; Restore has to
    // stay off for both.
    std::ofstream(dir.path() / "drives/c/HOME/LOG/V7_LOG.TXT", std::ios::app | std::ios::binary)
        << crlf("\nDate: 030626100000\nGlobal changes made by: **\nx\n" + kStars +
                "\n"
                "\nDate: 030726100000\nType: OTHER       \nChanges made by: ****\ny\n" +
                kStars + "\n");

    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        // rfind with position 0 is a prefix test; the size after it depends on the log and is left
        // out.
        EXPECT_EQ(d.text().rfind("Log Manager - Size: ", 0), 0u);
        EXPECT_EQ(children(d, 0), (std::vector<std::string>{"Global Changes", "Setup Changes"}));
        EXPECT_EQ(children(d, item(d, {"Setup Changes"})),
                  (std::vector<std::string>{"SPEAKER     ", "OTHER       "}));
        EXPECT_FALSE(d.is_item_enabled(ids::log_manager::kRestore));

        // The label puts the year first: stamp 030526090703 is shown as 26/03/05 09:07:03.
        d.tree_select(ids::log_manager::kTree,
                      item(d, {"Setup Changes", "SPEAKER     ", "26/03/05 09:07:03"}));
        EXPECT_TRUE(d.is_item_enabled(ids::log_manager::kRestore));
        // The pane holds the entry with plain LF line ends and without its closing line of stars.
        EXPECT_EQ(d.item_text(ids::log_manager::kText),
                  "\nDate: 030526090703\nType: SPEAKER     \nChanges made by: ****\nCurrent Type "
                  "Deleted\n"
                  "Backup setup made in LOG path    as:030526090703\n");
        d.tree_select(ids::log_manager::kTree, item(d, {"Global Changes", "26/03/06 10:00:00"}));
        EXPECT_FALSE(d.is_item_enabled(ids::log_manager::kRestore));
        EXPECT_EQ(d.item_text(ids::log_manager::kText),
                  "\nDate: 030626100000\nGlobal changes made by: **\nx\n");
        d.tree_select(ids::log_manager::kTree,
                      item(d, {"Setup Changes", "OTHER       ", "26/03/07 10:00:00"}));
        EXPECT_FALSE(d.is_item_enabled(ids::log_manager::kRestore));

        // Restore the deleted type from its entry: the tree is built anew
        // with the restore's own entry, the pane is empty.
        d.tree_select(ids::log_manager::kTree,
                      item(d, {"Setup Changes", "SPEAKER     ", "26/03/05 09:07:03"}));
        t::click(d, ids::log_manager::kRestore);
        EXPECT_EQ(d.item_text(ids::log_manager::kText), "");
        // Two entries now: the delete and the restore that has just been logged.
        EXPECT_EQ(children(d, item(d, {"Setup Changes", "SPEAKER     "})).size(), 2u);
        // V7_LOG.BIN exists while the manager is open and must be gone once run_modal has
        // returned, as checked at the end.
        EXPECT_TRUE(sys::file_exists("C:\\HOME\\LOG\\V7_LOG.BIN"));
        t::click(d, ids::log_manager::kExit);
    });
    TreeList(nullptr).run_modal();
    EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
    EXPECT_FALSE(sys::file_exists("C:\\HOME\\LOG\\V7_LOG.BIN"));
}

// An entry whose date or type line holds a NUL byte is listed but cannot
// be found again: it says so, and Restore takes no backup of another entry.
TEST_F(LogManagerDialog, AnEntryThatCannotBeFoundIsShownAsDamaged) {
    // A whole entry with a backup stands before the damaged one and another whole entry after it,
    // so a search that slips to a neighbour would show the wrong text or turn Restore on.
    const std::string first =
        "\nDate: 030526090703\nType: SPEAKER     \nChanges made by: ****\nCurrent Type Deleted\n"
        "Backup setup made in LOG path    as:030526090703\n";
    const std::string last = "\nDate: 030726100000\nType: SPEAKER     \nChanges made by: ****\ny\n";
    const struct Case {
        const char* what;
        // The cases give explicit lengths so that the NUL stays inside the text: five characters
        // of "0306" and NUL, then the rest of the date.
        std::string date, type;  // of the damaged entry, and its label in the tree
    } cases[] = {
        {"NUL in the date", std::string("0306\0", 5) + "26100000", "SPEAKER     "},
        {"NUL in the type", "030626100000", std::string("SPEA\0KER", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened without append, so each case starts from a new log. The damaged entry has a
        // backup line of its own, and Restore must stay off all the same.
        std::ofstream(dir.path() / "drives/c/HOME/LOG/V7_LOG.TXT", std::ios::binary)
            << crlf(first + kStars + "\n" + "\nDate: " + c.date + "\nType: " + c.type +
                    "\nChanges made by: ****\nCurrent Type Deleted\n"
                    "Backup setup made in LOG path    as:030626100000\n" +
                    kStars + "\n" + last + kStars + "\n");
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            auto show = [&](std::initializer_list<std::string> path) {
                const int at = item(d, path);
                // A failed ASSERT leaves this lambda alone, so the selection is skipped but the
                // checks after the call still run.
                ASSERT_NE(at, 0);
                d.tree_select(ids::log_manager::kTree, at);
            };
            show({"Setup Changes", "SPEAKER     ", "26/03/05 09:07:03"});
            EXPECT_TRUE(d.is_item_enabled(ids::log_manager::kRestore));
            // The label is built from the same damaged date that the tree was built from, so the
            // item can be found by its text.
            show({"Setup Changes", c.type, date_label(c.date)});
            EXPECT_EQ(d.item_text(ids::log_manager::kText), kDamagedEntryText);
            EXPECT_FALSE(d.is_item_enabled(ids::log_manager::kRestore));
            show({"Setup Changes", "SPEAKER     ", "26/03/07 10:00:00"});
            EXPECT_EQ(d.item_text(ids::log_manager::kText), last);
            // Going back to the first entry shows that the damaged one left nothing behind: text
            // and Restore are as they were at the start.
            show({"Setup Changes", "SPEAKER     ", "26/03/05 09:07:03"});
            EXPECT_EQ(d.item_text(ids::log_manager::kText), first);
            EXPECT_TRUE(d.is_item_enabled(ids::log_manager::kRestore));
            t::click(d, ids::log_manager::kExit);
        });
        TreeList(nullptr).run_modal();
    }
}

TEST_F(LogManagerDialog, ScrollingMovesTheTextWithinItsLines) {
    std::string body;
    // Sixty lines, enough that the text does not fit the pane and has to be scrolled.
    for (int i = 0; i < 60; ++i) body += format("line %02d\n", i);
    std::ofstream(dir.path() / "drives/c/HOME/LOG/V7_LOG.TXT", std::ios::binary)
        << crlf("\nDate: 030526090703\nType: T\nChanges made by: \n" + body + kStars + "\n");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        d.tree_select(ids::log_manager::kTree,
                      item(d, {"Setup Changes", "T", "26/03/05 09:07:03"}));
        // The thumb is moved between 0 and 100 here, so a page below 101 leaves it room to move.
        EXPECT_LT(d.scroll_page(ids::log_manager::kVScroll), 101);
        d.scroll_action(ids::log_manager::kVScroll, ui::Dialog::Scroll::Thumb, 100);
        const std::string shown = d.item_text(ids::log_manager::kText);
        EXPECT_EQ(shown.substr(shown.size() - 8), "line 59\n");  // the end, never beyond it
        // The heading has moved out at the top, so the pane shows a part of the text and not the
        // whole of it.
        EXPECT_NE(shown.rfind("\nDate:", 0), 0u);
        d.scroll_action(ids::log_manager::kVScroll, ui::Dialog::Scroll::Thumb, 0);
        EXPECT_EQ(d.item_text(ids::log_manager::kText).rfind("\nDate: 030526090703\n", 0), 0u);
        t::click(d, ids::log_manager::kExit);
    });
    TreeList(nullptr).run_modal();
}

TEST_F(LogManagerDialog, CleanUpToADayKeepsLaterEntriesWhole) {
    // The two entries lie on either side of the limit: 15 March 23:59:59 belongs to the last day
    // to go, 16 March is the first to stay.
    const std::string later =
        crlf("\nDate: 031626100000\nType: NEW\nChanges made by: \nz\n" + kStars + "\n");
    std::ofstream(dir.path() / "drives/c/HOME/LOG/V7_LOG.TXT", std::ios::binary)
        << crlf("\nDate: 031526235959\nType: OLD\nChanges made by: ****\ny\n" + kStars + "\n") +
               later;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(children(d, item(d, {"Setup Changes"})),
                  (std::vector<std::string>{"OLD", "NEW"}));
        // The click opens the clean-up window, which the second queued step serves. It returns
        // when that window has closed, so the next line already sees the rebuilt tree.
        t::click(d, ids::log_manager::kCleanUp);
        EXPECT_EQ(children(d, item(d, {"Setup Changes"})), (std::vector<std::string>{"NEW"}));
        t::click(d, ids::log_manager::kExit);
    });
    drv.next([&](t::Modal& m) {
        ui::Dialog& c = *m.dialog();
        EXPECT_EQ(m.caption(), "Log Clean Up");
        EXPECT_FALSE(c.is_item_enabled(ids::log_clean_up::kClean));
        // List positions count from 0: 26 picks year 26, and 2 picks March. With the day 15 they
        // give the 260315 of the question.
        t::select(c, ids::log_clean_up::kYear, 26);
        t::select(c, ids::log_clean_up::kMonth, 2);
        // Year and month alone are not enough; the button waits for a day.
        EXPECT_FALSE(c.is_item_enabled(ids::log_clean_up::kClean));
        t::type(c, ids::log_clean_up::kDate, "1x5");  // the letter is taken out again
        EXPECT_EQ(c.item_text(ids::log_clean_up::kDate), "15");
        t::focus(c, ids::log_clean_up::kYear);  // the typed day is taken up as it loses the focus
        EXPECT_TRUE(c.is_item_enabled(ids::log_clean_up::kClean));
        t::click(c, ids::log_clean_up::kClean);
    });
    TreeList(nullptr).run_modal();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The doubled ampersand is how a single one is written where "&" marks a shortcut key.
    EXPECT_EQ(boxes.shown()[0].text, "\n\nClean && Delete All Log data less and equel 260315?");
    // Compared byte for byte, so the entry that stays must keep its CR LF ends, its leading empty
    // line and its closing stars.
    EXPECT_EQ(log_text(), later);
}

// On a new station nothing has been logged: the manager says so by showing
// an empty log, even with no LOG folder at all. An empty root is no entry:
// selecting it shows nothing, and no damage.
TEST_F(LogManagerDialog, WithoutALogTheManagerShowsAnEmptyOne) {
    // Removes the whole folder that the fixture made, not just the log in it.
    fs::remove_all(dir.path() / "drives/c/HOME/LOG");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(d.text(), "Log Manager - Size: 0.000 Mb");
        EXPECT_EQ(children(d, 0), (std::vector<std::string>{"Global Changes", "Setup Changes"}));
        EXPECT_TRUE(children(d, item(d, {"Global Changes"})).empty());
        EXPECT_TRUE(children(d, item(d, {"Setup Changes"})).empty());
        EXPECT_FALSE(d.is_item_enabled(ids::log_manager::kRestore));
        t::focus(d, ids::log_manager::kTree);
        // Home goes to the first root, Down to the second and Up back to the first, which is why
        // the selection ends on "Global Changes".
        for (int vk : {ui::VK_HOME, ui::VK_DOWN, ui::VK_UP}) {
            t::key(d, vk);
            // Something is selected, so the empty pane is the answer to an empty root and not to a
            // missing selection.
            EXPECT_NE(d.tree_selection(ids::log_manager::kTree), 0);
            EXPECT_EQ(d.item_text(ids::log_manager::kText), "");
            EXPECT_FALSE(d.is_item_enabled(ids::log_manager::kRestore));
        }
        EXPECT_EQ(d.tree_selection(ids::log_manager::kTree), item(d, {"Global Changes"}));
        t::click(d, ids::log_manager::kExit);
    });
    EXPECT_EQ(TreeList(nullptr).run_modal(), ui::IDOK);
    // Without this, a window that did not open would leave the checks in the step unrun and the
    // test would still pass.
    EXPECT_EQ(drv.pending(), 0u);
}

// A log that cannot be read is named in a box, and the manager closes.
TEST_F(LogManagerDialog, ALogThatCannotBeReadIsNamedAndTheManagerCloses) {
    ASSERT_TRUE(sys::make_dir("C:\\HOME\\LOG\\V7_LOG.TXT"));  // a folder in its place
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    // No driver step is queued because the manager has to close by itself; IDCANCEL sets this
    // apart from the IDOK of a normal exit.
    EXPECT_EQ(TreeList(nullptr).run_modal(), ui::IDCANCEL);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Just the start of the message is compared, leaving out whatever detail follows it.
    EXPECT_EQ(boxes.shown()[0].text.rfind("The change log LOG\\V7_LOG.TXT could not be read.", 0),
              0u);
}

}  // namespace
