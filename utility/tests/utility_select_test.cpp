// Utility Select and the statistics utility driven as an engineer drives
// them: the menu loop, and the delete, copy-and-delete and convert jobs end
// to end on generated statistics files, their results read independently.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <QWidget>

#include "app/app_state.h"
#include "platform/sys/testing/eventually.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/actions.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"
#include "resources/log_manager_ids.h"
#include "resources/utility_ids.h"
#include "resources/utility_windows_ids.h"
#include "utility/gui/select_dialogs.h"
#include "utility/gui/stat_driver.h"
#include "utility/gui/stat_work_box.h"
#include "utility/gui/utility_select.h"
#include "utility/links.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

namespace t = ui::testing;
using namespace stat_testing;

// Indexed by menu action: 0 for kCopyReference, 1 for kExportReference, 2 for kImportReference.
int g_transfer_calls[3];

// Runs the modal dialogs from a script: a test first queues its answers on `drv`, then calls the
// blocking entry point, which meets them in that order. The members are public because the case
// tables call them through a UtilitySelect&, and protected access from the derived test classes
// would not allow that.
class UtilitySelect : public UtilityTest {
  public:
    void SetUp() override {
        // The base comes first: it makes C:\V7, where the statistics file is written below, and
        // installs the links this class adds to.
        UtilityTest::SetUp();
        for (int& n : g_transfer_calls) n = 0;
        g_utility_links.run_reference_utility = [](ui::Window*) { ++g_transfer_calls[0]; };
        g_utility_links.export_types_to_text = [](ui::Window*) { ++g_transfer_calls[1]; };
        g_utility_links.import_setup_text = [](ui::Window*) { ++g_transfer_calls[2]; };
        // The stamp reads month, day, year, then time, so 030124100000 is March 1, 2024, 10:00:00.
        // A null serial leaves the record as production_record made it, without a number set here.
        auto record = [](const char* name, const char* stamp, const char* serial) {
            Record r = production_record(name, stamp, 6, 500);
            if (serial) {
                r.serial = Serial::digits;
                r.digits = serial;
            }
            return r;
        };
        // The expected results below name records by these indexes. Three are TYPE1: 0 has no
        // number, 2 carries 100 and 3 carries 200. Record 3 is also the one dated June, so both a
        // date range and a number range can separate it from the others. Record 1 is TYPE2 and
        // must survive the jobs run on TYPE1.
        f.add(record("TYPE1", "030124100000", nullptr));             // 0
        f.add(record("TYPE2", "030224100000", nullptr), 2);          // 1
        f.add(record("TYPE1", "030324100000", "0000000000000100"));  // 2
        f.add(record("TYPE1", "060124100000", "0000000000000200"));  // 3
        // Kept as the reference copy that `without` and `records` cut from, whatever a job does to
        // the file on disk.
        source = f.str();
        write(kStat, source);
    }

    // The next modal window must have `caption`; `act` answers it.
    void step(const std::string& caption, std::function<void(ui::Dialog&)> act) {
        // Captured by value, since the handler runs after step has returned, once a modal window
        // opens.
        drv.next([caption, act](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            // A wrong caption is reported but `act` still runs, so the window is answered and the
            // modal loop can end. A modal window that is not a ui::Dialog has nothing for `act` to
            // work on.
            if (m.dialog()) act(*m.dialog());
        });
    }
    void escape(const std::string& caption) {
        step(caption, [](ui::Dialog& d) { t::key(d, ui::VK_ESCAPE); });
    }
    void choose_file(const std::string& caption, const std::string& path) {
        drv.next([caption, path](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            m.choose(path);
        });
    }
    // The statistics file, then TYPE1 from its list.
    void choose_type1(int button = ids::util_list::kOk) {
        choose_file("Open Statistical Data File", kStat);
        // The button tells which form of the list is expected: kOk belongs to the one used for
        // processing, and another button, such as kUseSelected, to the one used for converting.
        // Their list controls have separate ids.
        step("List Data File", [button](ui::Dialog& d) {
            const int list =
                button == ids::util_list::kOk ? ids::util_list::kList : ids::util_list1::kList;
            // Four records but two entries, as TYPE1 is listed once for its three records.
            EXPECT_EQ(d.count(list), 2);
            t::click_item(d, list, d.find_string(list, -1, "TYPE1"));
            t::click(d, button);
        });
    }
    std::string without(const std::vector<int>& taken) const {
        return bytes_without(source, f.records, taken);
    }
    // The chosen records back to back in the given order, without the bytes that lie between them
    // in the source. That is how a copy job is expected to write them to its target.
    std::string records(const std::vector<int>& which) const {
        std::string out;
        for (int i : which) out += source.substr(f.records[i].first, f.records[i].second);
        return out;
    }

    FileBuilder f;
    std::string source;
    t::Driver drv;
};

// The menu opens again after an action, so each run needs one more answer than it has actions. The
// counters are cleared in SetUp and not between the two runs, so the final 1 for import also shows
// that the second run did not repeat it.
TEST_F(UtilitySelect, EscapeAndTheCloseBoxLeaveAndNeverRepeatAnAction) {
    // Import, then Escape: the import is not run again.
    step("Utility Select",
         [](ui::Dialog& d) { t::click(d, ids::utility_select::kImportReference); });
    escape("Utility Select");
    run_utility_menu(nullptr);
    EXPECT_EQ(g_transfer_calls[2], 1);

    step("Utility Select", [](ui::Dialog& d) { t::click(d, ids::utility_select::kCopyReference); });
    step("Utility Select",
         [](ui::Dialog& d) { t::click(d, ids::utility_select::kExportReference); });
    // The close box ends this run where Escape ended the first; both must leave without running
    // the last action again.
    drv.next([](t::Modal& m) { m.close(); });
    run_utility_menu(nullptr);
    EXPECT_EQ(g_transfer_calls[0], 1);
    EXPECT_EQ(g_transfer_calls[1], 1);
    EXPECT_EQ(g_transfer_calls[2], 1);
}

TEST_F(UtilitySelect, LogManagerShowsBothBranchesAndTheMenuComesBack) {
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\LOG"));
    // Two entries closed by a line of 80 asterisks: one with a Type line and one with the global
    // wording, so that both branches of the tree have something to show.
    write("C:\\V7\\LOG\\V7_LOG.TXT",
          "\r\nDate: 030526090703\r\nType: T\r\nChanges made by: \r\nx\r\n" + std::string(80, '*') +
              "\r\n\r\nDate: 030626100000\r\nGlobal changes made by: "
              "**\r\ny\r\n" +
              std::string(80, '*') + "\r\n");
    step("Utility Select", [](ui::Dialog& d) { t::click(d, ids::utility_select::kLogManager); });
    drv.next([](t::Modal& m) {
        // rfind with position 0 tests for a prefix, so the caption may go on after these words.
        EXPECT_EQ(m.caption().rfind("Log Manager", 0), 0u) << m.caption();
        ui::Dialog& d = *m.dialog();
        std::vector<std::string> branches;
        for (int item : d.tree_children(ids::log_manager::kTree, 0))
            branches.push_back(d.tree_item_text(ids::log_manager::kTree, item));
        // Global Changes is expected first although its entry is the later one in the file.
        EXPECT_EQ(branches, (std::vector<std::string>{"Global Changes", "Setup Changes"}));
        m.close();
    });
    // This answer is used only if the menu opens again after the Log Manager closes; Exit then
    // ends the run.
    step("Utility Select", [](ui::Dialog& d) { t::click(d, ids::utility_select::kExit); });
    run_utility_menu(nullptr);
}

TEST_F(UtilitySelect, DeleteTakesTheTypesRecordsInTheRangesOutOfTheFile) {
    // Two values unlike those the fixture sets or the job needs, compared again at the end:
    // deleting records must not disturb the settings or the loaded type.
    g_settings.mic_sensitivity[0] = 41.5;
    g_typedb.loaded.setup.channel_gain[0][2] = 3;
    choose_type1();
    step("Statistical Data - Select Menu",
         [](ui::Dialog& d) { t::click(d, ids::how_to_process::kDelete); });
    step("Delete Data - Number Field Select", [](ui::Dialog& d) {
        EXPECT_EQ(d.item_text(ids::ask_number::kStartLabel), "Start Number to Delete");
        // The start is left at zero, and with it record 0, which carries no number, is still
        // deleted. Compare the test below that starts at 150.
        EXPECT_EQ(d.item_text(ids::ask_number::kStart), "0000000000000000");
        t::click(d, ids::ask_number::kOk);
    });
    step("Delete Data - Date Field", [](ui::Dialog& d) {
        EXPECT_EQ(d.item_text(ids::list_date::kStartLabel), "Start Date to Delete");
        // The end falls between the TYPE1 records: those of March 1 and March 3 go, while the one
        // of June 1 stays.
        t::type(d, ids::list_date::kEnd, "530241000");  // stored as 0530241000: May 30, 2024
        t::click(d, ids::list_date::kOk);
    });
    step("Statistical Data - Delete Type", [&](ui::Dialog& d) {
        // The name is shown padded with spaces to twelve characters.
        EXPECT_EQ(d.item_text(ids::del_stat::kType), "TYPE1       ");
        // Thousands of bytes, rounded down by the integer division: 2999 bytes would show as 2.
        EXPECT_EQ(d.item_text(ids::del_stat::kSize), std::to_string(source.size() / 1000));
        t::click(d, ids::del_stat::kDelete);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    // Record 1 lies inside the date range too, but it is TYPE2 and stays. The bytes between
    // records must be kept as well.
    EXPECT_EQ(read(kStat), without({0, 2}));
    EXPECT_EQ(g_ai_deleted, 1);
    EXPECT_EQ(g_settings.mic_sensitivity[0], 41.5);
    EXPECT_EQ(g_typedb.loaded.setup.channel_gain[0][2], 3);
}

// Each case goes one dialog further than the one before and then backs out, so the four together
// cover the dialogs between the type list and the deletion.
TEST_F(UtilitySelect, EveryCancelOnTheDeletePathLeavesTheFileAlone) {
    struct Case {
        const char* name;
        std::function<void(UtilitySelect&)> answers;
    } cases[] = {
        {"Escape in the Select Menu",
         [](UtilitySelect& s) { s.escape("Statistical Data - Select Menu"); }},
        {"Escape in the number range",
         [](UtilitySelect& s) {
             s.step("Statistical Data - Select Menu",
                    [](ui::Dialog& d) { t::click(d, ids::how_to_process::kDelete); });
             s.escape("Delete Data - Number Field Select");
         }},
        {"Cancel in the date range",
         [](UtilitySelect& s) {
             s.step("Statistical Data - Select Menu",
                    [](ui::Dialog& d) { t::click(d, ids::how_to_process::kDelete); });
             s.step("Delete Data - Number Field Select",
                    [](ui::Dialog& d) { t::click(d, ids::ask_number::kOk); });
             s.step("Delete Data - Date Field",
                    [](ui::Dialog& d) { t::click(d, ids::list_date::kCancel); });
         }},
        {"Escape in the delete dialog",
         [](UtilitySelect& s) {
             s.step("Statistical Data - Select Menu",
                    [](ui::Dialog& d) { t::click(d, ids::how_to_process::kDelete); });
             s.step("Delete Data - Number Field Select",
                    [](ui::Dialog& d) { t::click(d, ids::ask_number::kOk); });
             s.step("Delete Data - Date Field",
                    [](ui::Dialog& d) { t::click(d, ids::list_date::kOk); });
             s.escape("Statistical Data - Delete Type");
         }},
    };
    // The cases share one file without rewriting it, which works because each must leave it equal
    // to `source`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose_type1();
        c.answers(*this);
        run_stat_data_utility(nullptr, kProcessStatistics);
        EXPECT_EQ(read(kStat), source);
        // The link must not be called either, or the type's other data would go while its records
        // stayed.
        EXPECT_EQ(g_ai_deleted, 0);
    }
}

TEST_F(UtilitySelect, ANumberRangeDeletesOnlyRecordsCarryingANumberInIt) {
    choose_type1();
    step("Statistical Data - Select Menu",
         [](ui::Dialog& d) { t::click(d, ids::how_to_process::kDelete); });
    step("Delete Data - Number Field Select", [](ui::Dialog& d) {
        // From 150 up, record 3 with 200 is inside and record 2 with 100 is below. Record 0 has no
        // number, and once a start is given that keeps it out of the range.
        t::type(d, ids::ask_number::kStart, "150");
        t::click(d, ids::ask_number::kOk);
    });
    step("Delete Data - Date Field", [](ui::Dialog& d) { t::click(d, ids::list_date::kOk); });
    step("Statistical Data - Delete Type",
         [](ui::Dialog& d) { t::click(d, ids::del_stat::kDelete); });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(read(kStat), without({3}));
}

TEST_F(UtilitySelect, CopyAndDeleteMovesTheTypesRecordsToTheTarget) {
    struct Case {
        const char* name;
        // Four ways a target can stand before the copy. Whether the records leave the source
        // depends on `moved`: a cancelled copy must change neither file.
        std::string target_before;  // "" no file
        int answer;                 // overwrite dialog button, 0 none
        std::string target_after;
        bool moved;
    } cases[] = {
        {"new target", "", 0, records({0, 2, 3}), true},
        {"append", "old", ids::overwrite::kAppend, "old" + records({0, 2, 3}), true},
        {"overwrite", "old", ids::overwrite::kOverwrite, records({0, 2, 3}), true},
        {"cancel", "old", ids::overwrite::kCancel, "old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases took records out of the source and left a target behind, so both are put
        // back to the case's starting state.
        write(kStat, source);
        sys::remove_file(kTarget);
        if (!c.target_before.empty()) write(kTarget, c.target_before);
        g_ai_deleted = 0;
        choose_type1();
        step("Statistical Data - Select Menu",
             [](ui::Dialog& d) { t::click(d, ids::how_to_process::kCopyDelete); });
        step("Select - Number Fiels",
             [](ui::Dialog& d) { t::click(d, ids::ask_number_field::kAllFields); });
        step("Statistical Data - Date Field Select",
             [](ui::Dialog& d) { t::click(d, ids::list_date::kOk); });
        choose_file("Select destination file", kTarget);
        // The question comes only when the target already exists, so the new-target case queues no
        // answer for it.
        if (c.answer) {
            const int answer = c.answer;
            // The overwrite question has the same caption as the earlier menu; the path it shows
            // is what tells the two apart.
            step("Statistical Data - Select Menu", [answer](ui::Dialog& d) {
                EXPECT_EQ(d.item_text(ids::overwrite::kFile), kTarget);
                t::click(d, answer);
            });
        }
        // Queued only where a copy runs. After Cancel no such window opens, and the unused step
        // would be met by the next case's first window.
        if (c.moved) step("Message", [](ui::Dialog&) {});  // closes itself when done
        run_stat_data_utility(nullptr, kProcessStatistics);
        EXPECT_EQ(read(kTarget), c.target_after);
        // Checked together with the target: the three records must be in one file or the other,
        // neither lost nor doubled.
        EXPECT_EQ(read(kStat), c.moved ? without({0, 2, 3}) : source);
        EXPECT_EQ(g_ai_deleted, c.moved ? 1 : 0);
    }
}

// The statistics file chosen as the destination is refused before the
// overwrite question could empty it.
TEST_F(UtilitySelect, TheStatisticsFileIsNeverTheDestination) {
    choose_type1();
    step("Statistical Data - Select Menu",
         [](ui::Dialog& d) { t::click(d, ids::how_to_process::kCopyDelete); });
    step("Select - Number Fiels",
         [](ui::Dialog& d) { t::click(d, ids::ask_number_field::kAllFields); });
    step("Statistical Data - Date Field Select",
         [](ui::Dialog& d) { t::click(d, ids::list_date::kOk); });
    // The same file as kStat in different letter case. Windows paths ignore case, so a plain
    // string comparison would let it through.
    choose_file("Select destination file", "c:\\v7\\V7M_STAT.dat");
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(read(kStat), source);
    // ASSERT, because the next line indexes the first box and must not run on an empty list.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("cannot be the statistical data file"), std::string::npos);
}

// A long job runs under the note with its percentage until Stop; a short
// one shows no note.
TEST_F(UtilitySelect, ALongJobShowsItsPercentageAndStops) {
    step("Message", [](ui::Dialog& d) {
        // The note may open before the job has set its percentage, so the handler polls for it,
        // processing events meanwhile so that the text can change.
        sys::testing::eventually(
            [&] { return d.item_text(ids::stat_work::kText).find("42 %") != std::string::npos; },
            20000, [] { t::process_events(); });
        EXPECT_EQ(d.item_text(ids::stat_work::kText), "\nPlease wait - working\n42 %");
        // Escape acts as Stop here: it has to set job.stop, which the job below is waiting for.
        t::key(d, ui::VK_ESCAPE);
    });
    bool saw_stop = false;
    // The last argument decides whether the note shows: with 0 it opens for this job, while with
    // 5000 the quick job further down ends before it would. The result is false for a stopped job
    // and true for one that ran to its end.
    EXPECT_FALSE(run_stoppable_job(
        "\nPlease wait - working",
        [&saw_stop](StatJobControl& job) {
            // Set before the wait, so the note has a figure to show while the job holds. The loop
            // has no other way out than the stop flag, which proves that the request reaches a
            // running job.
            job.percent = 42;
            while (!job.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            saw_stop = true;
        },
        nullptr, 0));
    // Read after the call has returned, so the job must have finished by then and not merely been
    // told to stop.
    EXPECT_TRUE(saw_stop);
    int runs = 0;
    // No answer is queued for this run, because no note is expected.
    EXPECT_TRUE(run_stoppable_job(
        "\nPlease wait - working", [&runs](StatJobControl&) { ++runs; }, nullptr, 5000));
    EXPECT_EQ(runs, 1);
}

TEST_F(UtilitySelect, ConvertWritesTheChosenTypesRecordsAsText) {
    const std::string out = "C:\\V7\\V7DAT.txt";
    // Use Selected belongs to the convert form of the list, so choose_type1 looks for TYPE1 in
    // that form's control.
    choose_type1(ids::util_list1::kUseSelected);
    step("Statistical Data - Date Field Select",
         [](ui::Dialog& d) { t::click(d, ids::list_date::kOk); });
    step("Convert Data - Text line Format",
         [](ui::Dialog& d) { t::click(d, ids::line_row::kLine); });
    step("Convert Data - Text string Format", [](ui::Dialog& d) {
        // The delimiter buttons matter only for delimited text, so that choice must be available
        // before the semicolon is picked.
        EXPECT_TRUE(d.is_item_enabled(ids::line_delim::kLimited));
        t::click(d, ids::line_delim::kSemicolon);
        t::click(d, ids::line_delim::kAccept);
    });
    choose_file("Save Converted Data to File", out);
    run_stat_data_utility(nullptr, kConvertStatistics);
    const std::string text = read(out);
    // TYPE1 present and TYPE2 absent shows that the selection was applied; the semicolon shows
    // that the delimiter was. The source is compared last, as converting must only read it.
    EXPECT_NE(text.find("TYPE1"), std::string::npos);
    EXPECT_EQ(text.find("TYPE2"), std::string::npos);
    EXPECT_NE(text.find(';'), std::string::npos);
    EXPECT_EQ(read(kStat), source);
}

// A type chosen in List Data File by the keys is taken as one chosen by a
// click: Tab to the list and Space chooses the entry the focus is on, which
// turns Ok on, and Enter takes it; a click on it does the same.
TEST_F(UtilitySelect, ATypeChosenByTheKeysIsTakenAsOneChosenByAClick) {
    // Filled directly, so the dialog can be tested without a statistics file. Both names take
    // twelve characters, the second padded with spaces.
    g_utility.stat_type_list = {"SPEAKER-DEMO", "WOOFER      "};
    const struct {
        const char* how;
        bool all_button;
        bool keys;
    } cases[] = {{"keys, Ok", false, true},
                 {"click, Ok", false, false},
                 {"keys, Use Selected", true, true},
                 {"click, Use Selected", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        W3UtilList list(c.all_button, 2);
        const int id = c.all_button ? ids::util_list1::kList : ids::util_list::kList;
        drv.next([&](t::Modal&) {
            t::make_active(list.widget());
            // At most four Tabs, so a list that cannot be reached fails the check below instead of
            // looping forever.
            for (int i = 0; i < 4 && list.focus_item() != id; ++i) t::key(list, ui::VK_TAB);
            ASSERT_EQ(list.focus_item(), id);
            if (c.keys)
                t::key(list, ui::VK_SPACE);
            else
                t::click_item(list, id, 0);
            // The form with Use Selected has no such check here, as kOk is an id of the other
            // form.
            if (!c.all_button) {
                EXPECT_TRUE(list.is_item_enabled(ids::util_list::kOk));
            }
            // Enter is pressed with the focus still on the list, so it must act as the default
            // button in both forms.
            t::key(list, ui::VK_RETURN);
        });
        list.run_modal();
        EXPECT_EQ(list.answer(), 1);
        EXPECT_EQ(list.selected_name(), "SPEAKER-DEMO");
    }
}

// List Data File as it opens: the list takes the focus, which turns Ok on;
// an arrow on the only entry, where the caret cannot move, chooses it, and
// Enter takes it.
TEST_F(UtilitySelect, TheListTakingTheFocusTurnsOkOnAndAnArrowChoosesTheOnlyEntry) {
    g_utility.stat_type_list = {"SPEAKER-DEMO"};
    // With a single entry none of these keys can move the caret, so a list that reacts only to a
    // caret change would leave the entry unchosen.
    for (int vk : {ui::VK_DOWN, ui::VK_UP, ui::VK_HOME, ui::VK_END}) {
        SCOPED_TRACE(vk);
        W3UtilList list(false, 1);
        drv.next([&](t::Modal&) {
            t::make_active(list.widget());
            // No Tab has been sent: the focus must be here from the opening alone.
            ASSERT_EQ(list.focus_item(), ids::util_list::kList);
            EXPECT_TRUE(list.is_item_enabled(ids::util_list::kOk));
            t::key(list, vk);
            t::key(list, ui::VK_RETURN);
        });
        list.run_modal();
        EXPECT_EQ(list.answer(), 1);
        EXPECT_EQ(list.selected_name(), "SPEAKER-DEMO");
    }
}

// The extraction target's path is one word: the overwrite question shows
// it whole on one line, its dialog wider, its buttons within it.
TEST_F(UtilitySelect, TheOverwriteQuestionShowsALongPathWhole) {
    const std::string path = "C:\\V7\\DATA\\EXTRACTS\\WOOFER-PRODUCTION-LINE-2-MARCH.DAT";
    W3UtilOverWrite ask(path);
    drv.next([&](t::Modal&) {
        // The text is laid out with the control's own font and width, so one line here means that
        // the path fits as shown, not merely that the full string was stored.
        QWidget* text = ask.control(ids::overwrite::kFile);
        EXPECT_EQ(ask.item_text(ids::overwrite::kFile), path);
        EXPECT_EQ(
            ui::static_text_lines(text->font(), QString::fromStdString(path), text->width()).size(),
            1);
        // The rectangle is in the dialog's own coordinates and a button's geometry in those of its
        // parent, so the two compare directly for buttons placed straight on the dialog.
        for (int id :
             {ids::overwrite::kOverwrite, ids::overwrite::kAppend, ids::overwrite::kCancel})
            EXPECT_TRUE(ask.widget()->rect().contains(ask.control(id)->geometry())) << id;
        t::click(ask, ids::overwrite::kAppend);
    });
    ask.run_modal();
    EXPECT_EQ(ask.answer(), 1);
}

// The dialogs of the delete and the convert paths as the statistics utility
// fills them, at 8, 10 and 12 pt: Tab stops only where a control can act,
// and the focus shows plainly wherever it stops.
TEST_F(UtilitySelect, TheDialogsOfAJobShowWhereTheFocusIsAtEachFontSize) {
    // Like step, but before answering it waits for the dialog to be on screen and walks its focus.
    // Faults are added one by one without stopping, so a run lists them all and the dialog still
    // gets its answer.
    auto walked = [this](const std::string& caption, std::function<void(ui::Dialog&)> then) {
        step(caption, [caption, then](ui::Dialog& d) {
            EXPECT_TRUE(t::wait_shown(d.widget())) << caption;
            for (const std::string& f : t::focus_walk_faults(d))
                ADD_FAILURE() << caption << ": " << f;
            then(d);
        });
    };
    auto press = [](int id) { return [id](ui::Dialog& d) { t::click(d, id); }; };
    auto type1 = [](int list, int button) {
        return [list, button](ui::Dialog& d) {
            t::click_item(d, list, d.find_string(list, -1, "TYPE1"));
            t::click(d, button);
        };
    };
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        // Set before the dialogs open, so both jobs of this round are shown in the same variant.
        g_app.dialog_variant = v;
        choose_file("Open Statistical Data File", kStat);
        walked("List Data File", type1(ids::util_list::kList, ids::util_list::kOk));
        walked("Statistical Data - Select Menu", press(ids::how_to_process::kDelete));
        walked("Delete Data - Number Field Select", press(ids::ask_number::kOk));
        walked("Delete Data - Date Field", press(ids::list_date::kOk));
        // Cancel at the last dialog walks the whole delete path yet keeps the records, which the
        // next rounds need.
        walked("Statistical Data - Delete Type", press(ids::del_stat::kCancel));
        run_stat_data_utility(nullptr, kProcessStatistics);

        choose_file("Open Statistical Data File", kStat);
        walked("List Data File", type1(ids::util_list1::kList, ids::util_list1::kUseSelected));
        walked("Statistical Data - Date Field Select", press(ids::list_date::kOk));
        walked("Convert Data - Text line Format", press(ids::line_row::kLine));
        walked("Convert Data - Text string Format", press(ids::line_delim::kAccept));
        // Cancelling the save window ends the conversion without an output file.
        drv.next([](t::Modal& m) { m.cancel(); });
        run_stat_data_utility(nullptr, kConvertStatistics);
        // A step left over means that an expected dialog never opened, and it would answer a
        // window of the next round.
        EXPECT_EQ(drv.pending(), 0u);
    }
    EXPECT_EQ(read(kStat), source);
}

// Ok is on once the list has had the focus, which it takes as the dialog
// opens; with no line selected it chooses nothing, as Cancel does.
TEST_F(UtilitySelect, NothingChosenInTheListEndsWithoutAJob) {
    // Ok with no line selected and Cancel must end alike: no further dialog is queued, and none
    // may be needed.
    for (int button : {ids::util_list::kOk, ids::util_list::kCancel}) {
        choose_file("Open Statistical Data File", kStat);
        step("List Data File", [button](ui::Dialog& d) {
            EXPECT_TRUE(d.is_item_enabled(ids::util_list::kOk));
            t::click(d, button);
        });
        run_stat_data_utility(nullptr, kProcessStatistics);
        EXPECT_EQ(drv.pending(), 0u);
    }
    choose_file("Open Statistical Data File", kStat);
    step("List Data File",
         [](ui::Dialog& d) { t::click(d, ids::util_list1::kUseSelected); });  // no line selected
    run_stat_data_utility(nullptr, kConvertStatistics);
    EXPECT_EQ(read(kStat), source);
    // Leaving without a job must still close the statistics file that was opened to fill the list.
    EXPECT_FALSE(g_utility.stat_file.is_open());
}

}  // namespace
}  // namespace utility_test
