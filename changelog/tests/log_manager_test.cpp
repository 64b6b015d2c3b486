/*
 * Exercises the change log from its text to the backups its entries name. Log text is parsed into
 * entries, shown as a tree, indexed in V7_LOG.BIN, cleaned up to a day and repaired after a cut.
 * build_log_tree writes the index that read_log_entry looks entries up in, so the tree has to be
 * built first. The later tests store a type, let write_change_log make a backup under a time
 * stamp, change or delete the records, and restore them by that stamp. A stamp is month, day,
 * year, then time: 030526090703 is shown as 26/03/05 09:07:03.
 */
#include <gtest/gtest.h>

#include "changelog/backup.h"
#include "changelog/clean_up.h"
#include "changelog/entry.h"
#include "changelog/log_index.h"
#include "changelog/log_manager.h"
#include "entry_fixture.h"
#include "platform/sys/bytes.h"
#include "platform/sys/testing/file_size_limit.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "typedb/table_groups.h"

namespace {

using namespace changelog;

// Two type entries around a global one; the author of the first is made of
// asterisks, the second has a description holding "global" and "as:" text.
const std::string kLog = crlf(
    "\nDate: 030526090703\nType: WOOFER 8     \nChanges made by: ****\nCurrent Type Deleted\n"
    "Backup setup made in LOG path    as:030526090703\n" +
    kStars +
    "\n"
    "\nDate: 040126100000\nGlobal changes made by: **\nGlobal option changed\n" +
    kStars +
    "\n"
    "\nDate: 050126110000\nType: TWEETER     \nChanges made by: \n"
    "Description changed            from: global as:111111111111 backup\n"
    "                                 to: x\n" +
    kStars +
    "\n"
    "\nDate: 060126120000\nType: WOOFER 8     \nChanges made by: *\nRestore\n" +
    kStars + "\n");

class LogFileTest : public EntryTest {
  protected:
    void write_log(const std::string& bytes) {
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // test runs on with whatever log is there.
        ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", bytes));
    }
    static std::string home() { return "C:\\HOME"; }
};

TEST_F(LogFileTest, EntriesAreFoundByLinesAndEndOnlyAtTheClosingLine) {
    const auto entries = parse_change_log(kLog);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "WOOFER 8     ");  // a blank inside the name stays
    EXPECT_EQ(entries[0].backup, "030526090703");
    EXPECT_EQ(entries[1].name, "#Global#");
    EXPECT_EQ(entries[2].name, "TWEETER     ");
    // The description of this entry holds "as:111111111111 backup", yet no backup is taken from
    // it: only the backup line itself counts, not any "as:" in the text.
    EXPECT_EQ(entries[2].backup, "");
    EXPECT_EQ(entries[0].offset, 0);
    // An entry starts at the blank line before its date, not at the date, and ends after the line
    // break of its closing line. The end of the last entry is therefore the size of the log.
    EXPECT_EQ(kLog.substr(entries[1].offset, 10), "\r\nDate: 04");
    EXPECT_EQ(static_cast<std::size_t>(entries[3].end), kLog.size());
    // An entry cut short by a crash is left out; the one after it is whole.
    const auto cut =
        parse_change_log("\r\nDate: 010126000000\r\nType: X\r\n" + kLog.substr(entries[1].offset));
    // The cut entry has a date and a type but no closing line, so it must not swallow the global
    // entry after it. The three left are the second to fourth of kLog.
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0].name, "#Global#");
}

// A log an editor saved with LF or CR alone after each line, or with a
// byte-order mark first, holds the same entries, and each entry's text reads
// as before.
TEST_F(LogFileTest, EntriesAreFoundWhateverEndsTheLines) {
    const auto entries = parse_change_log(kLog);
    std::string lf = kLog, cr = kLog;
    // Erasing the CR leaves the LF at the same place, so the search can go on from there. The loop
    // below erases the byte after the CR instead and keeps the CR.
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
        lf.erase(at, 1);
    for (std::size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at))
        cr.erase(at + 1, 1);
    // Offsets differ between the variants, since each lost bytes or gained a mark of three. That
    // is why texts are compared through each log's own offsets, and why the last end is checked
    // against that log's own size.
    for (const std::string& log : {lf, cr, "\xEF\xBB\xBF" + cr}) {
        SCOPED_TRACE(log.size());
        const auto found = parse_change_log(log);
        ASSERT_EQ(found.size(), entries.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].name, entries[i].name);
            EXPECT_EQ(found[i].stamp, entries[i].stamp);
            EXPECT_EQ(found[i].backup, entries[i].backup);
            EXPECT_EQ(entry_text(log, found[i].offset), entry_text(kLog, entries[i].offset));
        }
        EXPECT_EQ(static_cast<std::size_t>(found.back().end), log.size());
    }
}

TEST_F(LogFileTest, TreeIndexAndEntryTextAsTheDialogShowsThem) {
    write_log(kLog);
    LogTree tree;
    std::string caption;
    ASSERT_TRUE(build_log_tree(home(), tree, caption));
    std::uint64_t size = 0;
    // The caption adds up the log and the LOG copies of two tables with their index files. A file
    // that does not exist counts as 0, and a Mb is 1,000,000 bytes.
    for (const char* f : {"V7_LOG.TXT", "V7SETUP.DBF", "V7SETUP.MDX", "V7CURVE.DBF", "V7CURVE.MDX"})
        size += sys::file_size(std::string("C:\\HOME\\LOG\\") + f).value_or(0);
    EXPECT_EQ(caption, format("Log Manager - Size: %5.3f Mb", size / 1000000.0));
    EXPECT_EQ(tree.global_dates, std::vector<std::string>{"26/04/01 10:00:00"});
    // Four entries give two types: the global one goes to its own list, and both WOOFER 8 entries
    // share one node, their dates in log order.
    ASSERT_EQ(tree.types.size(), 2u);
    EXPECT_EQ(tree.types[0].name, "WOOFER 8     ");
    EXPECT_EQ(tree.types[0].dates,
              (std::vector<std::string>{"26/03/05 09:07:03", "26/06/01 12:00:00"}));

    const std::optional<std::string> index = sys::read_all("C:\\HOME\\LOG\\V7_LOG.BIN");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 4u * kIndexRecordSize);
    const std::string zero(1, '\0');
    // A record is three texts of 12 characters, each with a zero byte (3 * 13 = 39), then the
    // entry's offset in 4 bytes: 43 in all. The name loses its 13th character here. The last five
    // zeros are the end of the third text and offset 0.
    EXPECT_EQ(index->substr(0, 43), "WOOFER 8    " + zero + "030526090703" + zero + "030526090703" +
                                        std::string(5, '\0'));
    // The third record starts at 2 * 43 = 86 and its offset field at 86 + 39 = 125. It must point
    // at the blank line that opens the TWEETER entry.
    EXPECT_EQ(sys::get32(index->data() + 2 * 43 + 39), kLog.find("\r\nDate: 05"));

    LogEntryRef entry;
    std::string text;
    ASSERT_TRUE(read_log_entry(home(), "WOOFER 8     ", "26/03/05 09:07:03", entry, text));
    EXPECT_EQ(entry.backup, "030526090703");
    // The text comes back with LF alone and without the closing line of asterisks, though the log
    // holds both CR LF and that line.
    EXPECT_EQ(
        text,
        "\nDate: 030526090703\nType: WOOFER 8     \nChanges made by: ****\nCurrent Type Deleted\n"
        "Backup setup made in LOG path    as:030526090703\n");
    // The date exists, but under another name: name and date must both match. A failed read also
    // clears the text left by the read before.
    EXPECT_FALSE(read_log_entry(home(), "#Global#", "26/03/05 09:07:03", entry, text));
    EXPECT_EQ(text, "");
}

// A log not written yet is an empty one, and its index is emptied with it;
// a log that is there but cannot be read is never shown as empty.
TEST_F(LogFileTest, ALogNotWrittenYetIsEmptyAndOneThatCannotBeReadIsNamed) {
    write_log(kLog);
    LogTree tree;
    std::string caption;
    ASSERT_TRUE(build_log_tree(home(), tree, caption));
    ASSERT_EQ(sys::remove_file("C:\\HOME\\LOG\\V7_LOG.TXT"), 0);
    {
        BoxScript boxes;
        // The tree still holds the entries of the first build, so this also checks that a build
        // clears what it is given.
        ASSERT_TRUE(build_log_tree(home(), tree, caption));
        EXPECT_TRUE(tree.global_dates.empty());
        EXPECT_TRUE(tree.types.empty());
        // An empty string here means the index exists with no records; a missing file would
        // compare unequal.
        EXPECT_EQ(sys::read_all("C:\\HOME\\LOG\\V7_LOG.BIN"), "");
        EXPECT_TRUE(boxes.shown().empty());
    }
    ASSERT_TRUE(sys::make_dir("C:\\HOME\\LOG\\V7_LOG.TXT"));  // a folder in its place
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_FALSE(build_log_tree(home(), tree, caption));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    // rfind with position 0 tests only how the text begins, which leaves the system's reason at
    // its end open.
    EXPECT_EQ(boxes.shown()[0].text.rfind("The change log LOG\\V7_LOG.TXT could not be read.\n"
                                          "C:\\HOME\\LOG\\V7_LOG.TXT\n",
                                          0),
              0u)
        << boxes.shown()[0].text;
}

// The index of an earlier log is never read for the log shown: where the new
// one cannot be written (a full disk), no index is left, and no part of one.
TEST_F(LogFileTest, AnIndexThatCannotBeWrittenLeavesNoneOfAnEarlierLog) {
    // Leaving out the first entry gives an index of three records, one fewer than the full log
    // needs below.
    write_log(kLog.substr(kLog.find("\r\nDate: 04")));
    LogTree tree;
    std::string caption;
    ASSERT_TRUE(build_log_tree(home(), tree, caption));
    ASSERT_EQ(sys::file_size("C:\\HOME\\LOG\\V7_LOG.BIN"), 3u * kIndexRecordSize);
    write_log(kLog);
    {
        // The limit is 3 * 43 + 10 = 139 bytes, while four records need 172, so the write breaks
        // off inside the last record.
        sys::testing::FileSizeLimit full(3 * kIndexRecordSize + 10);
        // Failing to write the index does not fail the build: the tree comes from the log itself
        // and is complete.
        ASSERT_TRUE(build_log_tree(home(), tree, caption));
    }
    EXPECT_EQ(tree.types.size(), 2u);
    EXPECT_FALSE(sys::file_exists("C:\\HOME\\LOG\\V7_LOG.BIN"));
    EXPECT_FALSE(sys::file_exists("C:\\HOME\\LOG\\V7_LOG.BIN~"));
    LogEntryRef entry;
    std::string text;
    // This entry is in the log, but without an index it is not found. Reading through the earlier
    // index would have returned bytes from wrong offsets.
    EXPECT_FALSE(read_log_entry(home(), "#Global#", "26/04/01 10:00:00", entry, text));
    EXPECT_EQ(text, "");
}

TEST_F(LogFileTest, TextPaneScrollsWithinTheText) {
    const std::string text = "\nab\ncdef\n";
    EXPECT_EQ(count_lines(text), 3);
    EXPECT_EQ(widest_line(text), 5);
    // One line is skipped from the top and two characters from the left of each line: the empty
    // line goes, "ab" becomes empty and "cdef" becomes "ef".
    EXPECT_EQ(shown_text(text, 1, 2), "\nef\n");
    // The page is the visible share in percent plus one: 10 * 100 / 40 + 1 = 26.
    EXPECT_EQ(scroll_page(10, 40), 26);
    EXPECT_EQ(scroll_page(40, 40), 101);
    struct Case {
        ScrollCode code;
        int position, thumb, visible, total;
        ScrollResult want;
    };
    // Position is a percentage and offset is counted in the units of total: position 10 of 40
    // gives 10 * 40 / 100 = 4. Position stays within 0 to 100, so 5 stepped back ends at 0. A code
    // that is not handled leaves the position alone.
    const Case cases[] = {
        {ScrollCode::line_forward, 0, 0, 10, 40, {10, 4, true}},
        {ScrollCode::line_back, 5, 0, 10, 40, {0, 0, true}},
        {ScrollCode::line_forward, 95, 0, 10, 40, {100, 30, true}},  // never past total - visible
        {ScrollCode::thumb, 0, 50, 10, 40, {50, 20, true}},
        {ScrollCode::line_forward, 0, 0, 0, 40, {100, 40, true}},  // a pane too small for a line
        {ScrollCode::line_forward, 0, 0, 200, 40, {0, 0, true}},   // more room than text
        {ScrollCode::other, 30, 0, 10, 40, {30, 0, false}},
    };
    for (const Case& c : cases) {
        const ScrollResult r = scroll_step(c.code, c.position, c.thumb, c.visible, c.total);
        EXPECT_EQ(r.position, c.want.position);
        EXPECT_EQ(r.offset, c.want.offset);
        EXPECT_EQ(r.handled, c.want.handled);
    }
}

// Clean-up up to 1 April 2026: the entry of March goes, later ones stay whole.
TEST_F(LogFileTest, CleanUpKeepsLaterEntriesWholeAndInOrder) {
    // The year 99 has to be read as 1999. Taken as 2099, this entry would outlive the clean-up,
    // and comparing stamps as plain text would not order the years either.
    const std::string old_entry = crlf("\nDate: 010299000000\nType: OLD\n" + kStars + "\n");
    write_log(old_entry + kLog);
    ASSERT_TRUE(clean_log_data(home(), chosen_day(26, 3, 31)));
    const auto entries = parse_change_log(kLog);
    // The offset was taken in kLog without the old entry in front, so the expected log is kLog
    // from its second entry on, byte for byte.
    EXPECT_EQ(log_text(), kLog.substr(entries[1].offset));  // the global entry of April stays
    EXPECT_FALSE(sys::file_exists("C:\\HOME\\LOG\\V7_NEW.TXT"));
    EXPECT_EQ(chosen_day(99, 12, 31), 19991231L);
}

TEST_F(LogFileTest, CleanUpThatFailsAtAnyStepLeavesTheOldLogWhole) {
    for (const char* step : {"write", "replace"}) {
        SCOPED_TRACE(step);
        write_log(kLog);
        // The lambda below captures nothing, and it can read this variable only because it is
        // static.
        static const char* failing;
        failing = step;
        set_clean_up_fault([](const char* s) { return std::string_view(s) == failing; });
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        // The day lies after every entry in kLog, so a clean-up that got through would empty the
        // log; an unchanged log shows that nothing was replaced.
        EXPECT_FALSE(clean_log_data(home(), chosen_day(26, 12, 31)));
        set_clean_up_fault(nullptr);
        EXPECT_EQ(log_text(), kLog);
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
    // A real failure names the file and the system's reason.
    ASSERT_TRUE(sys::make_dir("C:\\HOME\\LOG\\V7_NEW.TXT"));
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_FALSE(clean_log_data(home(), chosen_day(26, 12, 31)));
    EXPECT_EQ(log_text(), kLog);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The change log LOG\\V7_LOG.TXT could not be rewritten; it was left as it was.\n"
              "C:\\HOME\\LOG\\V7_NEW.TXT\nIs a directory");
}

// A crash after any byte of an append leaves every earlier entry readable,
// and the start-up check takes the cut entry out again.
TEST_F(LogFileTest, EntryCutByACrashAtAnyByteIsRepairedAtStartUp) {
    const std::string entry =
        crlf("\nDate: 070126080000\nType: CUT\nChanges made by: *\nz\n" + kStars + "\n");
    const std::string note = std::string(kRepairNote) + "\r\n";
    for (std::size_t n = 0; n <= entry.size(); ++n) {
        SCOPED_TRACE(n);
        write_log(kLog + entry.substr(0, n));
        // The last two bytes are the CR LF after the closing line. The entry counts as soon as the
        // asterisks are complete, with or without them.
        const bool whole = n + 2 >= entry.size();  // its closing line is complete
        const auto entries = parse_change_log(log_text());
        ASSERT_EQ(entries.size(), whole ? 5u : 4u);
        EXPECT_EQ(entries[3].end, static_cast<std::int64_t>(kLog.size()));
        ASSERT_TRUE(repair_change_log(home()));
        // With n of 0, 1 or 2 only the opening line break was written. No entry has begun, so the
        // repair leaves those bytes and adds no note.
        const bool blank = entry.substr(0, n).find_first_not_of("\r\n") == std::string::npos;
        EXPECT_EQ(log_text(), whole || blank ? kLog + entry.substr(0, n) : kLog + note);
        const std::string repaired = log_text();
        // The note left by the first repair must not itself be taken for a cut entry.
        ASSERT_TRUE(repair_change_log(home()));  // a second start changes nothing
        EXPECT_EQ(log_text(), repaired);
    }
}

class RestoreTest : public GrantedEntryTest {
  protected:
    // Every record of the type in every table, field by field as stored.
    static std::vector<std::string> stored_records() {
        std::vector<std::string> out;
        auto dump = [&](dbase::Table* t, const std::string& key) {
            // A missing record adds nothing, so a deletion shows as a shorter list and not as an
            // empty string.
            if (!seek_key(t, key)) return;
            std::string r = key + ":";
            // Field 1 is left out; the key used for the seek stands at the front of the text in
            // its place.
            for (int i = 2; i <= t->field_count(); ++i) r += t->field(i)->text() + "|";
            out.push_back(r);
        };
        dump(g_typedb.tables.setup.table, kType);
        for (const char* tag : {"dc", "ua", "la", "ub", "lb", "uc", "lc", "ud", "ld", "2u", "2l",
                                "3u", "3l", "4u", "4l", "hu", "hl"})
            dump(g_typedb.tables.curve.table, std::string(tag) + kType);
        dump(g_typedb.tables.f_ave.table, kType);
        dump(g_typedb.tables.s_ave.table, kType);
        dump(g_typedb.tables.ph_setup.table, kType);
        for (const char* tag : {"pu", "pl", "tu", "tl", "nu", "bu", "bl", "ru", "rl"})
            dump(g_typedb.tables.ph_curve.table, std::string(tag) + kType);
        return out;
    }
};

TEST_F(RestoreTest, DeletedTypeComesBackRecordForRecord) {
    make_stored_type();
    const std::vector<std::string> before = stored_records();
    // One record each in setup, f_ave, s_ave and ph_setup, 17 curves and 9 ph curves: 4 + 17 + 9 =
    // 30. A new table or tag in stored_records changes this number.
    ASSERT_EQ(before.size(), 30u);
    // The backup is made here, so this call has to come before the deletes; afterwards there would
    // be no records to copy.
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    ASSERT_EQ(delete_type_setup(kType), 0);
    ASSERT_EQ(delete_ph_type(kType), 0);
    // Without this check the test would also pass if the deletes had done nothing.
    ASSERT_NE(stored_records(), before);

    set_clock(2026, 3, 5, 10, 0, 0);
    EXPECT_TRUE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703"));
    const std::vector<std::string> after = stored_records();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
    // The restore of a missing type is logged too.
    EXPECT_NE(log_text().find(
                  crlf("Current Type Created\nRestore Type with a BACKUP setup:   SPEAKER     \n")),
              std::string::npos);
    // The restore closes the LOG copies it opened.
    EXPECT_EQ(g_typedb.tables.log_setup.table, nullptr);
}

TEST_F(RestoreTest, OverwriteAsksAndBacksUpThePresentRecordsFirst) {
    make_stored_type();
    const std::vector<std::string> original = stored_records();
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));  // backup 030526090703
    g_typedb.loaded.curves.upper_limit_x[5] = 9;
    // The limit was changed in memory only; storing it makes the tables differ from the backup.
    store_type();
    const std::vector<std::string> changed = stored_records();

    {  // No, then a refused code: nothing changes.
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        EXPECT_FALSE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703"));
        EXPECT_EQ(boxes.shown().at(0).text, "\n\nDo you want to overwrite: SPEAKER");
        // With no code entry set and the code list switched on, the answer Yes gets as far as the
        // code and is refused there. Both settings are put back below so that the later restores
        // go through.
        set_code_entry({});
        g_settings.code_list_disabled[kSetupList] = 0;
        boxes.answer(BoxAnswer::Yes);
        EXPECT_FALSE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703"));
        EXPECT_EQ(stored_records(), changed);
        g_settings.code_list_disabled[kSetupList] = 1;
        set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    EXPECT_TRUE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703"));
    EXPECT_EQ(stored_records(), original);
    // The entry of the restore names a new backup, which holds the changed type.
    const auto entries = parse_change_log(log_text());
    ASSERT_EQ(entries.size(), 2u);
    // The second backup gets a stamp of its own, one second after the first, so the two do not
    // share keys in the LOG copies.
    EXPECT_EQ(entries[1].backup, "030526090704");
    boxes.answer(BoxAnswer::Yes);
    EXPECT_TRUE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090704"));
    // The changed records can come back only if they were backed up before the first restore
    // overwrote them.
    EXPECT_EQ(stored_records(), changed);
}

TEST_F(RestoreTest, MissingTypeIsRestoredOnlyWithTheSetupCode) {
    make_stored_type();
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    ASSERT_EQ(delete_type_setup(kType), 0);
    set_code_entry({});
    g_settings.code_list_disabled[kSetupList] = 0;
    EXPECT_FALSE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703"));
    // The refusal has to come before the first write: not even the setup record may appear.
    EXPECT_FALSE(seek_type(g_typedb.tables.setup.table, kType));
}

TEST_F(RestoreTest, MissingCurveOfTheStoredTypeIsReportedAndTheRestoreGoesOn) {
    make_stored_type();
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    ASSERT_EQ(delete_curve_record(kType, 7), 0);  // lb
    BoxScript boxes;
    // Two answers are needed, in this order: the overwrite question, then the report of the
    // missing curve.
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Ok);
    EXPECT_TRUE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "-Log 2, ERROR in read V7CURVE.DBF file !!!");
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    // The backup was made before the curve was deleted, so the restore brings back the very record
    // that was reported missing.
    EXPECT_TRUE(seek_key(g_typedb.tables.curve.table, std::string("lb") + kType));
}

TEST_F(RestoreTest, MissingBackupOrUnusableNameRestoresNothing) {
    make_stored_type();
    BoxScript boxes;
    EXPECT_FALSE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "010101000000"));
    EXPECT_FALSE(restore_from_log_entry(g_typedb.loaded, "C:\\HOME", "..\\..\\X", "030526090703"));
    // The type is stored, so a restore that got further would have asked whether to overwrite it.
    // No box means it stopped before that question.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RestoreTest, CleanUpRemovesBackupsUpToTheDayInEveryCopy) {
    make_stored_type();
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));  // 5 March 2026
    set_clock(2026, 3, 6, 8, 0, 0);
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 10, "", 0, 0));
    // The chosen day is included: the backup of 5 March goes, the one of 6 March stays.
    ASSERT_TRUE(clean_log_data("C:\\HOME", chosen_day(26, 3, 5)));
    ASSERT_TRUE(open_log_copies());
    EXPECT_FALSE(has_backup("030526090703"));
    // Curve records in the LOG copies are keyed by tag and stamp, where the live tables use tag
    // and type name.
    EXPECT_FALSE(seek_key(g_typedb.tables.log_curve.table, "ua030526090703"));
    EXPECT_FALSE(seek_key(g_typedb.tables.log_ph_curve.table, "pu030526090703"));
    EXPECT_TRUE(has_backup("030626080000"));
    EXPECT_TRUE(seek_key(g_typedb.tables.log_curve.table, "ua030626080000"));
    EXPECT_TRUE(seek_key(g_typedb.tables.log_ph_curve.table, "pu030626080000"));
    close_log_copies();
    EXPECT_EQ(parse_change_log(log_text()).size(), 1u);
}

}  // namespace
