/*
 * Checks how a unit's verdicts and values are stored, as lines of V7STAT.TXT or records of
 * V7STAT.DBF, and what happens when the table is missing, old, damaged or held. Global setting 19
 * picks the format and 18 the shared Results folder or the type's own. For the shared table
 * prepare_stat_table asks and repairs, open_stat_table opens, and write_stat_result stores; for a
 * type's own table one call does the opening. BoxScript supplies the answers before the question
 * comes up and records the boxes shown. Tables are closed before their bytes are compared.
 */
#include "run/result_records.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/file_size_limit.h"
#include "platform/sys/testing/run_command.h"
#include "run/links.h"
#include "run/run_state.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

namespace {

// Fixture for a station with an empty C:\RES, text output and one enabled channel. With the other
// tests switched off, a clean record gives the line in kChannelAOnly, and a test changes just the
// setting or verdict it is about.
class ResultRecords : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\RES"));
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        std::strcpy(g_settings.global_settings[11], "OFF");
        std::strcpy(g_settings.global_settings[18], "ON ");
        std::strcpy(g_settings.global_settings[19], "TXT");
        std::strcpy(g_settings.stat_path, "C:\\RES\\");
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        // The chain name is set while the chain function is off: the text line then leaves its
        // column blank, but the table record carries the name all the same.
        std::strcpy(g_typedb.loaded.setup.CHAIN[0], "NEXT-TYPE");
        // Both formats use the stamp without its last two digits: the text line shows 1212261030,
        // the table splits it into 121226, 10 and 30.
        std::strcpy(sys::g_date_stamp, "121226103059");
        std::memset(run_state.serial_step_flags, 0, sizeof run_state.serial_step_flags);
        g_typedb.loaded.setup.POINT[0] = 100;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;  // channel A only
        g_run_links.operator_number = [] { return 3; };
        // The link keeps the address, so the value has to outlive SetUp; a plain local would leave
        // it dangling. It is printed with two decimals, as 6.20.
        static double re = 6.2;
        g_run_links.measured_re = &re;
    }
    void TearDown() override {
        // The table is closed while its temporary folder still exists, since dir is destroyed
        // after TearDown.
        close_stat_table();
        RunState::TearDown();
    }
    // A file that cannot be read comes back as an empty string, so where absence matters the tests
    // ask sys::file_exists as well.
    static std::string file(const std::string& p) { return sys::read_all(p).value_or(""); }
    // The quotes keep the path one argument when it is put into a shell command.
    static std::string native(const std::string& p) {
        return "'" + sys::to_native(p).string() + "'";
    }
    sys::TempDir dir;
    UnitRecord rec;
};

// The whole line for a clean unit with channel A on. Columns have fixed widths, which lets a later
// step overwrite part of a line in place without moving the lines behind it. The blank line at the
// end belongs to the record.
const char kChannelAOnly[] =
    "Type=SPEAKER-12  , Chain=            , Time=1212261030, Id=ID 3      , ChA=Ok , ChB=N/A, "
    "ChC=N/A, ChD=N/A, Pol=N/A, Sen=N/A, Res=N/A, F=N/A, Loud=N/A, Q=N/A, I=N/A, ChA-2=N/A, "
    "ChA-3=N/A, Ave=N/A, Ave1=N/A, Ave2=N/A, Sen1=N/A, Sen2=N/A, Sen3=N/A, Sen4=N/A, Sen5=N/A, "
    "Phase=N/A, Thd=N/A, EBP=N/A, Bl=N/A, Slope=N/A, Hi-2=N/A, R-res=N/A, R-23=N/A, QR=N/A, "
    "Sn=****************, Res Freq=*, Res Val=*, Min Freq=*, Min Val=*, Q Val=*, F Val=*, "
    "Loud Val=*, Ave Val=**********, Ave1 Val=**********, Ave2 Val=**********, EBP Val=*, "
    "RE Val=6.20, Slope Val=**********, R-res Freq=*, R-res Val=*\r\n\r\n";

TEST_F(ResultRecords, TextLinesPositionsAndCancel) {
    // Steps 0 and 2 take a serial number. Both offsets must point at the same field in the line
    // written last, because the second write replaces what the first one noted.
    run_state.serial_step_flags[0] = run_state.serial_step_flags[2] = 1;
    // Index 1 is the second of the Sen1 to Sen5 columns, so the rejection shows under Sen2.
    rec.sen_char[1] = '1';
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, UnitRecord{}, 0));
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 1));
    const std::string line = kChannelAOnly;
    std::string second = line;
    second.replace(second.find("Sen2=N/A"), 8, "Sen2=Rej");
    EXPECT_EQ(file("C:\\RES\\V7STAT.TXT"), line + second);
    EXPECT_EQ(run_state.txt_line_offset[0], 0);
    EXPECT_EQ(run_state.txt_line_offset[1], static_cast<std::int64_t>(line.size()));
    // The 3 skips "Sn=", so the offset is that of the first of the sixteen stars, where a serial
    // number can be filled in later.
    const auto sn = static_cast<std::int64_t>(line.find("Sn=") + 3);
    EXPECT_EQ(run_state.txt_serial_offset[0], static_cast<std::int64_t>(line.size()) + sn);
    EXPECT_EQ(run_state.txt_serial_offset[2], run_state.txt_serial_offset[0]);

    // The chain name shows with the chain function on.
    std::strcpy(g_settings.global_settings[11], "ON ");
    // "Type=" and the 12-character name take 17 characters, and ", Chain=" with its 12-character
    // name the next 20.
    EXPECT_EQ(stat_text_line(make_stat_result(g_typedb.loaded, rec, 0)).substr(17, 20),
              ", Chain=NEXT-TYPE   ");

    mark_user_deleted_txt(g_typedb.loaded, 0, 1);
    // The mark is 12 characters long and covers "Type=SPEAKER", the first 12 of the unit's line.
    // The file keeps its length, so the offsets noted for other units stay right.
    std::string cancelled = line + "USERDELETED " + second.substr(12);
    EXPECT_EQ(file("C:\\RES\\V7STAT.TXT"), cancelled);
    mark_user_deleted_txt(g_typedb.loaded, 0, 1);  // no longer the unit's line: left alone
    EXPECT_EQ(file("C:\\RES\\V7STAT.TXT"), cancelled);
}

TEST_F(ResultRecords, VerdictTexts) {
    EXPECT_STREQ(verdict_to_text('0'), "Ok ");
    EXPECT_STREQ(verdict_to_text('1'), "Rej");
    EXPECT_STREQ(verdict_to_text('*'), "N/A");
    EXPECT_STREQ(verdict_to_text('\0'), "N/A");
    // R-23 stays N/A while its switch is off, also with its channel on.
    g_typedb.loaded.setup.R23_IN[0][0] = 0;
    // Verdicts are indexed in the order of the columns, counted from ChA as 0, which makes R-23
    // number 28.
    EXPECT_EQ(make_stat_result(g_typedb.loaded, rec, 0).verdict[28][0], '*');
    g_typedb.loaded.setup.R23_ON[0][0] = 1;
    EXPECT_EQ(make_stat_result(g_typedb.loaded, rec, 0).verdict[28][0], '0');
}

TEST_F(ResultRecords, TableRecordThroughTheEngineAndAnotherReader) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    BoxScript boxes;
    // The answer is queued before the call, because prepare_stat_table asks its question and waits
    // for the reply inside.
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "CREATE V7STAT DATABASE FILE");
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to create V7STAT file in subdir: C:\\RES\\");
    ASSERT_EQ(open_stat_table(), 0);
    rec.fail_mask = FAIL_A;
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 2));
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, UnitRecord{}, 3));
    // Record numbers count from 1 and are kept under the slot passed to the write, so slot 2 holds
    // record 1 and slot 3 record 2. The cancel below finds its record through that slot.
    EXPECT_EQ(run_state.dbf_record_number[2], 1);
    EXPECT_EQ(run_state.dbf_record_number[3], 2);
    mark_user_deleted_dbf(g_typedb.loaded, 0, 3);
    close_stat_table();

    // The record as stored: deletion flag, then every field at its width.
    const std::string dbf = file("C:\\RES\\V7STAT.DBF");
    // The header length and record width stand in bytes 8 to 11 of a dBase file, so a shorter file
    // could not be measured.
    ASSERT_GT(dbf.size(), 12u);
    const int header = dbf_header_size(dbf);
    const int width = dbf_record_width(dbf);
    // The sum is 306 bytes: the deletion flag, then 55 fields. They are type, chain, date, hour,
    // minute and id, 30 verdicts of one character, the serial number, two short fields, 15 values
    // of 14 characters and a last field of 1.
    ASSERT_EQ(width, 1 + 12 + 12 + 6 + 2 + 2 + 10 + 30 + 16 + 1 + 3 + 15 * 14 + 1);
    const std::string star14 = "*             ";
    // Values fill 14 characters from the left. A value that was not measured is one star or ten,
    // depending on its field, just as in the text line.
    const std::string stars = "**********    ";
    const std::string expected = std::string(" ") + "SPEAKER-12  " + "NEXT-TYPE   " + "121226" +
                                 "10" + "30" + "ID 3      " + "1***" + std::string(26, '*') +
                                 std::string(16, '*') + "    " + star14 + star14 + star14 + star14 +
                                 star14 + star14 + star14 + stars + stars + stars + star14 +
                                 "6.20          " + stars + star14 + star14 + " ";
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(width));
    EXPECT_EQ(dbf.substr(header, width), expected);
    // The second record begins one width after the first, and the 1 steps over its deletion flag.
    // Cancelling overwrites the type name, as it does in the text file.
    EXPECT_EQ(dbf.substr(header + width + 1, 12), "USERDELETED ");

    // A separate command-line program reads the table, so a mistake made alike by the engine's
    // writer and reader would still show.
    const std::string dump =
        sys::testing::run_command("dbfdump -m -r " + native("C:\\RES\\V7STAT.DBF"));
    EXPECT_NE(dump.find("TYPE: SPEAKER-12"), std::string::npos) << dump;
    EXPECT_NE(dump.find("CH_A: 1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("RE_VAL: 6.20"), std::string::npos) << dump;
    EXPECT_NE(dump.find("TYPE: USERDELETED"), std::string::npos) << dump;
}

// A table that is not there is said once, in plain words, and the run's
// open then fails quietly.
TEST_F(ResultRecords, MissingTableIsSaidOnceWithItsCause) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        // Preparing returns 0 even when no table results; the refusal comes from the open. Two
        // boxes in all, the question and the error, show that the open added none of its own.
        ASSERT_EQ(prepare_stat_table(), 0);
        EXPECT_EQ(open_stat_table(), 1);
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[1].text,
                  "V7STAT.DBF was not created in C:\\RES\\:\nthe Run mode stores every result "
                  "there and does not start without it.");
        EXPECT_FALSE(sys::file_exists("C:\\RES\\V7STAT.DBF"));
    }
    {
        std::strcpy(g_settings.stat_path, "C:\\GONE\\");
        BoxScript boxes;
        // With no folder to create the table in there is nothing to ask, so the error comes at
        // once and no answer is queued.
        ASSERT_EQ(prepare_stat_table(), 0);
        EXPECT_EQ(open_stat_table(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[0].text,
                  "V7STAT.DBF cannot be created in C:\\GONE\\:\nNo such file or directory\nThe Run "
                  "mode stores every result there and does not start without it.");
    }
    {
        // A read-only data folder is named with the system's reason. Root
        // writes through the mode, so there the case cannot be made.
        const auto res = sys::to_native("C:\\RES");
        std::filesystem::permissions(res, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        const bool writable = ::access(res.c_str(), W_OK) == 0;
        std::strcpy(g_settings.stat_path, "C:\\RES\\");
        BoxScript boxes;
        if (!writable) {
            ASSERT_EQ(prepare_stat_table(), 0);
            EXPECT_EQ(open_stat_table(), 1);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text,
                      "V7STAT.DBF cannot be created in C:\\RES\\:\nPermission denied\nThe Run mode "
                      "stores every result there and does not start without it.");
            EXPECT_FALSE(sys::file_exists("C:\\RES\\V7STAT.DBF"));
        }
        // Write permission has to come back, since the last part of the test creates the table in
        // this folder.
        std::filesystem::permissions(res, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    // Once it can be made, it is asked for again.
    std::strcpy(g_settings.stat_path, "C:\\RES\\");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    EXPECT_EQ(open_stat_table(), 0);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(ResultRecords, OldTableLayoutRenamedOrKept) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    {
        dbase::Context c;
        c.init();
        // One column is enough to make the layout differ from the expected 55 fields while the
        // file remains a valid table.
        ASSERT_NE(c.create("C:\\RES\\V7STAT.DBF", {{"TYPE", 'C', 12, 0}}), nullptr);
        c.close_all();
    }
    // The name for the old table is already taken. After Yes the renamed table replaces this file;
    // after No neither the table nor its name changes.
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT_O.DBF", "earlier"));
    const std::string old = file("C:\\RES\\V7STAT.DBF");
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        ASSERT_EQ(prepare_stat_table(), 0);
        EXPECT_EQ(boxes.shown().at(0).caption, "RENAME DATABASE FILE");
        EXPECT_EQ(file("C:\\RES\\V7STAT.DBF"), old);
        EXPECT_EQ(run_state.stat_file_answer, 1);
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    EXPECT_EQ(file("C:\\RES\\V7STAT_O.DBF"), old);
    ASSERT_EQ(open_stat_table(), 0);
    // The new table has the full set of fields and no records: nothing is carried over from the
    // old one.
    EXPECT_EQ(run_state.stat_table->field_count(), 55);
    EXPECT_EQ(run_state.stat_table->record_count(), 0);
}

// An empty V7STAT.DBF, as an interrupted create left it, is made anew after
// the question.
TEST_F(ResultRecords, TableLeftEmptyByAnInterruptedCreateIsMadeAnew) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.DBF", ""));
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        ASSERT_EQ(prepare_stat_table(), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "CREATE V7STAT DATABASE FILE");
        EXPECT_EQ(boxes.shown()[0].text,
                  "\n\nV7STAT.DBF in subdir: C:\\RES\\ holds no records: its creation was cut "
                  "short.\nDo you want to create V7STAT file in subdir: C:\\RES\\");
        EXPECT_EQ(file("C:\\RES\\V7STAT.DBF"), "");
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(open_stat_table(), 0);
    EXPECT_EQ(run_state.stat_table->field_count(), 55);
    // A write succeeds, so the new file is a working table and not just a header that opens.
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
}

// Adds what the opening of a damaged table needs: a home folder for the change log, and a type
// whose own folder is C:\RES, the same as the shared one. Both routes therefore meet the same
// file, and each test can run its cases once for either.
class ResultTableOpen : public ResultRecords {
  protected:
    void SetUp() override {
        ResultRecords::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        std::strcpy(g_app.home_path, "C:\\HOME");
        std::strcpy(g_settings.global_settings[19], "DBF");
        std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\RES\\");
        g_typedb.loaded.setup.SAVE[0] = 4;
    }
    void TearDown() override {
        g_app.home_path[0] = '\0';
        ResultRecords::TearDown();
    }
    // The Results folder's table (p18 "ON ") or the type's own (p18 "AUT").
    static void use_own_folder(bool own) {
        std::strcpy(g_settings.global_settings[18], own ? "AUT" : "ON ");
    }
    // V7STAT.DBF with three records.
    std::string three_units() {
        // The returned bytes are the intact table that tests damage or compare against. It is
        // closed first so that the test can rewrite the file, and the box script ends here so that
        // the question is not counted among the boxes checked later.
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);
        EXPECT_EQ(prepare_stat_table(), 0);
        EXPECT_EQ(open_stat_table(), 0);
        for (int u = 0; u < 3; ++u) EXPECT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        close_stat_table();
        return file("C:\\RES\\V7STAT.DBF");
    }
    // What Run does with the table before its units: true when the type
    // takes them.
    static bool enter_run(bool own) {
        // The two routes report success in opposite ways: the type's open returns true, the shared
        // calls return 0. The shared table is opened only after preparing succeeded.
        if (own) return open_stat_table_for_type(g_typedb.loaded, 0);
        return prepare_stat_table() == 0 && open_stat_table() == 0;
    }
    static std::string change_log() { return file("C:\\HOME\\LOG\\V7_LOG.TXT"); }
};

// A table whose header counts other records than the file holds whole, found
// by the Run's open: its count becomes that of its whole records, with a
// warning and a line naming it, and the next record follows them. Records
// appended after a count that was never written are kept.
TEST_F(ResultTableOpen, ACountThatDisagreesWithTheFileIsMendedWhenOpened) {
    struct Case {
        const char* what;
        int count;  // written into the header
        bool cut;   // the table cut inside its third record
        int next;   // the number of the next record
        const char* says;
    } cases[] = {
        {"cut inside the records counted", 3, true, 3,
         "C:\\RES\\V7STAT.DBF was damaged: its header counted 3 records, the file held 2 whole "
         "ones.\nIt was cut back to those 2 records."},
        {"records appended after the count", 0, false, 4,
         "C:\\RES\\V7STAT.DBF was damaged: its header counted 0 records, the file held 3 whole "
         "ones.\nIts count was raised to those 3 records."},
    };
    const char* lines[] = {
        "Results table cut back to its 2 whole records (its header counted 3): C:\\RES\\V7STAT.DBF",
        "Results table count raised to its 3 whole records (its header counted 0): "
        "C:\\RES\\V7STAT.DBF"};
    for (bool own : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (own ? ", the type's own folder" : ""));
            use_own_folder(own);
            const std::string three = three_units();
            // Taking off the end mark and one record width leaves the offset just behind the
            // second record.
            const std::size_t two =
                three.size() - 1 - static_cast<std::size_t>(dbf_record_width(three));
            // Five bytes of the third record stay behind, so the file holds 2 whole records while
            // the header still counts 3.
            std::string damaged = c.cut ? three.substr(0, two + 5) : three;
            // Byte 4 is the lowest byte of the record count in a dBase header; with three records
            // the higher bytes are zero already.
            damaged[4] = static_cast<char>(c.count);
            ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.DBF", damaged));
            // The log is emptied in each pass, so a line found later was written by this open.
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));

            BoxScript boxes;
            EXPECT_TRUE(enter_run(own));
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
            EXPECT_EQ(boxes.shown()[0].text, c.says);
            // The log lines stand in the same order as the cases, so the position of the case in
            // its array picks its line.
            EXPECT_NE(change_log().find(lines[&c - cases]), std::string::npos) << change_log();
            ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
            EXPECT_EQ(run_state.dbf_record_number[0], c.next);
            close_stat_table();
            const std::string after = file("C:\\RES\\V7STAT.DBF");
            // The comparison leaves out the first 8 bytes, which hold the date and the count, and
            // the end mark, which moves when a record is added. All between must be unchanged; in
            // the cut case the new third record equals the lost one.
            EXPECT_EQ(after.substr(8, three.size() - 9), three.substr(8, three.size() - 9));
            ASSERT_EQ(sys::remove_file("C:\\RES\\V7STAT.DBF"), 0);
        }
    }
}

// A table whose header does not hold together (its first byte, its length,
// the header cut short) is set aside under a free name beside it, said in a
// box and a line of the change log, and a new one takes its place as on a new
// station: Run goes on. One that another program holds is said and left as
// it is; a type with such a table of its own is refused.
TEST_F(ResultTableOpen, ATableThatDoesNotHoldTogetherIsSetAsideAndMadeAnew) {
    // Each entry spoils the bytes of a good table in one way. The fixed header is 32 bytes and
    // each of the 55 field descriptors another 32: 16 and 31 cut into the header, 40 into the
    // first descriptor, and 1792 keeps every descriptor but drops what closes the header.
    struct Damage {
        const char* what;
        std::function<void(std::string&)> damage;
    } damages[] = {
        {"first byte", [](std::string& b) { b[0] = '\xff'; }},
        {"header length", [](std::string& b) { b[8] = 0x10; }},
        {"cut at 16", [](std::string& b) { b.resize(16); }},
        {"cut at 31", [](std::string& b) { b.resize(31); }},
        {"cut at 40", [](std::string& b) { b.resize(40); }},
        {"cut before the header's end", [](std::string& b) { b.resize(1792); }},
    };
    const std::string reason = "The file is not a dBase table or its header is damaged";
    for (bool own : {false, true}) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(d.what) + (own ? ", the type's own folder" : ""));
            use_own_folder(own);
            std::string damaged = three_units();
            d.damage(damaged);
            ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.DBF", damaged));
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
            // An earlier table set aside keeps its name.
            const bool earlier = &d == &damages[1];
            // With V7STAT.BAD taken, the damaged table must go to the next free name, V7STAT.BA1.
            if (earlier) {
                ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.BAD", "earlier"));
            }
            const std::string aside = earlier ? "C:\\RES\\V7STAT.BA1" : "C:\\RES\\V7STAT.BAD";

            BoxScript boxes;
            // Ok answers the error and Yes the question about a new table. The second is asked for
            // the shared table only; a type's own is made anew without asking.
            boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Yes);
            EXPECT_TRUE(enter_run(own));
            ASSERT_EQ(boxes.shown().size(), own ? 1u : 2u);
            EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
            EXPECT_EQ(boxes.shown()[0].text,
                      "C:\\RES\\V7STAT.DBF cannot be read: " + reason + ".\nIt is kept as " +
                          aside + (own ? ", and a new V7STAT.DBF takes its place." : "."));
            if (!own) {
                EXPECT_EQ(boxes.shown()[1].caption, "CREATE V7STAT DATABASE FILE");
            }
            EXPECT_EQ(file(aside), damaged);
            EXPECT_NE(change_log().find("Damaged results table set aside as " + aside +
                                        ": C:\\RES\\V7STAT.DBF"),
                      std::string::npos)
                << change_log();
            ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
            // Number 1 shows that the record went into the new table and not behind the three of
            // the damaged one.
            EXPECT_EQ(run_state.dbf_record_number[0], 1);
            close_stat_table();
            // All three names are removed, whichever of them this pass used, so that the next
            // damage finds the names free again.
            for (const char* f :
                 {"C:\\RES\\V7STAT.DBF", "C:\\RES\\V7STAT.BAD", "C:\\RES\\V7STAT.BA1"})
                sys::remove_file(f);
        }

        SCOPED_TRACE(own ? "held, the type's own folder" : "held");
        const std::string three = three_units();
        // An open handle on the table plays the other program. The failure is then one of access,
        // not of content, so the table must be neither renamed nor replaced.
        dbase::detail::File other_program;
        ASSERT_EQ(other_program.open_existing(sys::to_native("C:\\RES\\V7STAT.DBF"), true),
                  dbase::detail::OpenResult::ok);
        BoxScript boxes;
        if (own) {
            EXPECT_FALSE(open_stat_table_for_type(g_typedb.loaded, 0));
        } else {
            ASSERT_EQ(prepare_stat_table(), 0);
            EXPECT_NE(open_stat_table(), 0);
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "V7STAT.DBF exists but cannot be opened: C:\\RES\\V7STAT.DBF\nResource "
                  "temporarily unavailable" +
                      std::string(own ? "\nNo result of this type can be stored there."
                                      : "\nThe Run mode stores every result there and does not "
                                        "start without it."));
        // The flag belongs to the shared table, which the whole Run mode depends on. For a type's
        // own table the false result is the refusal, and the flag stays clear.
        EXPECT_EQ(run_state.stat_table_refused, !own);
        EXPECT_EQ(file("C:\\RES\\V7STAT.DBF"), three);
        EXPECT_FALSE(sys::file_exists("C:\\RES\\V7STAT.BAD"));
        // The hold is given up before the file is removed, so that the second pass can build its
        // table anew.
        other_program.close();
        ASSERT_EQ(sys::remove_file("C:\\RES\\V7STAT.DBF"), 0);
    }
}

// A type's own results table that cannot be made (a file stands where its
// folder would go, its disk has no room) refuses the type at the Run entry in
// one box naming the folder, the reason and the type; the table engine says
// nothing of its own.
TEST_F(ResultTableOpen, AnOwnTableThatCannotBeMadeRefusesTheType) {
    use_own_folder(true);
    ASSERT_TRUE(sys::write_all("C:\\FILE", "a file where the folder would go"));
    ASSERT_TRUE(sys::make_dirs("C:\\FULL"));
    const std::string refused =
        "\nThe units of type \"SPEAKER-12\" are stored there: Run does not start with it.";
    const struct {
        const char* folder;
        // 100 bytes is less than the table's header alone, so creating the file starts and then
        // fails for want of room.
        std::size_t limit;  // 0: none
        std::string told;
    } cases[] = {
        {"C:\\FILE\\OWN\\", 0,
         "V7STAT.DBF cannot be created in C:\\FILE\\OWN\\: the folder cannot be made:\nNot a "
         "directory" +
             refused},
        {"C:\\FULL\\", 100,
         "V7STAT.DBF cannot be created in C:\\FULL\\:\nFile too large" + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], c.folder);
        BoxScript boxes;
        {
            // The limit is set only for a case that has one and ends with this block, before the
            // results are checked.
            std::optional<sys::testing::FileSizeLimit> full;
            if (c.limit) full.emplace(c.limit);
            EXPECT_FALSE(open_stat_table_for_type(g_typedb.loaded, 0));
        }
        std::vector<std::string> told;
        for (const auto& b : boxes.shown()) told.push_back(b.text);
        // Comparing the whole list checks both the text and that there was exactly one box, and a
        // failure prints every text shown.
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        // No partly written table may remain, or the next entry would find a damaged file.
        EXPECT_FALSE(sys::file_exists(std::string(c.folder) + "V7STAT.DBF"));
    }
}

// Two whole records after the three counted, then zeros that no writer
// leaves, on a disk too full to keep the zeros beside the table: nothing is
// cut, the box and the change log say why, and the table is not used (its
// first write would cut the records its count leaves out). With room, the
// next open mends it.
TEST_F(ResultTableOpen, ATableThatCannotBeMendedIsNeitherCutNorUsed) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "the type's own folder" : "the Results folder");
        use_own_folder(own);
        std::string table = three_units();
        const int width = dbf_record_width(table);
        const std::size_t end = table.size() - 1;
        // The end mark is dropped and the last two records are repeated, so 5 whole records stand
        // in the file while the header counts 3. The 3000 zeros behind them are the part to be
        // cut.
        table = table.substr(0, end) + table.substr(end - 2 * width, 2 * width) +
                std::string(3000, '\0');
        ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.DBF", table));
        ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
        {
            BoxScript boxes;
            // The zeros have to be saved in V7STAT.CUT before anything is cut. 3000 bytes do not
            // fit under a limit of 1500, so the mending must stop there, while the short log line
            // still can be written.
            sys::testing::FileSizeLimit full(1500);
            EXPECT_FALSE(enter_run(own));
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
            EXPECT_EQ(boxes.shown()[0].text,
                      "C:\\RES\\V7STAT.DBF could not be mended: File too large\nNothing of it was "
                      "cut; no result can be stored there until it is.");
        }
        EXPECT_EQ(file("C:\\RES\\V7STAT.DBF"), table);
        // The copy that could not be finished is not left behind.
        EXPECT_FALSE(sys::file_exists("C:\\RES\\V7STAT.CUT"));
        EXPECT_NE(change_log().find("Results table could not be mended (File too large); nothing "
                                    "of it was cut: C:\\RES\\V7STAT.DBF"),
                  std::string::npos)
            << change_log();

        BoxScript boxes;
        EXPECT_TRUE(enter_run(own));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(file("C:\\RES\\V7STAT.CUT"), std::string(3000, '\0'));
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        // The 3 counted and the 2 uncounted records are all kept, so the next one is number 6.
        EXPECT_EQ(run_state.dbf_record_number[0], 6);
        close_stat_table();
        for (const char* f : {"C:\\RES\\V7STAT.DBF", "C:\\RES\\V7STAT.CUT"})
            ASSERT_EQ(sys::remove_file(f), 0);
    }
}

TEST_F(ResultRecords, TypeFolderCheckedCompletedAndCreated) {
    std::strcpy(g_settings.global_settings[18], "AUT");
    g_typedb.loaded.setup.SAVE[0] = 4;
    // The folder does not exist and its name lacks the closing backslash. The write itself asks to
    // create it, completes the name in the setup and stores the line, with no prepare or open call
    // before it.
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\TYPE\\OWN");
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);  // "Create Path"
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    }
    EXPECT_STREQ(g_typedb.loaded.setup.STAT_PATH[0], "C:\\TYPE\\OWN\\");
    EXPECT_EQ(file("C:\\TYPE\\OWN\\V7STAT.TXT"), kChannelAOnly);

    std::strcpy(g_settings.global_settings[19], "DBF");
    // The same holds for a table: the write makes it in the type's folder, stores the record and
    // closes it again.
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    EXPECT_TRUE(sys::file_exists("C:\\TYPE\\OWN\\V7STAT.DBF"));
    EXPECT_EQ(run_state.type_stat_table, nullptr);  // open only during the write

    // This path climbs above the drive's root, so the write is refused with one box and returns
    // false.
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\..\\..\\ELSEWHERE\\");
    BoxScript boxes;
    EXPECT_FALSE(write_stat_result(g_typedb.loaded, rec, 0));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
