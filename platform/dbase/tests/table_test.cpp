/*
 * Takes tables through creation, appending, navigation, packing and reopening, and checks both
 * what the fields return and what stands on disk. A new record is built in a buffer between
 * append_start() and append(); later changes to the current record wait in that buffer until the
 * table moves, flushes or closes. The fixture's ctx hands out the tables, and once one is closed
 * its pointer is dropped and a new open() gives the next. Messages collect in reports, whose size
 * several tests count. Fields and records are numbered from 1.
 */
#include <cstring>
#include <ctime>

#include "dbase_fixture.h"

namespace dbase_test {
namespace {

// Adds nothing to DbaseTest; it gives these tests a suite name of their own.
class TableTest : public DbaseTest {};

TEST_F(TableTest, CreateWritesTheDbaseIvLayoutByteForByte) {
    dbase::Table* t =
        ctx.create("C:\\V7\\REF\\T",
                   {{"type", 'C', 12, 0}, {"POINT", 'N', 3, 0}, {"F1_FBW", 'N', 7, 2}}, type_tag());
    ASSERT_TRUE(t);
    // A path without an extension gets .DBF; one that brings its own, like SetCopy.DBS further
    // down, keeps it.
    EXPECT_EQ(t->name(), "C:\\V7\\REF\\T.DBF");
    add(t, "ABC", 5);
    ASSERT_EQ(t->field("F1_FBW")->assign_long(12), Code::ok);
    ASSERT_EQ(t->close(), Code::ok);

    std::string b = *sys::read_all("C:\\V7\\REF\\T.DBF");
    // The header takes 32 bytes, 32 for each of the three fields and one closing 0x0D: 129. The
    // record takes its deletion flag plus 12 + 3 + 7 characters: 23. The last byte is the 0x1A end
    // mark.
    ASSERT_EQ(b.size(), 129u + 23u + 1u);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(b[0], 0x03);
    // The year byte counts from 1900, as tm_year does, and is read as unsigned because values from
    // 128 up would turn negative in a signed char.
    EXPECT_EQ(static_cast<unsigned char>(b[1]), tm.tm_year);
    EXPECT_EQ(b[2], tm.tm_mon + 1);
    EXPECT_EQ(b[3], tm.tm_mday);
    // Low byte first: the count 1 in four bytes, then 0x81 = 129 and 0x17 = 23 in two bytes each.
    // The literal holds zero bytes, so its length must be given.
    EXPECT_EQ(b.substr(4, 8),
              std::string("\x01\x00\x00\x00\x81\x00\x17\x00", 8));  // count, header, record
    EXPECT_EQ(b.substr(12, 16), std::string(16, '\0'));
    EXPECT_EQ(b[28], 1);  // production index
    // A field descriptor: the name filled with zeros to 11 bytes, the type letter, four zero
    // bytes, the width 12 at offset 16, the decimals at 17, and at offset 31 a flag that is 1 here
    // because TYPE is the tagged field.
    std::string d1 =
        std::string("TYPE\0\0\0\0\0\0\0C\0\0\0\0\x0c", 17) + std::string(14, '\0') + "\x01";
    EXPECT_EQ(b.substr(32, 32), d1);
    EXPECT_EQ(b.substr(64, 12), std::string("POINT\0\0\0\0\0\0N", 12));
    EXPECT_EQ(b[64 + 16], 3);
    EXPECT_EQ(b[64 + 31], 0);
    EXPECT_EQ(b.substr(96, 12), std::string("F1_FBW\0\0\0\0\0N", 12));
    EXPECT_EQ(b[96 + 16], 7);
    EXPECT_EQ(b[96 + 17], 2);
    EXPECT_EQ(b[128], 0x0D);
    // The flag is a space for a live record. Text is padded on the right and numbers on the left,
    // and 12 gets its two decimals: "ABC" + 9 spaces, "  5", "  12.00".
    EXPECT_EQ(b.substr(129, 23), " ABC           5  12.00");
    EXPECT_EQ(b.back(), 0x1A);
}

TEST_F(TableTest, FieldNamesAreUpperCaseCutToTenDuplicatesAndDigitsAllowed) {
    dbase::Table* t = ctx.create("C:\\V7\\REF\\V7STAT", {{"TYPE", 'C', 12, 0},
                                                         {"QR_TEST", 'C', 1, 0},
                                                         {"2_lim", 'C', 1, 0},
                                                         {"OUT_LEVEL2 ", 'N', 4, 0},
                                                         {"a_very_long_name", 'N', 2, 0},
                                                         {"QR_TEST", 'C', 1, 0}});
    ASSERT_TRUE(t);
    // A leading digit is accepted. "OUT_LEVEL2 " is 11 characters long, but loses its trailing
    // blank and so fits the ten that a name may have.
    EXPECT_EQ(t->field(3)->name(), "2_LIM");
    EXPECT_EQ(t->field(4)->name(), "OUT_LEVEL2");
    EXPECT_EQ(t->field(5)->name(), "A_VERY_LON");
    EXPECT_EQ(t->field("out_level2"), t->field(4));
    // The name looked up is cut to ten characters like the stored one, so the long form still
    // finds A_VERY_LON.
    EXPECT_EQ(t->field("A_VERY_LONG_NAME"), t->field(5));
    // By name the first of two equal names answers; the second is reached by number.
    EXPECT_EQ(t->field("qr_test"), t->field(2));
    EXPECT_EQ(t->field(6)->name(), "QR_TEST");
    EXPECT_TRUE(reports.empty());

    EXPECT_EQ(t->field("MISSING"), nullptr);
    EXPECT_EQ(ctx.error_code(), Code::field_not_found);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("MISSING"), std::string::npos);
    EXPECT_NE(reports[0].find("V7STAT.DBF"), std::string::npos);
    // The setting silences only the message; the lookup still returns null.
    ctx.settings.report_field_name = false;
    EXPECT_EQ(t->field("MISSING"), nullptr);
    EXPECT_EQ(reports.size(), 1u);
    // Numbers run from 1 to the field count, here 6, so 0 and 7 both miss.
    EXPECT_EQ(t->field(0), nullptr);
    EXPECT_EQ(t->field(7), nullptr);
}

TEST_F(TableTest, NumbersStandRightAlignedAndTooWideOnesAsAsterisks) {
    // `stored` is the exact text expected in the field and `read` the number that comes back. A
    // value must fit with its sign and decimals: -10 needs three columns, and 99999 with two
    // decimals needs eight where the field has seven. Asterisks read back as 0.
    struct Case {
        int width, decimals;
        long value;
        const char* stored;
        long read;
    } cases[] = {
        {5, 0, 42, "   42", 42},     {5, 0, -7, "   -7", -7}, {3, 0, 500, "500", 500},
        {3, 0, 1000, "***", 0},      {2, 0, -10, "**", 0},    {7, 2, 12, "  12.00", 12},
        {7, 2, 99999, "*******", 0}, {1, 0, 0, "0", 0},
    };
    std::vector<FieldInfo> fields{{"TYPE", 'C', 4, 0}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        fields.push_back({"N" + std::to_string(i), 'N', cases[i].width, cases[i].decimals});
    dbase::Table* t = ctx.create("C:\\N", fields);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->append_start(), Code::ok);
    t->blank();
    ASSERT_EQ(t->append(), Code::ok);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // One is added because fields count from 1, and one more to pass over TYPE.
        dbase::Field* f = t->field(static_cast<int>(i) + 2);
        // A value that is too wide still returns ok, so callers learn of the overflow only from
        // the asterisks.
        ASSERT_EQ(f->assign_long(cases[i].value), Code::ok);
        EXPECT_EQ(f->text(), cases[i].stored) << "case " << i;
        EXPECT_EQ(f->to_long(), cases[i].read) << "case " << i;
        EXPECT_EQ(f->to_int(), cases[i].read) << "case " << i;
    }
    // Text into a number field stands right-aligned too.
    ASSERT_EQ(t->field(2)->assign(" 17 "), Code::ok);
    EXPECT_EQ(t->field(2)->text(), "   17");
    // Six digits for five columns: a number field is filled with asterisks, where a character
    // field would cut the text.
    ASSERT_EQ(t->field(2)->assign("123456"), Code::ok);
    EXPECT_EQ(t->field(2)->text(), "*****");
}

TEST_F(TableTest, ReadingNumbersFromText) {
    // Reading passes over leading blanks, takes an optional sign and then digits up to the first
    // other character, so "12ab3" gives 12 and "-3.50" gives -3 without rounding. Text with no
    // leading number gives 0.
    struct Case {
        const char* text;
        long value;
    } cases[] = {{"  -12", -12}, {"12.75", 12}, {"-3.50", -3}, {"*****", 0}, {"     ", 0},
                 {"+7   ", 7},   {"12ab3", 12}, {"7    ", 7},  {"0042 ", 42}};
    dbase::Table* t = ctx.create("C:\\R", {{"V", 'C', 5, 0}});
    ASSERT_TRUE(t);
    ASSERT_EQ(t->append_start(), Code::ok);
    ASSERT_EQ(t->append(), Code::ok);
    for (const Case& c : cases) {
        ASSERT_EQ(t->field(1)->assign(c.text), Code::ok);
        EXPECT_EQ(t->field(1)->to_long(), c.value) << c.text;
    }
}

TEST_F(TableTest, TextIsPaddedCutAndCopiedWithATerminator) {
    dbase::Table* t = ctx.create("C:\\X", {{"MEMO", 'C', 6, 0}});
    ASSERT_TRUE(t);
    add(t, "abc");
    EXPECT_EQ(t->field(1)->text(), "abc   ");
    ASSERT_EQ(t->field(1)->assign("abcdefghij"), Code::ok);
    EXPECT_EQ(t->field(1)->text(), "abcdef");

    // The size includes the terminator, so at most size - 1 characters are copied: size 4 gives
    // "abc", size 1 just the empty string. The result counts the characters without the
    // terminator.
    struct Case {
        std::size_t size;
        std::size_t copied;
        const char* text;
    } cases[] = {{100, 6, "abcdef"}, {7, 6, "abcdef"}, {4, 3, "abc"}, {1, 0, ""}};
    for (const Case& c : cases) {
        char buf[100];
        // Filling the buffer with 'x' makes a missing terminator show in the string comparison.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(t->field(1)->copy_text(buf, c.size), c.copied);
        EXPECT_STREQ(buf, c.text);
    }
    // A null buffer is accepted and counts as nothing copied, whatever the size.
    EXPECT_EQ(t->field(1)->copy_text(nullptr, 5), 0u);
}

TEST_F(TableTest, FieldToFieldCopiesConvert) {
    dbase::Table* t = ctx.create(
        "C:\\F", {{"C8", 'C', 8, 0}, {"N5", 'N', 5, 0}, {"N6D2", 'N', 6, 2}, {"C3", 'C', 3, 0}});
    ASSERT_TRUE(t);
    ASSERT_EQ(t->append_start(), Code::ok);
    t->blank();
    ASSERT_EQ(t->append(), Code::ok);
    dbase::Field* c8 = t->field("C8");
    dbase::Field* n5 = t->field("N5");
    dbase::Field* n6 = t->field("N6D2");
    dbase::Field* c3 = t->field("C3");

    ASSERT_EQ(n5->assign_long(-42), Code::ok);
    ASSERT_EQ(c8->assign_field(*n5), Code::ok);
    // The number's leading blanks are dropped on the way into a character field, which aligns to
    // the left.
    EXPECT_EQ(c8->text(), "-42     ");
    ASSERT_EQ(n6->assign_field(*n5), Code::ok);
    EXPECT_EQ(n6->text(), "-42.00");
    ASSERT_EQ(c8->assign(" 3.456 "), Code::ok);
    ASSERT_EQ(n6->assign_field(*c8), Code::ok);
    // A copy into a number field is laid out anew with the target's decimals: 3.456 is rounded to
    // 3.46, not cut to 3.45.
    EXPECT_EQ(n6->text(), "  3.46");
    ASSERT_EQ(n5->assign_field(*n6), Code::ok);
    EXPECT_EQ(n5->text(), "    3");
    ASSERT_EQ(c8->assign("ABCDEFGH"), Code::ok);
    ASSERT_EQ(c3->assign_field(*c8), Code::ok);
    EXPECT_EQ(c3->text(), "ABC");
    // This leaves 1234 in n5, so the asterisks checked below can only come from the copy. 99999
    // with two decimals does not fit six columns and fills n6 with them.
    ASSERT_EQ(n5->assign_long(123456 / 100), Code::ok);
    ASSERT_EQ(n6->assign_long(99999), Code::ok);
    // Characters that are no number stay as they are, for the copy's reader
    // to name: never 0, nor their first digits.
    ASSERT_EQ(n5->assign_field(*n6), Code::ok);
    EXPECT_EQ(n5->text(), "*****");
    ASSERT_EQ(c8->assign("5abc"), Code::ok);
    ASSERT_EQ(n5->assign_field(*c8), Code::ok);
    EXPECT_EQ(n5->text(), " 5abc");
    ASSERT_EQ(c8->assign(""), Code::ok);
    ASSERT_EQ(n5->assign_field(*c8), Code::ok);  // blank stays blank
    EXPECT_EQ(n5->text(), "     ");
}

TEST_F(TableTest, RecordsSurviveCloseAndReopenAndGoReachesEveryNumber) {
    dbase::Table* t =
        ctx.create("C:\\V7\\REF\\V7F_AVE", {{"TYPE", 'C', 12, 0}, {"TOL_1", 'N', 6, 0}});
    ASSERT_TRUE(t);
    for (int i = 1; i <= 5; ++i) add(t, "T" + std::to_string(i), i * 100);
    EXPECT_EQ(t->record_count(), 5);
    EXPECT_EQ(t->record_number(), 5);
    ASSERT_EQ(t->go(2), Code::ok);
    ASSERT_EQ(t->delete_record(), Code::ok);
    ASSERT_EQ(ctx.close_all(), Code::ok);

    t = ctx.open("c:\\v7\\ref\\v7f_ave");  // any case, extension added
    ASSERT_TRUE(t);
    EXPECT_EQ(t->record_count(), 5);
    // A freshly opened table stands on no record until the first move.
    EXPECT_EQ(t->record_number(), 0);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(t->go(i), Code::ok);
        EXPECT_EQ(t->record_number(), i);
        EXPECT_EQ(t->field("TYPE")->text(), "T" + std::to_string(i) + std::string(10, ' '));
        EXPECT_EQ(t->field("TOL_1")->to_long(), i * 100);
        EXPECT_EQ(t->deleted(), i == 2);  // a deleted record is still read by number
    }
    // The failed go() adds one message; with report_go off the same code comes back silently, and
    // the count stays at 1.
    EXPECT_EQ(t->go(6), Code::no_record);
    EXPECT_EQ(t->record_number(), 5);  // the position stays
    EXPECT_EQ(reports.size(), 1u);
    ctx.settings.report_go = false;
    EXPECT_EQ(t->go(0), Code::no_record);
    EXPECT_EQ(reports.size(), 1u);
}

// The file dialogs give native paths: a table named by one is made in its
// folder like one named the program's way.
TEST_F(TableTest, ATableNamedByANativePathIsCreatedWithItsIndex) {
    // A native folder is joined with a mixed-case name, while the checks below use the drive form
    // in upper case; both must lead to the same files.
    const std::string native = sys::to_native("C:\\V7\\REF").string() + "/SetCopy.DBS";
    dbase::Table* t = ctx.create(native, {{"TYPE", 'C', 12, 0}}, type_tag());
    ASSERT_TRUE(t) << (reports.empty() ? "" : reports.back());
    add(t, "A");
    ASSERT_EQ(ctx.close_all(), Code::ok);
    EXPECT_TRUE(sys::file_exists("C:\\V7\\REF\\SETCOPY.DBS"));
    EXPECT_TRUE(sys::file_exists("C:\\V7\\REF\\SETCOPY.MDX"));
    // No file with the extra .NEW ending may be left behind once the table is closed.
    EXPECT_FALSE(sys::file_exists("C:\\V7\\REF\\SETCOPY.DBS.NEW"));
    t = ctx.open(native);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->record_count(), 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(TableTest, ChangesAreWrittenWhenTheTableMovesFlushesOrCloses) {
    dbase::Table* t = ctx.create("C:\\W", {{"TYPE", 'C', 4, 0}});
    ASSERT_TRUE(t);
    add(t, "AAAA");
    add(t, "BBBB");
    // Reads the file itself, past the table's buffer. The header is 32 + 32 + 1 = 65 bytes and a
    // record 5, with its flag first: the text of record 2 starts at 65 + 5 + 1 = 71.
    auto on_disk = [&](int recno) {
        return sys::read_all("C:\\W.DBF")->substr(65 + 5 * (recno - 1) + 1, 4);
    };

    ASSERT_EQ(t->go(1), Code::ok);
    ASSERT_EQ(t->field(1)->assign("CCCC"), Code::ok);
    // An assignment alone changes only the buffer; the move to record 2 is what writes record 1.
    EXPECT_EQ(on_disk(1), "AAAA");
    ASSERT_EQ(t->go(2), Code::ok);
    EXPECT_EQ(on_disk(1), "CCCC");

    ASSERT_EQ(t->field(1)->assign("DDDD"), Code::ok);
    ASSERT_EQ(t->flush(), Code::ok);
    EXPECT_EQ(on_disk(2), "DDDD");

    // The results table assigns its fields after the append and leaves the
    // table open; closing writes them.
    ASSERT_EQ(t->append_start(), Code::ok);
    t->blank();
    ASSERT_EQ(t->append(), Code::ok);
    ASSERT_EQ(t->field(1)->assign("EEEE"), Code::ok);
    ASSERT_EQ(ctx.close_all(), Code::ok);
    EXPECT_EQ(on_disk(3), "EEEE");
}

TEST_F(TableTest, AppendStartKeepsTheRecordBufferUntilBlanked) {
    dbase::Table* t = ctx.create("C:\\A", {{"TYPE", 'C', 4, 0}, {"N", 'N', 3, 0}});
    ASSERT_TRUE(t);
    add(t, "SRC", 7);
    // The flag is set first to show that append_start() takes over the field contents but not the
    // deletion: the copy keeps N = 7 and is live, while record 1 stays deleted.
    ASSERT_EQ(t->delete_record(), Code::ok);
    ASSERT_EQ(t->append_start(), Code::ok);  // a copy of the current record, not deleted
    ASSERT_EQ(t->field(1)->assign("CPY"), Code::ok);
    ASSERT_EQ(t->append(), Code::ok);
    EXPECT_EQ(t->record_number(), 2);
    EXPECT_EQ(t->field(2)->to_long(), 7);
    EXPECT_FALSE(t->deleted());
    ASSERT_EQ(t->append_start(), Code::ok);
    t->blank();
    ASSERT_EQ(t->append(), Code::ok);
    EXPECT_EQ(t->field(1)->text(), "    ");
    ASSERT_EQ(t->go(1), Code::ok);
    EXPECT_TRUE(t->deleted());

    // The append above has ended the started state, so each append() needs its own append_start().
    EXPECT_EQ(t->append(), Code::not_appending);
}

TEST_F(TableTest, NothingIsAssignedOrDeletedWithoutACurrentRecord) {
    dbase::Table* t = ctx.create("C:\\E", {{"TYPE", 'C', 4, 0}});
    ASSERT_TRUE(t);
    // A new table has no record to change, and the call must say so instead of writing into an
    // empty file.
    EXPECT_EQ(t->field(1)->assign("X"), Code::no_current_record);
    EXPECT_EQ(t->delete_record(), Code::no_current_record);
    // The text has the full record width, flag plus four characters, so the refusal comes from the
    // missing record and not from the length.
    EXPECT_EQ(t->assign_record(" X   "), Code::no_current_record);
    add(t, "A");
    // Moving past the last record leaves no current one, although the table now holds a record.
    EXPECT_EQ(t->skip(1), Code::eof);
    EXPECT_EQ(t->field(1)->assign("X"), Code::no_current_record);
    ASSERT_EQ(t->close(), Code::ok);
    // One record and the end mark: the refused calls have added nothing to the file.
    EXPECT_EQ(sys::file_size("C:\\E.DBF"), 65u + 5u + 1u);
}

// A record taken whole and written back whole: its deletion flag and every
// field, the index following a changed key.
TEST_F(TableTest, AWholeRecordIsWrittenBackAsItWasTaken) {
    dbase::Table* t = two_tag_table("C:\\V7\\REF\\WHOLE");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->seek("A"), Code::found);
    const std::string alpha = t->record_bytes();
    ASSERT_EQ(alpha.size(), static_cast<std::size_t>(t->record_width()));
    // Flag, four characters of key and six of text, 11 in all.
    EXPECT_EQ(alpha, " A   alpha ");
    ASSERT_EQ(t->delete_record(), Code::ok);
    ASSERT_EQ(t->field("TYPE")->assign("Z"), Code::ok);
    ASSERT_EQ(t->flush(), Code::ok);
    // With key A gone the seek stops at the next greater key. The table is then on another record,
    // so Z must be found again before the old bytes are put back.
    EXPECT_EQ(t->seek("A"), Code::after);
    ASSERT_EQ(t->seek("Z"), Code::found);
    // Without its flag the record is one byte short; only the full width is taken.
    EXPECT_EQ(t->assign_record(alpha.substr(1)), Code::bad_argument);
    ASSERT_EQ(t->assign_record(alpha), Code::ok);
    ASSERT_EQ(t->flush(), Code::ok);
    // Z was the highest key and is gone again, so nothing at or after it remains.
    EXPECT_EQ(t->seek("Z"), Code::eof);
    ASSERT_EQ(t->seek("A"), Code::found);
    EXPECT_FALSE(t->deleted());
    EXPECT_EQ(t->record_bytes(), alpha);
    // Appended whole.
    ASSERT_EQ(t->append_start(), Code::ok);
    // The leading asterisk is the deletion flag, so the record is deleted from the start, yet
    // seek() still finds it.
    ASSERT_EQ(t->assign_record("*D   delta "), Code::ok);
    ASSERT_EQ(t->append(), Code::ok);
    ASSERT_EQ(t->seek("D"), Code::found);
    EXPECT_TRUE(t->deleted());
    EXPECT_EQ(t->record_number(), 4);
    ASSERT_EQ(t->go(4), Code::ok);
    t->close();
    t = ctx.open("C:\\V7\\REF\\WHOLE");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->go(4), Code::ok);
    EXPECT_EQ(t->record_bytes(), "*D   delta ");
}

TEST_F(TableTest, RecordOrderWalkWithItsEnds) {
    dbase::Table* t = ctx.create("C:\\O", {{"TYPE", 'C', 2, 0}});
    ASSERT_TRUE(t);
    // An empty table answers eof to both ends, not bof or an error.
    EXPECT_EQ(t->top(), Code::eof);
    EXPECT_EQ(t->bottom(), Code::eof);
    EXPECT_TRUE(t->eof());
    for (const char* k : {"C", "A", "B"}) add(t, k);
    EXPECT_EQ(walk(t), (std::vector<std::string>{"C ", "A ", "B "}));
    EXPECT_EQ(t->record_number(), 4);  // end of file
    EXPECT_EQ(t->skip(-1), Code::ok);
    EXPECT_EQ(t->record_number(), 3);
    // A step back beyond the start stops on record 1 and reports bof, so a record is still
    // current, unlike at the end of file.
    EXPECT_EQ(t->skip(-5), Code::bof);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->record_number(), 1);
    EXPECT_EQ(t->bottom(), Code::ok);
    EXPECT_EQ(t->record_number(), 3);
    EXPECT_EQ(t->skip(2), Code::eof);
}

TEST_F(TableTest, PackRemovesDeletedRecordsAndKeepsTheRest) {
    dbase::Table* t =
        ctx.create("C:\\V7\\REF\\V7S_AVE", {{"TYPE", 'C', 12, 0}, {"V", 'N', 4, 0}}, type_tag());
    ASSERT_TRUE(t);
    // Record i holds V = i - 1, and each of the ten keys occurs five times.
    for (int i = 0; i < 50; ++i) add(t, "K" + std::to_string(i % 10), i);
    // Deletes records 1, 4, ... 49, which are 17 of 50 and hold the V values divisible by 3; 33
    // remain.
    for (int i = 1; i <= 50; i += 3) {
        ASSERT_EQ(t->go(i), Code::ok);
        ASSERT_EQ(t->delete_record(), Code::ok);
    }
    ASSERT_EQ(t->pack(), Code::ok);
    EXPECT_EQ(t->record_count(), 33);
    EXPECT_EQ(t->record_number(), 0);
    std::vector<long> kept;
    for (int i = 1; i <= 33; ++i) {
        ASSERT_EQ(t->go(i), Code::ok);
        EXPECT_FALSE(t->deleted());
        kept.push_back(t->field("V")->to_long());
    }
    std::vector<long> expected;
    for (int i = 0; i < 50; ++i)
        if (i % 3 != 0) expected.push_back(i);
    EXPECT_EQ(kept, expected);
    // The index follows the new record numbers.
    ASSERT_EQ(t->seek("K4"), Code::found);
    EXPECT_EQ(t->field("V")->to_long(), 4);
    ASSERT_EQ(t->close(), Code::ok);
    // The header is 32 + 2 * 32 + 1 = 97 bytes and a record 1 + 12 + 4 = 17; the file must shrink
    // to the 33 records kept.
    EXPECT_EQ(sys::file_size("C:\\V7\\REF\\V7S_AVE.DBF"), 97u + 33u * 17u + 1u);
    EXPECT_FALSE(sys::file_exists("C:\\V7\\REF\\V7S_AVE.DBF.$$$"));
}

TEST_F(TableTest, LongSetupAndCurveRecords) {
    // 127 fields with three 254-character paths, as the setup table has.
    std::vector<FieldInfo> fields{{"TYPE", 'C', 12, 0}, {"MEMO", 'C', 27, 0}};
    // 2 + 122 + 3 makes 127 fields, whose descriptors bring the header to 32 + 127 * 32 + 1 = 4097
    // bytes.
    for (int i = 0; i < 122; ++i) fields.push_back({"F" + std::to_string(i), 'N', 5, 0});
    for (const char* p : {"HELP_FILE", "DAT_PATH", "STAT_PATH"}) fields.push_back({p, 'C', 254, 0});
    ASSERT_EQ(fields.size(), 127u);
    dbase::Table* setup = ctx.create("C:\\V7\\REF\\V7SETUP", fields, type_tag());
    ASSERT_TRUE(setup);
    add(setup, "DEMO", 1);
    // Fills the last field to its full width, so a wrong offset or a cut anywhere in the long
    // record shows after reopening.
    ASSERT_EQ(setup->field("STAT_PATH")->assign(std::string(254, 'p')), Code::ok);
    dbase::Table* curve = ctx.create("C:\\V7\\REF\\V7CURVE", curve_fields(), type_tag());
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->record_width(), 2020);
    add(curve, "uaDEMO", 1);
    ASSERT_EQ(curve->field("DATA10")->assign(std::string(200, '9')), Code::ok);
    ASSERT_EQ(ctx.close_all(), Code::ok);

    setup = ctx.open("C:\\V7\\REF\\V7SETUP");
    curve = ctx.open("C:\\V7\\REF\\V7CURVE");
    ASSERT_TRUE(setup && curve);
    EXPECT_EQ(setup->field_count(), 127);
    ASSERT_EQ(setup->go(1), Code::ok);
    EXPECT_EQ(setup->field("STAT_PATH")->text(), std::string(254, 'p'));
    ASSERT_EQ(curve->seek("uaDEMO"), Code::found);
    EXPECT_EQ(curve->field("DATA10")->text(), std::string(200, '9'));
}

TEST_F(TableTest, InvalidFieldListsAreRefused) {
    // Each list breaks one rule: no fields, blank names, widths of 0, 255 or 21, decimals that
    // leave no column for a digit before the point, a date not 8 wide, types that are not
    // supported, and 256 fields. Equal names are allowed, so the last list fails by its count
    // alone.
    std::vector<std::vector<FieldInfo>> lists{
        {},
        {{"", 'C', 5, 0}},
        {{"   ", 'C', 5, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'C', 255, 0}},
        {{"A", 'N', 21, 0}},
        {{"A", 'N', 5, 4}},
        {{"A", 'D', 6, 0}},
        {{"A", 'M', 10, 0}},
        {{"A", 'X', 5, 0}},
        std::vector<FieldInfo>(256, {"A", 'C', 1, 0}),
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(ctx.create("C:\\BAD" + std::to_string(i), lists[i]), nullptr) << i;
        EXPECT_EQ(ctx.error_code(), Code::bad_field_list) << i;
        EXPECT_FALSE(sys::file_exists("C:\\BAD" + std::to_string(i) + ".DBF"));
    }
    // One message for each refused list, and no file left behind by any of them.
    EXPECT_EQ(reports.size(), lists.size());
}

}  // namespace
}  // namespace dbase_test
