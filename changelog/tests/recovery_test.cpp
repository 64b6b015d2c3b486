// The mark of a change of types and what the next start does with it: a
// restore and a log clean-up stopped at any write, a mark never finished,
// a damaged one, and backups left without their entry.

#include <gtest/gtest.h>

#include <sstream>

#include "changelog/backup.h"
#include "changelog/clean_up.h"
#include "changelog/links.h"
#include "changelog/log_index.h"
#include "changelog/log_manager.h"
#include "changelog/recovery.h"
#include "entry_fixture.h"
#include "platform/dbase/counts.h"
#include "type_crash.h"
#include "typedb/table_groups.h"

namespace {

using namespace changelog;

const std::string kMark = "C:\\HOME\\LOG\\V7_TYPE.JNL";
const std::string kList = "C:\\HOME\\LOG\\V7_TYPE.LST";

class RecoveryTest : public GrantedEntryTest {
  protected:
    void SetUp() override {
        GrantedEntryTest::SetUp();
        make_stored_type();
        // A second type, which no change below may touch (the setup-like
        // writers key their record by the loaded name).
        const char* other = "OTHER       ";
        std::strcpy(g_typedb.loaded.type_name[0], other);
        ASSERT_EQ(write_setup_record(other), 0);
        ASSERT_EQ(write_limit_curves(other), 0);
        ASSERT_EQ(write_fave_record(other), 0);
        ASSERT_EQ(write_s_ave_record(other), 0);
        ASSERT_EQ(write_ph_setup_record(other), 0);
        ASSERT_EQ(write_ph_curves(other), 0);
        std::strcpy(g_typedb.loaded.type_name[0], kType);
    }
    static void open_group() {
        BoxScript quiet;
        ASSERT_EQ(open_setup_tables(), 0);
    }
    static std::string log_file() {
        return sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
    }
};

TEST_F(RecoveryTest, ARestoreStoppedAtAnyWriteLeavesTheTypeAsBeforeOrAfter) {
    ASSERT_TRUE(
        write_change_log(g_typedb.loaded, kType, REASON_DELETE, "", 0, 0));  // backup 030526090703
    g_typedb.loaded.curves.upper_limit_x[5] = 9;
    store_type();
    type_crash::crash_close();
    type_crash::Change restore;
    restore.open = [] { open_group(); };
    restore.run = [] {
        BoxScript yes;
        yes.answer(BoxAnswer::Yes);
        restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703");
    };
    EXPECT_GT(type_crash::stop_at_every_write(restore, 2), 20);
}

// The adaptive records of a backup cannot be copied, after the other seven
// tables were: the restore is undone rather than kept in part, and says so.
TEST_F(RecoveryTest, ARestoreThatFailsPartWayLeavesTheTypeAsItWas) {
    ASSERT_TRUE(
        write_change_log(g_typedb.loaded, kType, REASON_DELETE, "", 0, 0));  // backup 030526090703
    g_typedb.loaded.curves.upper_limit_x[5] = 9;
    store_type();
    type_crash::crash_close();
    const type_crash::StationTypes before = type_crash::read_types();
    open_group();
    g_change_log_links.restore_ai_records = [](const char*, const char*) { return false; };
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, "030526090703");
    type_crash::crash_close();
    EXPECT_EQ(type_crash::read_types(), before);
    EXPECT_FALSE(sys::file_exists(kMark));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text,
              "Type SPEAKER was not restored from backup 030526090703: it is as it was "
              "before.\nThe program goes on.");
}

// The log and the LOG copies agree after a stop anywhere in a clean-up: it
// is finished at the next start.
TEST_F(RecoveryTest, ACleanUpStoppedAtAnyWriteIsFinishedAtStartUp) {
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, REASON_DELETE, "", 0, 0));  // 5 March 2026
    set_clock(2026, 3, 6, 8, 0, 0);
    g_typedb.loaded.curves.upper_limit_x[5] = 9;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, REASON_SAVE, "", 0, 0));
    type_crash::crash_close();
    const std::set<std::string> all = {"030526090703", "030626080000"}, kept = {"030626080000"};
    type_crash::Change clean;
    clean.open = [] {};
    clean.run = [] { clean_log_data("C:\\HOME", chosen_day(26, 3, 5)); };
    clean.changes_types = false;
    clean.check = [&](long stop) {
        const std::set<std::string> now = type_crash::log_backups();
        EXPECT_TRUE(now == kept || (stop >= 0 && now == all));
        EXPECT_EQ(type_crash::logged_backups(), now) << "the log and its backups agree";
    };
    EXPECT_GT(type_crash::stop_at_every_write(clean), 10);
    // The stops that left the clean-up to the start say so in the log.
    clean.open();
    dbase::detail::stop_writes_after(6);  // the mark and its list whole, no LOG copy cleaned
    clean.run();
    dbase::detail::stop_writes_after(-1);
    ASSERT_TRUE(finish_unfinished_change("C:\\HOME"));
    EXPECT_NE(
        log_file().find("Log clean-up up to 20260305 was interrupted and finished at start-up"),
        std::string::npos);
}

// A clean-up mark whose day is no day of the form it writes cleans nothing
// at the start: a day past every entry would take the whole log.
TEST_F(RecoveryTest, ACleanUpMarkWhoseDayIsNoDayCleansNothing) {
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, REASON_DELETE, "", 0, 0));
    type_crash::crash_close();
    const std::string log = log_file();
    for (const char* day : {"123456789012345678901234", "2026030x", "99999999"}) {
        SCOPED_TRACE(day);
        ASSERT_TRUE(write_change_mark(ChangeKind::clean_up, {day}));
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_FALSE(finish_unfinished_change("C:\\HOME"));
        EXPECT_EQ(log_file(), log);
        remove_change_mark();
    }
}

// Work files of the mark are not the recovery's: the start-up removes them,
// naming them, once no mark is left to end (a list with its mark stays).
TEST_F(RecoveryTest, AMarkThatNeverGotItsNameChangesNothing) {
    type_crash::crash_close();
    const type_crash::StationTypes before = type_crash::read_types();
    ASSERT_TRUE(sys::write_all(kMark + ".$$$", "Z950 type change 2\n..."));
    ASSERT_TRUE(sys::write_all(kList, "Z950 type list 1\n..."));
    const std::string log_before = log_file();
    BoxScript quiet;
    EXPECT_TRUE(finish_unfinished_change("C:\\HOME"));
    EXPECT_TRUE(quiet.shown().empty());
    EXPECT_EQ(type_crash::read_types(), before);
    EXPECT_EQ(log_file(), log_before);
    EXPECT_EQ(change_mark_work_files(),
              (std::vector<std::string>{kMark + ".$$$", kList + ".$$$", kList}));
    ASSERT_TRUE(sys::write_all(kMark, "Z950 type change 2\n..."));
    EXPECT_EQ(change_mark_work_files(), (std::vector<std::string>{kMark + ".$$$", kList + ".$$$"}));
}

// The form of mark the program wrote before: one checksum over all of it.
std::string first_form_mark(ChangeKind kind, const std::vector<std::string>& names,
                            const TypeImage& image, std::uint64_t log_length,
                            const std::array<std::int64_t, kTypeTables>& counts) {
    std::string b = "Z950 type change 1\n";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
    };
    auto u64 = [&](std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    };
    auto text = [&](const std::string& t) {
        u32(static_cast<std::uint32_t>(t.size()));
        b += t;
    };
    b += static_cast<char>(kind);
    u32(static_cast<std::uint32_t>(names.size()));
    for (const std::string& n : names) text(n);
    u32(0);  // args
    u64(log_length);
    for (std::int64_t n : counts) u64(static_cast<std::uint64_t>(n));
    for (const TypeImage::Table& t : image.tables) {
        b += static_cast<char>(t.present ? 1 : 0);
        u32(t.record_len);
        u32(static_cast<std::uint32_t>(t.keys.size()));
        for (const TypeImage::Key& k : t.keys) {
            text(k.key);
            u32(static_cast<std::uint32_t>(k.records.size()));
            for (const std::string& r : k.records) b += r;
        }
    }
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
    u64(h);
    return b;
}

// The lines of the change log after `before`, without dates and closing lines.
std::vector<std::string> lines_after(const std::string& log, const std::string& before) {
    std::vector<std::string> lines;
    std::istringstream in(log.substr(before.size()));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.rfind("Date: ", 0) != 0 && line != kStars) lines.push_back(line);
    }
    return lines;
}

// A delete of SPEAKER and OTHER stopped after SPEAKER's entry and its
// setup record: its mark damaged in every way that matters, with and
// without its list of names.
TEST_F(RecoveryTest, ADamagedMarkNamesItsTypesAndWhatBecameOfEach) {
    type_crash::crash_close();
    open_group();
    const type_crash::StationTypes before = type_crash::read_types();
    const std::vector<std::string> names = {kType, "OTHER       "};
    std::string mark, list, first_form;
    {
        TypeChange change(ChangeKind::del, {names, {}});
        ASSERT_TRUE(change.begun());
        mark = *sys::read_all(kMark);
        list = *sys::read_all(kList);
        std::array<std::int64_t, kTypeTables> counts{};
        for (int t = 0; t < kTypeTables; ++t) {
            const std::string dbf =
                sys::read_all("C:\\HOME\\LOG\\" + std::string(type_table_name(t)) + ".DBF")
                    .value_or("");
            counts[static_cast<std::size_t>(t)] = dbf.size() < 8 ? -1 : sys::get32(dbf.data() + 4);
        }
        first_form = first_form_mark(ChangeKind::del, names,
                                     take_type_image({names, {}}, open_type_tables()),
                                     log_file().size(), counts);
        ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, REASON_DELETE, "", 0, 0));
        ASSERT_TRUE(make_type_backup("OTHER", "030626080001", 0));  // no entry names it
        ASSERT_EQ(delete_type_setup(kType), 0);
        ASSERT_TRUE(change.finish());
    }
    EXPECT_FALSE(sys::file_exists(kList));
    type_crash::crash_close();
    const type_crash::StationTypes part = type_crash::read_types();
    ASSERT_NE(part, before);
    type_crash::StationFiles station;
    station.take();
    const std::string log_before = log_file();

    const std::size_t head = sys::get32(mark.data() + 19) + 19 + 4 + 8;
    ASSERT_LT(head, 4096u);
    auto cut = [](const std::string& m, std::size_t n) { return m.substr(0, n); };
    auto flip = [](std::string m, std::size_t at) {
        m[at] ^= 0x20;
        return m;
    };
    // The 4 KB blocks that hold the first and the last byte zeroed: both
    // copies of the head in the mark, all of a short file.
    auto zeroed = [](std::string m) {
        for (std::size_t from : {std::size_t{0}, (m.size() - 1) / 4096 * 4096})
            std::fill(m.begin() + static_cast<std::ptrdiff_t>(from),
                      m.begin() + static_cast<std::ptrdiff_t>(std::min(from + 4096, m.size())),
                      '\0');
        return m;
    };
    const std::string damaged =
        "The mark of an unfinished change of types, LOG\\V7_TYPE.JNL, is damaged and was put "
        "aside as LOG\\V7_TYPE.BAD.\n";
    const std::string changed =
        "it changed in V7SETUP, V7CURVE, V7F_AVE, V7S_AVE, perhaps only in part: restore it from "
        "the LOG backup 030526090703";
    const std::string as_before = "it is as it was before it";
    const std::string named_box =
        damaged + "The types of its delete were not put back:\nSPEAKER: " + changed +
        "\nOTHER: " + as_before;
    const std::string not_undone =
        "Unfinished delete of this type not undone at start-up, its mark being damaged "
        "(LOG\\V7_TYPE.BAD): ";
    const std::vector<std::string> named_lines = {"Type: SPEAKER     ", not_undone + changed,
                                                  "Type: OTHER       ", not_undone + as_before};
    const std::string undone =
        "Unfinished delete of this type undone at start-up: the type is as it was before it";
    const std::vector<std::string> undone_lines = {"Type: SPEAKER     ", undone,
                                                   "Type: OTHER       ", undone};
    // No copy of the names left: the types that are not whole stand in. The
    // delete left SPEAKER's compensation curve.
    const std::string not_whole =
        "it is not whole (not in V7SETUP, V7F_AVE, V7S_AVE; V7CURVE lacks ua, la, ub, lb, uc, lc, "
        "ud, ld): restore it from the LOG backup 030526090703";
    const std::string unnamed_box = damaged +
                                    "No type could be read from it; these types are not "
                                    "whole:\nSPEAKER: " +
                                    not_whole;
    const std::vector<std::string> unnamed_lines = {
        "The mark of an unfinished change of types was damaged: no type could be read from it; "
        "it was put aside as LOG\\V7_TYPE.BAD",
        "Type: SPEAKER     ",
        "Unfinished change of this type not undone at start-up, its mark being damaged "
        "(LOG\\V7_TYPE.BAD): " +
            not_whole};

    const std::optional<std::string> no_list;
    const struct Case {
        const char* what;
        std::string mark;
        std::optional<std::string> list;  // none: no list beside the mark
        std::string box;                  // empty: none
        std::vector<std::string> lines;
        bool undone;
    } cases[] = {
        {"cut in its magic", cut(mark, 10), list, named_box, named_lines, false},
        {"cut in its head", cut(mark, head - 9), list, named_box, named_lines, false},
        {"cut to nothing", "", list, named_box, named_lines, false},
        {"its first and last blocks zeroed", zeroed(mark), list, named_box, named_lines, false},
        {"cut after its head", cut(mark, head), list, named_box, named_lines, false},
        {"cut to half", cut(mark, mark.size() / 2), no_list, named_box, named_lines, false},
        {"a byte flipped in the records", flip(mark, mark.size() / 2), list, named_box, named_lines,
         false},
        {"a byte flipped in the head", flip(mark, 30), no_list, "", undone_lines, true},
        {"a byte flipped in the magic", flip(mark, 3), no_list, "", undone_lines, true},
        {"the copy of the head cut", cut(mark, mark.size() - 3), no_list, "", undone_lines, true},
        {"whole, its list damaged", mark, cut(list, 20), "", undone_lines, true},
        {"cut in its head, without a list", cut(mark, head - 9), no_list, unnamed_box,
         unnamed_lines, false},
        {"cut to nothing, its list cut", "", cut(list, list.size() - 1), unnamed_box, unnamed_lines,
         false},
        {"its first and last blocks zeroed, and its list", zeroed(mark), zeroed(list), unnamed_box,
         unnamed_lines, false},
        {"the earlier form", first_form, no_list, "", undone_lines, true},
        {"the earlier form cut to half", cut(first_form, first_form.size() / 2), no_list,
         unnamed_box, unnamed_lines, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station.put_back();
        ASSERT_TRUE(sys::write_all(kMark, c.mark));
        if (c.list) {
            ASSERT_TRUE(sys::write_all(kList, *c.list));
        }
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_TRUE(finish_unfinished_change("C:\\HOME"));
        EXPECT_FALSE(change_mark_exists());
        EXPECT_FALSE(sys::file_exists(kList));
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.shown().empty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, c.box);
            EXPECT_EQ(sys::read_all("C:\\HOME\\LOG\\V7_TYPE.BAD"), c.mark);
        }
        EXPECT_EQ(lines_after(log_file(), log_before), c.lines);
        EXPECT_EQ(type_crash::read_types(), c.undone ? before : part);
        // The backup no entry names goes whenever the mark or its list
        // tells the LOG copies' counts.
        EXPECT_EQ(type_crash::log_backups().count("030626080001"), c.box == unnamed_box ? 1u : 0u);
    }
}

// While a mark waits for the next start, no other change begins; the start
// ends the first one.
TEST_F(RecoveryTest, AChangeWaitsUntilTheStartHasEndedTheOneBefore) {
    type_crash::crash_close();
    open_group();
    std::string mark;
    {
        TypeChange change(ChangeKind::del, {{kType}, {}});
        ASSERT_TRUE(change.begun());
        mark = *sys::read_all(kMark);
        ASSERT_EQ(delete_type_setup(kType), 0);
        ASSERT_TRUE(change.undo());
    }
    ASSERT_TRUE(sys::write_all(kMark, mark));  // as a crash would have left it
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        TypeChange second(ChangeKind::save, {{"OTHER"}, {}});
        EXPECT_FALSE(second.begun());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "An earlier change of type SPEAKER did not finish and is not brought to an "
                  "end yet.\nStart the program again to end it. The save of type OTHER was not "
                  "made: nothing was changed.\nThe program goes on.");
        EXPECT_FALSE(write_change_mark(ChangeKind::clean_up, {"20260305"}));
    }
    EXPECT_EQ(*sys::read_all(kMark), mark);
    type_crash::crash_close();
    EXPECT_TRUE(finish_unfinished_change("C:\\HOME"));
    EXPECT_NE(
        log_file().find("Type: SPEAKER     \r\nUnfinished delete of this type undone at start-up: "
                        "the type is as it was before it\r\n"),
        std::string::npos);
}

// A mark that cannot be written is named with the system's reason, and no
// change begins.
TEST_F(RecoveryTest, AMarkThatCannotBeWrittenIsNamedWithTheReason) {
    type_crash::crash_close();
    open_group();
    ASSERT_TRUE(sys::make_dir(kMark));  // a folder in its place
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    {
        TypeChange change(ChangeKind::del, {{kType}, {}});
        EXPECT_FALSE(change.begun());
    }
    EXPECT_FALSE(write_change_mark(ChangeKind::clean_up, {"20260305"}));
    // Each box names what was not done: the delete of the type, the clean-up.
    ASSERT_EQ(boxes.shown().size(), 2u);
    const std::string head =
        "The mark of the change, LOG\\V7_TYPE.JNL, cannot be written: " + kMark +
        "\nIs a directory\n";
    EXPECT_EQ(boxes.shown()[0].text, head +
                                         "The delete of type SPEAKER was not made: nothing was "
                                         "changed.\nThe program goes on.");
    EXPECT_EQ(boxes.shown()[1].text, head + "Nothing was changed.\nThe program goes on.");
    EXPECT_FALSE(sys::file_exists(kMark + ".$$$"));
}

// What a change added to the LOG copies stays only where an entry names it.
TEST_F(RecoveryTest, BackupsWithoutTheirEntryAreTakenOutAndNamedOnesStay) {
    ASSERT_TRUE(
        write_change_log(g_typedb.loaded, kType, REASON_DELETE, "", 0, 0));  // an older backup
    type_crash::crash_close();
    open_group();
    std::string mark;
    {
        TypeChange change(ChangeKind::save, {{kType, "OTHER"}, {}});
        ASSERT_TRUE(change.begun());
        mark = *sys::read_all(kMark);
        set_clock(2026, 3, 6, 8, 0, 0);
        g_typedb.loaded.curves.upper_limit_x[5] = 9;
        ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, REASON_SAVE, "", 0,
                                     0));                           // named: 030626080000
        ASSERT_TRUE(make_type_backup("OTHER", "030626080001", 0));  // no entry names it
        ASSERT_TRUE(change.finish());
    }
    EXPECT_EQ(type_crash::log_backups(),
              (std::set<std::string>{"030526090703", "030626080000", "030626080001"}));
    type_crash::crash_close();
    ASSERT_TRUE(sys::write_all(kMark, mark));
    EXPECT_TRUE(finish_unfinished_change("C:\\HOME"));
    EXPECT_EQ(type_crash::log_backups(), (std::set<std::string>{"030526090703", "030626080000"}));
}

// A change's entries reach the log once its tables are flushed; a change
// undone leaves neither its entry nor its backup, only the line saying it
// was undone, and its type as it was.
TEST_F(RecoveryTest, TheLogNamesOnlyAChangeThatWasMade) {
    type_crash::crash_close();
    open_group();
    const type_crash::StationTypes stored = type_crash::read_types();
    g_typedb.loaded.curves.upper_limit_x[5] = 9;
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made);
        set_clock(2026, 3, 6, 8, 0, made ? 1 : 0);
        const std::string stamp = made ? "030626080001" : "030626080000";
        const std::string before = log_file();
        TypeChange change(ChangeKind::save, {{kType}, {}});
        ASSERT_TRUE(change.begun());
        ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, REASON_SAVE, "", 0, 0));
        EXPECT_EQ(log_file(), before) << "the entry waits for the change";
        EXPECT_EQ(type_crash::log_backups().count(stamp), 1u) << "the backup comes first";
        ASSERT_EQ(write_limit_curves(kType), 0);
        if (made) {
            ASSERT_TRUE(change.finish());
            EXPECT_NE(log_file().find("as:" + stamp, before.size()), std::string::npos);
            EXPECT_EQ(type_crash::logged_backups().count(stamp), 1u);
            EXPECT_EQ(type_crash::log_backups().count(stamp), 1u);
        } else {
            ASSERT_TRUE(change.undo());
            const std::string added = log_file().substr(before.size());
            EXPECT_EQ(added.find("as:" + stamp), std::string::npos) << added;
            EXPECT_NE(added.find("Unfinished save of this type undone"), std::string::npos)
                << added;
            EXPECT_EQ(type_crash::log_backups().count(stamp), 0u);
            type_crash::crash_close();
            EXPECT_EQ(type_crash::read_types(), stored);
            open_group();
        }
        EXPECT_FALSE(sys::file_exists(kMark));
    }
}

// A type's backup syncs each LOG copy it writes once for all the type's
// records, not once a record: a delete of many types waits on the disk a
// fixed number of times per type however many curves each holds.
TEST_F(RecoveryTest, ABackupSyncsEachLogCopyOnceForAllItsRecords) {
    type_crash::crash_close();
    open_group();
    const std::uint64_t before = dbase::detail::sync_count();
    ASSERT_TRUE(make_type_backup(kType, "030626080001", 0));
    const std::uint64_t syncs = dbase::detail::sync_count() - before;
    EXPECT_LE(syncs, 3u * 8u) << "8 LOG copies: the mark, the table and its index of each";
    type_crash::crash_close();
    EXPECT_EQ(type_crash::log_backups(), (std::set<std::string>{"030626080001"}));
}

}  // namespace
