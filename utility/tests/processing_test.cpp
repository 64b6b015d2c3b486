// The processing jobs driven as an engineer drives them: the record
// selection and collect dialogs, manual stepping with Include, Skip and Back,
// automatic collection with and without the graph, and the statistics
// window on what was included; the files the jobs write read independently.

#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <memory>

#include "graph/graph_state.h"
#include "platform/sys/testing/eventually.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "resources/utility_ids.h"
#include "resources/utility_windows3_ids.h"
#include "resources/utility_windows_ids.h"
#include "settings/settings_state.h"
#include "typedb/defaults.h"
#include "utility/gui/collect_dialogs.h"
#include "utility/gui/stat_driver.h"
#include "utility/gui/stat_windows.h"
#include "utility/stat_result_page.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

namespace t = ui::testing;
using namespace stat_testing;

// Runs whole processing jobs through their dialogs and windows, then compares the resulting files,
// byte for byte, with slices of the source. A test first queues one handler per expected window,
// in the order they will open, and then makes the blocking call that opens them. Checks inside a
// handler see the job while it is running; checks after the call see what it left behind. The
// later tests open single dialogs, or call the text functions directly, to pin down their rules.
// Settings, type and utility state are global and shared with the code under test.
class Processing : public UtilityTest {
  public:
    void SetUp() override {
        UtilityTest::SetUp();
        // The value sets the level of the record's curves and the serial tells the records apart
        // on screen and on the results page.
        auto record = [](const char* name, const char* stamp, int v, const char* serial) {
            Record r = production_record(name, stamp, 6, v);
            r.serial = Serial::digits;
            r.digits = serial;
            return r;
        };
        f.add(record("TYPE1", "030124100000", 100, "0000000000000100"));  // 0
        // The TYPE2 record sits between the others so that a job for TYPE1 has to pass over it.
        // Its value of 900 would also upset the minimum, maximum and mean if it were collected.
        f.add(record("TYPE2", "030224100000", 900, "0000000000000900"));  // 1
        f.add(record("TYPE1", "030324100000", 110, "0000000000000110"));  // 2
        f.add(record("TYPE1", "030424100000", 120, "0000000000000120"));  // 3
        f.add(record("TYPE1", "030524100000", 130, "0000000000000130"));  // 4
        // The bytes are kept in memory because a deleting job rewrites the file, and the expected
        // results are cut from this copy.
        source = f.str();
        write(kStat, source);
        g_settings.print_scheme = 0;
    }

    // This only queues the handler, which runs when the next modal window opens. The caption and
    // action are therefore captured by value, as both arguments are gone by then.
    void step(const std::string& caption, std::function<void(ui::Dialog&)> act) {
        drv.next([caption, act](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            if (m.dialog()) act(*m.dialog());
        });
    }
    void frame_step(const std::string& caption, std::function<void(ui::Frame&)> act) {
        drv.next([caption, act](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            // A failed assertion leaves only this handler, not the test that queued it.
            ASSERT_NE(m.frame(), nullptr);
            act(*m.frame());
        });
    }
    // File, TYPE1, the job, the record selection as offered, the target for
    // the extracting jobs, the channel.
    void start_job(int job_button, int channel_button = ids::ask_channel::kAll) {
        drv.next([](t::Modal& m) { m.choose(kStat); });
        step("List Data File", [](ui::Dialog& d) {
            t::click_item(d, ids::util_list::kList,
                          d.find_string(ids::util_list::kList, -1, "TYPE1"));
            t::click(d, ids::util_list::kOk);
        });
        step("Statistical Data - Select Menu",
             [job_button](ui::Dialog& d) { t::click(d, job_button); });
        // The warning is a message box and is answered through the boxes queue, apart from the
        // driver's queue of windows.
        if (job_button == ids::how_to_process::kProcessExtractDelete)
            boxes.answer(BoxAnswer::Yes);  // the delete warning
        step("Utility - Record Select", [](ui::Dialog& d) { t::click(d, ids::ask_stat::kOk); });
        // Plain processing writes no target file and so never asks for one. A handler queued for
        // it here would be used up by the channel dialog and shift the later ones.
        if (job_button != ids::how_to_process::kProcess)
            drv.next([](t::Modal& m) { m.choose(kTarget); });
        step("Select Processing Ch",
             [channel_button](ui::Dialog& d) { t::click(d, channel_button); });
    }
    // Queues the two dialogs that come between the channel choice and the stepping window, so it
    // has to be called straight after start_job().
    void manual() {
        step("Statistical Data - Collect",
             [](ui::Dialog& d) { t::click(d, ids::auto_step::kManual); });
        step("Utility - Select Limit & Background",
             [](ui::Dialog& d) { t::click(d, ids::limit_gfx::kContinue); });
    }
    // Automatic collection finishes while the window is open, and Continue becoming enabled marks
    // its end. Events are processed during the wait so that the window can go on working.
    static void wait_for_continue(ui::Frame& f) {
        sys::testing::eventually([&] { return f.command_state(ID_UTIL_CONTINUE).enabled; }, 20000,
                                 [] { t::process_events(); });
    }
    // Each entry in f.records is an offset and a size within the source. The indices count all
    // five records, so the TYPE1 ones are 0, 2, 3 and 4.
    std::string records(const std::vector<int>& which) const {
        std::string out;
        for (int i : which) out += source.substr(f.records[i].first, f.records[i].second);
        return out;
    }
    std::string without(const std::vector<int>& taken) const {
        return bytes_without(source, f.records, taken);
    }
    // The set is the offset of a statistics block, in which each group takes 500 entries.
    // curve(STAT_MEAN, 1) therefore reads the first point 500 entries into the mean block.
    static int curve(int set, int group = 0, int point = 0) {
        return g_utility.stat_curves[static_cast<std::size_t>(set + group * 500 + point)];
    }

    FileBuilder f;
    std::string source;
    t::Driver drv;
};

TEST_F(Processing, StepSequencesTakeExactlyTheIncludedRecords) {
    struct Case {
        const char* keys;  // S first shows; then I include, S skip, B back
        std::vector<int> taken;
        // The total counts the records passed, whether included or skipped. The first S only shows
        // a record and adds nothing.
        int total;
    } cases[] = {
        {"SIIII", {0, 2, 3, 4}, 4}, {"SISIBSS", {0}, 4},  // Back undoes the include before it
        {"SIBBSIII", {2, 3, 4}, 4},                       // the second Back is at the oldest page
        {"SSSBISS", {2}, 4},                              // Back over a skip takes it off Tot
        {"SIIIIBS", {0, 2, 3}, 4},                        // Back at the end offers Include again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The previous case deleted records from the source and left a target behind, so both are
        // put back to their starting state.
        write(kStat, source);
        sys::remove_file(kTarget);
        start_job(ids::how_to_process::kProcessExtractDelete);
        manual();
        frame_step("Utility functions", [&c](ui::Frame& fr) {
            // No record is on screen before the first S, so there is nothing to include yet.
            EXPECT_FALSE(fr.command_state(ID_UTIL_INCLUDE).enabled);
            for (const char* k = c.keys; *k; ++k)
                fr.command(*k == 'I' ? ID_UTIL_INCLUDE : (*k == 'S' ? ID_UTIL_SKIP : ID_UTIL_BACK));
            EXPECT_EQ(g_utility.stat_included, static_cast<std::int64_t>(c.taken.size()));
            EXPECT_EQ(g_utility.stat_total, c.total);
            EXPECT_TRUE(fr.command(ID_UTIL_CONTINUE));
        });
        frame_step("Utility - Process Statistical Data",
                   [](ui::Frame& fr) { fr.command(ID_UTIL2_EXIT); });
        // The call returns only when the job is over, and the handlers queued above run inside it.
        run_stat_data_utility(nullptr, kProcessStatistics);
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().caption, "Statistical Data - Delete Menu");
        EXPECT_EQ(read(kTarget), records(c.taken));
        EXPECT_EQ(read(kStat), without(c.taken));
        // The type name is reported padded with blanks to twelve characters.
        EXPECT_EQ(g_ai_deleted_type, "TYPE1       ");
        // The work file must not outlive the job.
        EXPECT_FALSE(sys::file_exists("C:\\V7\\V7M_STAT.$$$"));
    }
}

TEST_F(Processing, StatisticsWindowShowsTheIncludedRecordsSpread) {
    // Only the second character is written, the N of "ON ", to switch on the plus and minus
    // deviation curves.
    g_settings.global_settings[27][1] = 'N';
    g_settings.global_settings[28][1] = 'N';
    start_job(ids::how_to_process::kProcess);
    manual();
    frame_step("Utility functions", [](ui::Frame& fr) {
        for (int id :
             {ID_UTIL_SKIP, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE})
            fr.command(id);
        // The first Skip shows record 0 and the four Includes take all TYPE1 records, so none is
        // left to include. The Date and Sn lines still belong to the last one.
        EXPECT_FALSE(fr.command_state(ID_UTIL_INCLUDE).enabled);
        EXPECT_EQ(g_utility.stat_date_line, "Date:030524100000");
        EXPECT_EQ(g_utility.stat_sn_line, "Sn:0000000000000130");
        const QImage page = t::render(*fr.view());
        // A pixel inside the page must differ from the corner, which is a simple sign that
        // something was drawn.
        EXPECT_NE(page.pixel(page.width() / 4, page.height() / 4), page.pixel(0, 0));
        fr.command(ID_UTIL_CONTINUE);
    });
    frame_step("Utility - Process Statistical Data", [this](ui::Frame& fr) {
        EXPECT_EQ(curve(STAT_MIN), 100);
        // The maximum of 130 also shows that the TYPE2 record with 900 was left out.
        EXPECT_EQ(curve(STAT_MAX), 130);
        EXPECT_EQ(curve(STAT_MEAN), 115);
        EXPECT_EQ(curve(STAT_MEAN, 1), 116);
        // The window opens on the collected data. View Data is therefore disabled until Statistics
        // has been chosen, and each of the two commands disables itself and enables the other.
        EXPECT_TRUE(fr.command_state(ID_UTIL_LIMIT).enabled);
        EXPECT_FALSE(fr.command_state(ID_UTIL_VIEW_DATA).enabled);
        fr.command(ID_UTIL_STATISTICS);
        // sigma of 100, 110, 120, 130 is 12.91: mean +/- 3 sigma truncated
        EXPECT_EQ(curve(STAT_PLUS), 153);
        EXPECT_EQ(curve(STAT_MINUS), 76);
        EXPECT_FALSE(fr.command_state(ID_UTIL_STATISTICS).enabled);
        EXPECT_TRUE(fr.command_state(ID_UTIL_VIEW_DATA).enabled);
        fr.command(ID_UTIL_VIEW_DATA);
        EXPECT_TRUE(fr.command_state(ID_UTIL_STATISTICS).enabled);
        fr.command(ID_UTIL2_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(read(kStat), source);
}

// Follows two kinds of state through one job: the sigma choice is a setting and outlives the
// window, while the hidden curves are reset when the job ends.
TEST_F(Processing, SelectRecomputesWithTheChoiceAndTheOtherModesShowEverythingAgain) {
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\LOG"));
    write("C:\\V7\\Z950-SW.CFG", "p00 = ON \r\n");
    for (int k : {22, 23, 24, 25, 26, 27, 28, 35})
        std::strcpy(g_settings.global_settings[k], "ON ");
    std::strcpy(g_settings.global_settings[29], "3  ");
    start_job(ids::how_to_process::kProcess);
    step("Statistical Data - Collect",
         [](ui::Dialog& d) { t::click(d, ids::auto_step::kAutomatic); });
    step("Statistical Data - Display Collect",
         [](ui::Dialog& d) { t::click(d, ids::display_collect::kDisplay); });
    frame_step("Utility functions", [](ui::Frame& fr) {
        wait_for_continue(fr);
        fr.command(ID_UTIL_CONTINUE);
    });
    frame_step("Utility - Process Statistical Data", [this](ui::Frame& fr) {
        fr.command(ID_UTIL_STATISTICS);
        EXPECT_EQ(curve(STAT_PLUS), 153);
        // This handler is queued from inside another one, because the dialog opens on top of the
        // running window. It has to be queued before the Select command, which blocks until the
        // dialog closes.
        step("Select Curve ", [](ui::Dialog& d) {
            t::select(d, ids::select_curve::kSigmaList, 0);  // +/- 2 sigma
            t::click(d, ids::select_curve::kShowPhase);      // phase hidden: channel A still shows
            t::click(d, ids::select_curve::kOk);
        });
        EXPECT_TRUE(fr.command(ID_UTIL_SELECT));
        // The mean is 115 and sigma 12.91, so two sigma give 140.82, truncated to 140, where three
        // gave 153.
        EXPECT_EQ(curve(STAT_PLUS), 140);
        // In display_select a 1 means hidden.
        EXPECT_EQ(g_graph.display_select.phase, 1);
        // R-23 is hidden directly, without the dialog, so that the checks after the job cover a
        // second field being reset.
        g_graph.display_select.r23 = 1;
        fr.command(ID_UTIL2_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_STREQ(g_settings.global_settings[29], "2  ");
    EXPECT_EQ(g_graph.display_select.phase, 0);
    EXPECT_EQ(g_graph.display_select.r23, 0);
}

TEST_F(Processing, ResultsShowThePageOfTheRecordOnScreen) {
    start_job(ids::how_to_process::kProcess);
    manual();
    frame_step("Utility functions", [this](ui::Frame& fr) {
        // Results needs a record on screen, and none is shown until the first Skip.
        EXPECT_FALSE(fr.command_state(ID_UTIL_RESULTS).enabled);
        fr.command(ID_UTIL_SKIP);
        fr.command(ID_UTIL_SKIP);  // the second TYPE1 record is on screen
        frame_step("Utility - Test Results", [](ui::Frame& page) {
            bool serial = false;
            for (const ResultPageLine& l : stat_result_page_lines(g_typedb.loaded))
                serial = serial || l.text == "Sn ............: 0000000000000110";
            EXPECT_TRUE(serial);
            page.command(ID_UTIL5_EXIT);
        });
        EXPECT_TRUE(fr.command(ID_UTIL_RESULTS));
        // The second Skip passed one record. Opening the results page must not step any further,
        // so the total is still 1.
        EXPECT_EQ(g_utility.stat_total, 1);
        fr.command(ID_UTIL1_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    // A handler left in the queue would mean that an expected window never opened.
    EXPECT_EQ(drv.pending(), 0u);
}

TEST_F(Processing, ResultPageWordsAndFields) {
    auto& text = g_utility.stat_result_text;
    std::memset(text, 0, sizeof text);
    // These four characters cover the verdicts: 0 is approved, 1 is rejected, and an asterisk or a
    // blank gives N/A. The zero byte after them, at position 15, gives N/A as well.
    std::memcpy(text + 11, "01* ", 4);
    std::memcpy(text + 24, "*1.2 kHz", 8);
    std::memcpy(text + 76, "12345678", 8);
    text[87] = '1';
    text[92] = '0';
    EXPECT_EQ(result_verdict_word(11), "Approve");
    EXPECT_EQ(result_verdict_word(12), "Reject ");
    EXPECT_EQ(result_verdict_word(13), "N/A    ");
    EXPECT_EQ(result_verdict_word(14), "N/A    ");
    EXPECT_EQ(result_verdict_word(15), "N/A    ");  // NUL
    // A field that starts with an asterisk reads as N/A whatever follows it. Otherwise the text is
    // cut to the requested width, and a field that starts with a zero byte is empty.
    EXPECT_EQ(result_field(11, 24), "N/A    ");
    EXPECT_EQ(result_field(5, 76), "12345");
    EXPECT_EQ(result_field(12, 58), "");
    // Looks a line up by its row and column. The marker text makes an absent line different from
    // an empty one.
    auto line = [](int row, int column) {
        for (const ResultPageLine& l : stat_result_page_lines(g_typedb.loaded))
            if (l.row == row && l.column == column) return l.text;
        return std::string("<none>");
    };
    // The kind decides which lines appear and which character a verdict is read from: the same row
    // gives Reject under 134 and Approve under 135, with the text unchanged.
    g_utility.stat_result_kind = 134;
    EXPECT_EQ(line(16, 8), "F-Ave. test ...: Reject ");
    EXPECT_EQ(line(33, 8), "<none>");
    g_utility.stat_result_kind = 135;
    EXPECT_EQ(line(16, 8), "F-Ave. test ...: Approve");
    // The value 78 is the end of the digits placed at 76, so this field starts at position 82. The
    // line appears under kind 135 but not under 134.
    EXPECT_EQ(line(33, 8), "Loudness value : 78");
    EXPECT_EQ(stat_result_print_header("031524"),
              "Z950 - Utility Test Results" + std::string(35, ' ') + "Date: 03/15/24");
}

// Five Skips are one to show the first record and four to pass them all. No handler is queued for
// a statistics window, since with nothing included Continue stays disabled and Exit is the way
// out.
TEST_F(Processing, NothingIncludedOpensNoStatisticsWindow) {
    start_job(ids::how_to_process::kProcess);
    manual();
    frame_step("Utility functions", [](ui::Frame& fr) {
        for (int i = 0; i < 5; ++i) fr.command(ID_UTIL_SKIP);
        EXPECT_FALSE(fr.command_state(ID_UTIL_CONTINUE).enabled);
        fr.command(ID_UTIL1_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(drv.pending(), 0u);
}

TEST_F(Processing, AutomaticCollectionWithTheGraphExtractsEveryRecord) {
    start_job(ids::how_to_process::kProcessExtract);
    step("Statistical Data - Collect", [](ui::Dialog& d) {
        EXPECT_EQ(d.item_text(ids::auto_step::kType), "TYPE1");
        t::click(d, ids::auto_step::kAutomatic);
    });
    step("Statistical Data - Display Collect",
         [](ui::Dialog& d) { t::click(d, ids::display_collect::kDisplay); });
    // No stepping command is sent here. The records are taken by the collection itself, and
    // Include stays disabled even after it has ended.
    frame_step("Utility functions", [](ui::Frame& fr) {
        wait_for_continue(fr);
        EXPECT_EQ(g_utility.stat_included, 4);
        EXPECT_FALSE(fr.command_state(ID_UTIL_INCLUDE).enabled);
        fr.command(ID_UTIL_CONTINUE);
    });
    frame_step("Utility - Process Statistical Data",
               [](ui::Frame& fr) { fr.command(ID_UTIL2_EXIT); });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(read(kTarget), records({0, 2, 3, 4}));
    // Extracting without deletion copies the records and must leave the source unchanged.
    EXPECT_EQ(read(kStat), source);
}

// Automatic collection with the graph shows the record it took last, as
// the stepping shows each record: its curves (two files that differ only in
// the last record's values end on other pages) and its Date and Sn lines.
TEST_F(Processing, AutomaticCollectionWithTheGraphShowsTheLastRecordTaken) {
    QImage pages[2];
    // The first three records are the same in both files, so a difference between the two pages
    // can come only from the last record's curves.
    const int last_values[2] = {130, 3000};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(last_values[i]);
        FileBuilder g;
        for (int r = 0; r < 4; ++r) {
            Record rec = production_record("TYPE1", "03" + std::to_string(10 + r) + "24100000", 6,
                                           r == 3 ? last_values[i] : 100 + 10 * r);
            rec.serial = Serial::digits;
            rec.digits = "000000000000013" + std::to_string(r);
            g.add(rec);
        }
        write(kStat, g.str());
        start_job(ids::how_to_process::kProcess);
        step("Statistical Data - Collect",
             [](ui::Dialog& d) { t::click(d, ids::auto_step::kAutomatic); });
        step("Statistical Data - Display Collect",
             [](ui::Dialog& d) { t::click(d, ids::display_collect::kDisplay); });
        frame_step("Utility functions", [&pages, i](ui::Frame& fr) {
            wait_for_continue(fr);
            EXPECT_EQ(g_utility.stat_included, 4);
            // The page is rendered after the wait, because an earlier picture could show a record
            // taken before the last.
            pages[i] = t::render(*fr.view());
            EXPECT_EQ(g_utility.stat_date_line, "Date:031324100000");
            EXPECT_EQ(g_utility.stat_sn_line, "Sn:0000000000000133");
            fr.command(ID_UTIL1_EXIT);
        });
        run_stat_data_utility(nullptr, kProcessStatistics);
        EXPECT_EQ(drv.pending(), 0u);
    }
    // This makes sure that the first handler ran and drew something before the two pages are
    // compared.
    ASSERT_FALSE(pages[0].isNull());
    EXPECT_TRUE(pages[0] != pages[1]) << "the pages do not follow the last record";
}

TEST_F(Processing, CollectionWithoutTheGraphOpensOnTheStatistics) {
    start_job(ids::how_to_process::kProcess);
    step("Statistical Data - Collect",
         [](ui::Dialog& d) { t::click(d, ids::auto_step::kAutomatic); });
    step("Statistical Data - Display Collect",
         [](ui::Dialog& d) { t::click(d, ids::display_collect::kReject); });
    // The handler does nothing on purpose, as clicking here would interfere with a dialog that
    // closes by itself.
    step("Message", [](ui::Dialog&) {});  // closes itself when the collection ends
    frame_step("Utility - Process Statistical Data", [](ui::Frame& fr) {
        auto* view = dynamic_cast<UtilView2*>(fr.view());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->statistics_shown());
        // Without the graph, Limit and Statistics are both disabled from the start, unlike after
        // manual stepping, where the window opens on the data with both enabled.
        EXPECT_FALSE(fr.command_state(ID_UTIL_LIMIT).enabled);
        EXPECT_FALSE(fr.command_state(ID_UTIL_STATISTICS).enabled);
        EXPECT_EQ(curve(STAT_MEAN), 115);
        fr.command(ID_UTIL2_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(g_utility.reject_graph, 1);
}

TEST_F(Processing, AJobPutsBackWhatItSwitchedOff) {
    set_setup_defaults();
    // A copy by value is needed, because the job changes the loaded setup while it runs.
    const TypeSetup stored = g_typedb.loaded.setup;
    start_job(ids::how_to_process::kProcess, ids::ask_channel::kPhase);  // phase only
    step("Statistical Data - Collect", [](ui::Dialog& d) {
        // The text shows that the other channels really were switched off at this point. Without
        // this check the comparisons below would also pass for a job that never touched the setup.
        EXPECT_EQ(d.item_text(ids::auto_step::kChannels), "Ch Ph");
        t::click(d, ids::auto_step::kCancel);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(0, std::memcmp(g_typedb.loaded.setup.group_enabled, stored.group_enabled,
                             sizeof stored.group_enabled));
    EXPECT_EQ(g_typedb.loaded.setup.P_ON[0][0], stored.P_ON[0][0]);
    EXPECT_EQ(g_typedb.loaded.setup.T_ON[0][0], stored.T_ON[0][0]);
    EXPECT_EQ(g_typedb.loaded.setup.FAVE_START[0][0], stored.FAVE_START[0][0]);
    EXPECT_EQ(read(kStat), source);
}

// --- the dialogs' rules ------------------------------------------------------------------

TEST_F(Processing, RecordSelectAppliesItsFieldRules) {
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_FALSE(d.is_item_enabled(ids::ask_stat::kCodeStart));
        EXPECT_TRUE(d.is_checked(ids::ask_stat::kApproved));
        EXPECT_TRUE(d.is_checked(ids::ask_stat::kRejected));
        t::type(d, ids::ask_stat::kNumberCount, "0");
        t::type(d, ids::ask_stat::kDateEnd, "0");
        t::type(d, ids::ask_stat::kDateStart, "1999999999");
        t::type(d, ids::ask_stat::kNumberStart, "1");
        // A field's rule is applied when it loses the focus. Moving on to another field is what
        // completes the last one typed, the start number.
        t::focus(d, ids::ask_stat::kDateCount);
        // A count of 0 becomes 512000 and an end date of 0 the highest date. A start date equal to
        // the highest date falls back to zeros, and the start number is filled up to sixteen
        // digits.
        EXPECT_EQ(d.item_text(ids::ask_stat::kNumberCount), "512000");
        EXPECT_EQ(d.item_text(ids::ask_stat::kDateEnd), "1999999999");
        EXPECT_EQ(d.item_text(ids::ask_stat::kDateStart), "0000000000");
        EXPECT_EQ(d.item_text(ids::ask_stat::kNumberStart), "0000000000000001");
        t::click(d, ids::ask_stat::kApproved);  // off
        // At least one verdict has to stay selected, so the second click has no effect and the
        // dialog stores 2, rejected only.
        t::click(d, ids::ask_stat::kRejected);  // the only one left stays on
        EXPECT_TRUE(d.is_checked(ids::ask_stat::kRejected));
        t::click(d, ids::ask_stat::kOk);
    });
    UtilAskStat ask;
    ask.run_modal();
    EXPECT_EQ(g_utility.select_verdict, 2);
    EXPECT_EQ(g_utility.select_all_records, 0);  // a narrowed number range
    EXPECT_STREQ(g_utility.select_number[0], "0000000000000001");
    EXPECT_EQ(g_utility.select_number_count, 512000);
}

TEST_F(Processing, SuppressFieldsStoreCodesOrNothing) {
    // Channels A and B, phase and Bl are switched on because the cases below type into their
    // fields.
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][1] = 1;
    g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.B_ON[0][0] = 1;
    struct Case {
        int field;
        const char* typed;
        int group;
        int code;
        // A value out of range is replaced by two blanks and stored as -1: 180 degrees is accepted
        // for phase and 181 is not. An empty field also stores -1 but stays empty.
        const char* shown;
    } cases[] = {
        {ids::collect::kSuppressA, "1", 0, 51, "1"},
        {ids::collect::kSuppressA, "41", 0, -1, "  "},
        {ids::collect::kSuppressPhase, "180", 5, 1024, "180"},
        {ids::collect::kSuppressPhase, "181", 5, -1, "  "},
        {ids::collect::kSuppressBl, "100", 8, 2000, "100"},
        {ids::collect::kSuppressB, "", 1, -1, ""},  // left empty: no suppress, not "approved only"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        drv.next([&c](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            t::type(d, c.field, c.typed);
            t::focus(d, ids::collect::kAccept);
            EXPECT_EQ(d.item_text(c.field), c.shown);
            // The code is already stored when the field loses the focus, before Accept is clicked.
            EXPECT_EQ(g_utility.suppress_code[c.group], c.code);
            t::click(d, ids::collect::kAccept);
        });
        W3UtilCollectC8 ask("TYPE1", "Ch A,B", -1);
        ask.run_modal();
        EXPECT_EQ(ask.answer(), 1);
    }
    // Key 0 stands for clicking Disable. Both ways out must answer 0 and clear the code for
    // channel A, although leaving the field with 10 in it came first.
    for (int key : {0, static_cast<int>(ui::VK_ESCAPE)}) {
        drv.next([key](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            t::type(d, ids::collect::kSuppressA, "10");
            t::focus(d, ids::collect::kSuppressB);
            if (key)
                t::key(d, key);
            else
                t::click(d, ids::collect::kDisable);
        });
        W3UtilCollectC8 ask("TYPE1", "Ch A,B", -1);
        ask.run_modal();
        EXPECT_EQ(ask.answer(), 0);
        EXPECT_EQ(g_utility.suppress_code[0], -1);
    }
}

TEST_F(Processing, EscapeInTheChannelDialogNeverChoosesADisabledChannel) {
    for (int a : {1, 0}) {
        g_typedb.loaded.setup.group_enabled[0][0] = static_cast<std::int16_t>(a);
        drv.next([a](t::Modal& m) {
            EXPECT_EQ(m.dialog()->is_item_enabled(ids::ask_channel::kChannelA), a == 1);
            t::key(*m.dialog(), ui::VK_ESCAPE);
        });
        W3UtilAskChC8 ask;
        ask.run_modal();
        // Escape answers with channel A (0) only while that channel is enabled. Otherwise the
        // answer is -1, so the caller never gets a channel that the dialog had disabled.
        EXPECT_EQ(ask.answer(), a == 1 ? 0 : -1);
    }
}

TEST_F(Processing, ChannelTextNamesWhatIsProcessed) {
    // All channels are cleared first so that the text depends only on what is switched on below.
    std::memset(g_typedb.loaded.setup.group_enabled, 0, sizeof g_typedb.loaded.setup.group_enabled);
    g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 1;
    g_typedb.loaded.setup.T_ON[0][0] = g_typedb.loaded.setup.B_ON[0][0] = 0;
    EXPECT_EQ(collect_channel_text(-1), "Ch Ph,R23");
    // A specific choice is named by itself, whatever is enabled, while -1 lists everything that is
    // on.
    EXPECT_EQ(collect_channel_text(4), "Ch C2");
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][2] = 1;
    // With C2 available it is listed directly after C, ahead of the tests.
    g_typedb.loaded.c2_available[0] = 1;
    EXPECT_EQ(collect_channel_text(-1), "Ch A,C,C2,Ph,R23");
}

}  // namespace
}  // namespace utility_test
