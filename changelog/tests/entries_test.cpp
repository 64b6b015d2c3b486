/*
 * Runs write_change_log on a stored type and checks the log text, the backups, the message boxes
 * and the adaptive flags it leaves. Typically a test stores the type through the fixture, alters
 * the setup or curves in memory and expects exactly the lines of those changes, with the stored
 * records as the old side. The reason code picks the wording: 0 compares or deletes a curve, 10
 * deletes a type, 12 renames it and 20 is a calibration. The fixture holds the clock still, so the
 * first stamp is 030526090703.
 */
#include <gtest/gtest.h>

#include "changelog/backup.h"
#include "changelog/links.h"
#include "entry_fixture.h"
#include "typedb/log_tables.h"
#include "typedb/table_groups.h"

namespace {

using changelog::write_change_log;

TEST_F(EntryTest, NewTypeIsLoggedOnceAndASecondSaveLogsNothing) {
    make_stored_type();
    ASSERT_EQ(delete_type_setup(kType), 0);  // the setup record decides "new"
    EXPECT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(log_text(), crlf("\nDate: 030526090703\nType: SPEAKER     \nChanges made by: ****\n"
                               "Current Type Created\n" +
                               kStars + "\n"));
    // Storing makes tables and memory agree, so the second call finds no difference and must leave
    // the log as it is.
    store_type();
    const std::string after_first = log_text();
    EXPECT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(log_text(), after_first);
    EXPECT_FALSE(work_file_left());
    EXPECT_EQ(g_typedb.tables.log_setup.table, nullptr);  // LOG copies closed again
}

TEST_F(EntryTest, ChangedCurvesAndAveragesWriteTheirLinesAndABackup) {
    make_stored_type();
    // Channel B's limits start at 500, after the 500 points of channel A, so this is its point 7.
    g_typedb.loaded.curves.upper_limit_x[500 + 7] += 1;  // channel B upper limit, one point
    // The line counts changed points, not the size of the change: two points moved by 5 give "2
    // points".
    g_typedb.loaded.curves.lower_limit_x[LIMIT_PHASE + 3] -= 5;
    g_typedb.loaded.curves.lower_limit_x[LIMIT_PHASE + 4] -= 5;
    // Indexes count from 0, so 3 is shown as Sen-4. The fixture stored 1000.0 here and 1.5 in the
    // limit below, which are the "from" values expected.
    g_typedb.loaded.setup.sen_freq[0][0][3] = 1250.0;  // FREQ_4
    g_typedb.loaded.setup.sen_upper[0][0][6] = 2.25;   // UP_AVE_2
    // The fixture stored 0, logged as dB/KHz; 2 is logged as dB/Oct.
    g_typedb.loaded.setup.SLP_HZPTS[0][0] = 2;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(log_text(), crlf("\nDate: 030526090703\n"
                               "Type: SPEAKER     \n"
                               "Changes made by: ****\n"
                               "Channel B Upper limit changed    in: 1 points\n"
                               "Sen-4 Frequency changed        from:  1000.0 Hz to  1250.0 Hz \n"
                               "Ave-2 Upper Limit changed      from: 1.50 dB to 2.25 dB \n"
                               "Slope Units changed            from: dB/KHz to dB/Oct \n"
                               "Phase Lower limit changed        in: 2 points\n"
                               "Backup setup made in LOG path    as:030526090703\n" +
                               kStars + "\n"));
    // The backup holds the records as stored before the change.
    ASSERT_EQ(open_log_curve_table(), 0);
    // The backup curve is keyed by the stamp, twelve characters like a padded type name, so the
    // stamp on the log's backup line is enough to find it again.
    ASSERT_TRUE(seek_key(g_typedb.tables.log_curve.table, "ub030526090703"));
    close_log_curve_table();
}

TEST_F(EntryTest, ReasonsWriteTheirLinesAndBackUpWhereTheRecordsGo) {
    struct Case {
        int reason;
        const char* new_name;
        int curve_kind;
        // Whether the type still has its setup record when the call is made.
        bool stored;
        std::string body;  // after the author line, before the closing line
    };
    const std::string backup = "Backup setup made in LOG path    as:030526090703\n";
    // Reason 11 appears twice because its first line depends on the setup record: "Overwrite" with
    // one, "Created" without. Reason 14 is the row that expects no backup line. The last two rows
    // keep reason 0 and pick the deleted curve by its kind, 19 or 1.
    const Case cases[] = {
        {10, "", 0, true, "Current Type Deleted\n" + backup},
        {11, "", 0, true,
         "Overwrite OLD Type with NEW setup\nCurrent Type copy from a *.DBS file\n" + backup},
        {11, "", 0, false, "Current Type Created\nCurrent Type copy from a *.DBS file\n" + backup},
        {13, "", 0, false,
         "Current Type Created\nCurrent Type imported from the V7EXPORT.TXT file\n" + backup},
        {14, "", 0, false,
         "Current Type Created\nRestore Type with a BACKUP setup:   SPEAKER     \n"},
        {0, "", 19, true, "Master Compensation Curve          : Deleted\n" + backup},
        {0, "", 1, true, "Output Compress Curve              : Deleted\n" + backup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        make_stored_type();
        // make_stored_type has just written the record, so a case for a new type has to take it
        // away again.
        if (!c.stored) {
            ASSERT_EQ(delete_type_setup(kType), 0);
        }
        // Each case expects the whole log and the same stamp. With the old log left, its text
        // would come first; with the last stamp remembered, the second case would get
        // 030526090704.
        sys::remove_file("C:\\HOME\\LOG\\V7_LOG.TXT");
        changelog::reset_entry_stamps();
        ASSERT_TRUE(
            write_change_log(g_typedb.loaded, kType, c.reason, c.new_name, 0, c.curve_kind));
        EXPECT_EQ(log_text(),
                  crlf("\nDate: 030526090703\nType: SPEAKER     \nChanges made by: ****\n" +
                       c.body + kStars + "\n"));
    }
}

TEST_F(EntryTest, RenameIsLoggedWithoutTypeLineOrBackup) {
    make_stored_type();
    // The new name is padded to twelve characters, as type names are stored.
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 12, "WOOFER      ", 0, 0));
    EXPECT_EQ(log_text(),
              crlf("\nDate: 030526090703\nChanges made by: ****\n"
                   "Old Type  rename from:SPEAKER     \n                   to:WOOFER      \n" +
                   kStars + "\n"));
}

TEST_F(EntryTest, CalibrationEntryNamesTheAdjusterAndMasksTheUserId) {
    make_stored_type();
    // The letters "ON" in this setting bring in the user ID line; the fixture zeroes the settings,
    // so other entries here go without it.
    g_settings.global_settings[15][0] = 'O';
    g_settings.global_settings[15][1] = 'N';
    g_typedb.loaded.curves.co_curve[10] += 3;
    g_typedb.loaded.curves.co_curve[11] += 3;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 20, "", 0, 0));
    const std::string text = log_text();
    // Five stars are the adjuster's name and four the change author's in the fixture, so the count
    // shows which one was used.
    EXPECT_NE(text.find(crlf("Changes made by: *****\nUser ID is: ****\n"
                             "Compensation curve changed       in: 2 points\n")),
              std::string::npos)
        << text;
    // 4711 is the operator ID set by the fixture; the log may show its mask but not the ID itself.
    EXPECT_EQ(text.find("4711"), std::string::npos);
}

TEST_F(EntryTest, EntriesWithinOneSecondGetDistinctStampsAndBackups) {
    make_stored_type();
    // The clock gives 09:07:03 for all three calls. The second entry moves on to :04, and the
    // third to :05, because it is compared with the last stamp given out and not with the clock
    // alone.
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    set_clock(2026, 3, 5, 9, 7, 3);  // the clock has not moved on
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    const std::string text = log_text();
    // The date line and the backup line must carry the same stamp, as Restore finds the backup
    // through it.
    for (const char* stamp : {"030526090703", "030526090704", "030526090705"}) {
        EXPECT_NE(text.find(std::string("Date: ") + stamp), std::string::npos) << stamp;
        EXPECT_NE(text.find(std::string("as:") + stamp), std::string::npos) << stamp;
    }
    // The first carry runs through to the year; the second stops at 29 February because 2024 is a
    // leap year.
    EXPECT_EQ(changelog::next_second("123126235959"), "010127000000");
    EXPECT_EQ(changelog::next_second("022824235959"), "022924000000");
}

TEST_F(EntryTest, FailedBackupIsReportedAndNothingIsLogged) {
    make_stored_type();
    // With a LOG table gone the backup cannot be made.
    ASSERT_EQ(sys::remove_file("C:\\HOME\\LOG\\V7CURVE.DBF"), 0);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    // False tells the caller not to go on with the delete, which is why the box can say that the
    // type is as it was.
    EXPECT_FALSE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    // One box, naming the copy that failed first.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().back().text,
              "Type SPEAKER was not deleted: it is as it was before.\nIts backup into the LOG "
              "tables failed.\nC:\\HOME\\LOG\\V7CURVE.DBF cannot be opened:\nFile not found\n"
              "The program goes on.");
    EXPECT_EQ(log_text(), "");
    EXPECT_FALSE(work_file_left());
}

TEST_F(EntryTest, ComparingLeavesTheInMemorySetupAsItWas) {
    make_stored_type();
    g_typedb.loaded.curves.upper_limit_x[3] = 7;
    g_typedb.loaded.setup.SAVE[0] = 9;  // out of range: the writer would clear it
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    // Copies taken before the call, since the comparison sends the in-memory setup through the
    // table's writer and reader.
    const std::vector<std::int16_t> upper(
        g_typedb.loaded.curves.upper_limit_x,
        g_typedb.loaded.curves.upper_limit_x + LIMIT_BUFFER_POINTS);
    const std::vector<std::int16_t> comp(g_typedb.loaded.curves.co_curve,
                                         g_typedb.loaded.curves.co_curve + 1500);
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(std::vector<std::int16_t>(g_typedb.loaded.curves.upper_limit_x,
                                        g_typedb.loaded.curves.upper_limit_x + LIMIT_BUFFER_POINTS),
              upper);
    EXPECT_EQ(std::vector<std::int16_t>(g_typedb.loaded.curves.co_curve,
                                        g_typedb.loaded.curves.co_curve + 1500),
              comp);
    EXPECT_EQ(g_typedb.loaded.setup.SAVE[0], 9);
    EXPECT_EQ(g_typedb.loaded.extra_limits_on[0][0], 1);
    // Shows that the comparison did run and saw the switch set above; unchanged memory alone would
    // not prove that.
    EXPECT_NE(log_text().find("Tree limit ch A changed        from: OFF\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(EntryTest, ChangedLimitsRaiseTheirAdaptiveFlags) {
    using namespace changelog;
    make_stored_type();
    // The switch is on for the first part, so the phase limits may raise their flag.
    g_typedb.loaded.setup.AI_ON[0] = 1;
    g_typedb.loaded.curves.upper_limit_x[LIMIT_PHASE + 1] += 1;
    // The noise limits change as well, yet none of the three flags summed below may rise.
    g_typedb.loaded.curves.upper_limit_x[LIMIT_NOISE + 1] += 1;
    g_typedb.loaded.curves.upper_limit_x[LIMIT_C2 + 1] += 1;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(g_ai_limits_changed[AI_PHASE], 1);
    EXPECT_EQ(g_ai_limits_changed[AI_C2], 1);
    EXPECT_EQ(
        g_ai_limits_changed[AI_CH_A] + g_ai_limits_changed[AI_THD] + g_ai_limits_changed[AI_BL], 0);

    // C2 regardless of the adaptive switch, channel B only with it.
    store_type();
    // The store before this made the first changes the new base, so from here just the two changes
    // below count.
    g_typedb.loaded.setup.AI_ON[0] = 0;
    g_typedb.loaded.curves.upper_limit_x[LIMIT_C2 + 2] += 1;
    g_typedb.loaded.curves.upper_limit_x[500 + 2] += 1;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(g_ai_limits_changed[AI_C2], 1);
    EXPECT_EQ(g_ai_limits_changed[AI_CH_B], 0);
    // The phase flag was 1 after the first entry; it is 0 now because an entry clears the flags
    // when it starts.
    EXPECT_EQ(g_ai_limits_changed[AI_PHASE], 0);
}

}  // namespace

namespace {

TEST_F(EntryTest, CalibrationComparesWithTheSystemHoldingTheType) {
    make_stored_type();
    // Loads the type into system 1, which is where the entry has to find it once system 0 is
    // renamed.
    ASSERT_EQ(read_setup_of_type(kType, 1, 0), 0);
    ASSERT_EQ(read_curves_of_type(kType, 1, 0, 0), 0);
    std::strcpy(g_typedb.loaded.type_name[0], "OTHER       ");
    // Had system 0 been compared, this change of 200 to 300 points would add a line; the expected
    // text has none.
    g_typedb.loaded.setup.POINT[0] = 300;  // system 0 holds another type
    // System 1's compensation curve starts at 500, so these are its points 3 and 4.
    g_typedb.loaded.curves.co_curve[500 + 3] += 2;
    g_typedb.loaded.curves.co_curve[500 + 4] += 2;
    ASSERT_TRUE(changelog::write_change_log(g_typedb.loaded, kType, 20, "", 0, 0));
    EXPECT_EQ(log_text(), crlf("\nDate: 030526090703\nType: SPEAKER     \nChanges made by: *****\n"
                               "Compensation curve changed       in: 2 points\n"
                               "Backup setup made in LOG path    as:030526090703\n" +
                               kStars + "\n"));
}

}  // namespace

namespace {

TEST_F(EntryTest, UnwritableLogIsReportedAndTheChangeMustNotGoOn) {
    make_stored_type();
    // Opening a folder for writing fails even for a user whom file permissions would not stop.
    ASSERT_TRUE(sys::make_dir("C:\\HOME\\LOG\\V7_LOG.TXT"));  // a folder in its place
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_FALSE(changelog::write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Type SPEAKER was not deleted: it is as it was before.\nThe change log "
              "LOG\\V7_LOG.TXT cannot be written: C:\\HOME\\LOG\\V7_LOG.TXT\nIs a directory\n"
              "The program goes on.");
    EXPECT_FALSE(work_file_left());
}

}  // namespace

namespace {

TEST_F(EntryTest, AdaptiveServicesAreLinkEntriesTheShellInstalls) {
    // A default ChangeLogLinks has its six entries empty and each is reported missing; the
    // fixture's quiet set fills the six, so the list is empty again.
    changelog::install_change_log_links(changelog::ChangeLogLinks{});
    EXPECT_EQ(changelog::missing_change_log_links().size(), 6u);
    changelog::install_change_log_links(quiet_change_log_links());
    EXPECT_TRUE(changelog::missing_change_log_links().empty());
}

}  // namespace
