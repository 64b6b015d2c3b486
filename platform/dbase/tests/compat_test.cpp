// Other programs read our files, and we read theirs: shapelib's dbfdump and
// dbfcreate/dbfadd, and the Perl XBase modules, which also walk .MDX tags.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "dbase_fixture.h"
#include "platform/sys/testing/run_command.h"

namespace dbase_test {
namespace {

// Checks the table and index files in both directions: tables written through the library are
// closed or flushed and then read by dbfdump or Perl, and tables made by Perl, shapelib or a
// Python script are opened, checked, appended to and read back by a foreign tool. The tests drive
// the tools through shell commands and compare their text output, so expected values depend on
// exact blanks and line breaks. The foreign tools count records from 0 while the library and the
// index entries count from 1, which explains the + 1 and - 1 in scripts and expectations.
class CompatTest : public DbaseTest {
  protected:
    static std::string run(const std::string& command) {
        return sys::testing::run_command(command);
    }

    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // perl starts and reads the file. A second call in the same test overwrites script.pl. The
    // arguments go to the shell as they are, so callers quote paths themselves.
    std::string perl(const std::string& script, const std::string& args) {
        std::string path = (dir / "script.pl").string();
        std::ofstream(path) << "use strict; use XBase; use XBase::Index;\n" << script;
        return run("perl " + path + " " + args);
    }

    // Blank lines stay as empty strings, but the newline that ends the text adds no further
    // element: "a\n\n" gives "a" and "". Empty text gives an empty vector.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // Single quotes keep the shell from splitting the path or expanding anything in it. The path
    // itself must hold no single quote.
    static std::string quoted(const std::string& path) { return "'" + path + "'"; }

    // Every (record number, key) of a tag as Perl's index reader walks it.
    std::vector<std::string> perl_walk(const std::string& dbf, const std::string& mdx) {
        // The index gives record numbers from 1 and get_record takes them from 0, hence $rec - 1.
        // Perl returns field text without its trailing blanks, so the key is trimmed for the
        // comparison but printed at full width. The tag TYPE_TAG and the field TYPE are fixed
        // here, so the table must have both.
        return lines(perl(R"(
            my $t = XBase->new($ARGV[0]) or die XBase->errstr;
            my $i = XBase::Index->new($ARGV[1], dbf => $t, tag => 'TYPE_TAG') or die XBase::Index->errstr;
            $i->prepare_select;
            while (my ($key, $rec) = $i->fetch) {
                my ($del, $type) = $t->get_record($rec - 1, 'TYPE');
                (my $trimmed = $key) =~ s/ +$//;
                print "$rec|$key|", ($type eq $trimmed ? 'same' : "differs:$type"), "\n";
            }
        )",
                          quoted(native(dbf)) + " " + quoted(native(mdx))));
    }
};

TEST_F(CompatTest, DbfdumpReadsOurFieldsAndValues) {
    // The field list holds awkward cases on purpose of the checks below: a name that begins with a
    // digit, a number with decimals, and two fields that share the name QR_TEST and must both
    // survive.
    dbase::Table* t = ctx.create("C:\\V7\\REF\\V7STAT", {{"TYPE", 'C', 12, 0},
                                                         {"2_LIM", 'C', 1, 0},
                                                         {"POINT", 'N', 3, 0},
                                                         {"Q_RE", 'N', 7, 2},
                                                         {"QR_TEST", 'C', 1, 0},
                                                         {"QR_TEST", 'C', 1, 0}});
    ASSERT_TRUE(t);
    add(t, "SPEAKER 1");
    ASSERT_EQ(t->field("2_LIM")->assign("1"), Code::ok);
    ASSERT_EQ(t->field("POINT")->assign_long(500), Code::ok);
    ASSERT_EQ(t->field("Q_RE")->assign_long(-12), Code::ok);
    add(t, "TOO WIDE");
    // 1000 needs four places and POINT has three. The assignment still returns ok, and the field
    // is filled with asterisks, which the dump below shows as "***".
    ASSERT_EQ(t->field("POINT")->assign_long(1000), Code::ok);
    // Closing comes before the first dbfdump, since that process sees the file and not what this
    // one may still hold in memory.
    ASSERT_EQ(t->close(), Code::ok);

    std::string file = quoted(native("C:\\V7\\REF\\V7STAT.DBF"));
    EXPECT_EQ(lines(run("dbfdump -h " + file)).at(0),
              "Field 0: Type=C/String, Title=`TYPE', Width=12, Decimals=0");
    std::string header = run("dbfdump -h " + file);
    EXPECT_NE(header.find("Field 1: Type=C/String, Title=`2_LIM', Width=1"), std::string::npos)
        << header;
    EXPECT_NE(header.find("Field 3: Type=N/Double, Title=`Q_RE', Width=7, Decimals=2"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("Field 5: Type=C/String, Title=`QR_TEST', Width=1"), std::string::npos)
        << header;

    // dbfdump shows raw numbers left-aligned.
    std::vector<std::string> dump = lines(run("dbfdump -m -r " + file));
    // -12 is stored with the field's two decimals as -12.00, one short of the width of 7, so a
    // blank follows it in the dump. In record 1 the fields that were not assigned are blank at
    // full width: nothing carries over from the record before.
    std::vector<std::string> expected{"",
                                      "Record: 0",
                                      "TYPE: SPEAKER 1   ",
                                      "2_LIM: 1",
                                      "POINT: 500",
                                      "Q_RE: -12.00 ",
                                      "QR_TEST:  ",
                                      "QR_TEST:  ",
                                      "",
                                      "Record: 1",
                                      "TYPE: TOO WIDE    ",
                                      "2_LIM:  ",
                                      "POINT: ***",
                                      "Q_RE:        ",
                                      "QR_TEST:  ",
                                      "QR_TEST:  ",
                                      ""};
    EXPECT_EQ(dump, expected);
}

TEST_F(CompatTest, PerlReadsOurLongRecords) {
    dbase::Table* t = ctx.create("C:\\V7\\REF\\V7CURVE", curve_fields(), type_tag());
    ASSERT_TRUE(t);
    for (int i = 0; i < 3; ++i) {
        add(t, "ua" + std::to_string(i), i);
        // A different letter for each record, at a length of 200, shows a record read from a wrong
        // offset: the script prints the first three characters and the length, such as "aaa200"
        // for the first.
        ASSERT_EQ(t->field("DATA10")->assign(std::string(200, static_cast<char>('a' + i))),
                  Code::ok);
    }
    ASSERT_EQ(t->close(), Code::ok);
    std::string out = perl(R"(
        my $t = XBase->new($ARGV[0]) or die XBase->errstr;
        print $t->last_record + 1, " ", scalar($t->field_names), "\n";
        for my $r (0 .. $t->last_record) {
            my ($del, $type, $lin, $max, $d10) = $t->get_record($r, 'TYPE', 'LIN_LOG', 'MAX', 'DATA10');
            print "$type|$lin|", (defined $max ? $max : 'undef'), "|", substr($d10, 0, 3), length($d10), "\n";
        }
    )",
                           quoted(native("C:\\V7\\REF\\V7CURVE.DBF")));
    // Perl drops the trailing blanks of text; an empty number is undefined.
    EXPECT_EQ(lines(out), (std::vector<std::string>{"3 13", "ua0|0|undef|aaa200",
                                                    "ua1|1|undef|bbb200", "ua2|2|undef|ccc200"}))
        << out;
}

// Splits, key changes and a pack, then Perl walks the tag: every record in
// key order (equal keys by record number), each key as stored in its record.
TEST_F(CompatTest, PerlWalksOurIndexInKeyOrder) {
    dbase::Table* t = ctx.create("C:\\V7\\REF\\PH_CURVE", curve_fields(), type_tag());
    ASSERT_TRUE(t);
    const char* codes[] = {"pu", "pl", "tu", "tl", "nu", "bu", "bl", "ru", "rl"};
    // The prefix repeats after 9 records and the number after 230, so a pair would return only
    // after 2070: all 1500 keys start out different. The first record gets "puTYPE0", the second
    // "plTYPE7".
    for (int i = 0; i < 1500; ++i)
        add(t, std::string(codes[i % 9]) + "TYPE" + std::to_string(i * 7 % 230));
    // This makes the equal keys: 137 records share the 13 values xx0 to xx12. Record 3 gets "xx3",
    // record 14 "xx1", and record 146 "xx3" again, which must then follow record 3 in the walk.
    for (int rec = 3; rec <= 1500; rec += 11) {
        ASSERT_EQ(t->go(rec), Code::ok);
        ASSERT_EQ(t->field(1)->assign("xx" + std::to_string(rec % 13)), Code::ok);
    }
    // The "bl" keys sort first: moving them all to the end empties pages.
    for (int rec = 7; rec <= 1500; rec += 9) {
        // Records 7, 16, 25 and so on were added with i % 9 equal to 6, the place of "bl" in
        // codes, so the step of 9 hits exactly that prefix. The record number in the new key keeps
        // these keys distinct.
        ASSERT_EQ(t->go(rec), Code::ok);
        ASSERT_EQ(t->field(1)->assign("zz" + std::to_string(rec)), Code::ok);
    }
    // Records 5, 22 and so on up to 1484 are marked, 88 in all. They keep their place in the table
    // and in the index until the pack.
    for (int rec = 5; rec <= 1500; rec += 17) {
        ASSERT_EQ(t->go(rec), Code::ok);
        ASSERT_EQ(t->delete_record(), Code::ok);
    }
    // The table stays open during the first Perl walk, so the changes have to reach the files
    // here.
    ASSERT_EQ(t->flush(), Code::ok);

    // Works out the walk from the records alone, without the index. The set orders by key text and
    // then by record number, the order the tag must give. Deleted records are included, as go
    // reaches them too. It moves the current record and needs the table open. EXPECT_EQ is used
    // because gtest's ASSERT macros cannot stand in a function that returns a value.
    auto expected_walk = [&] {
        std::set<std::pair<std::string, long>> keys;
        for (long rec = 1; rec <= t->record_count(); ++rec) {
            EXPECT_EQ(t->go(rec), Code::ok);
            keys.insert({t->field(1)->text(), rec});
        }
        std::vector<std::string> out;
        for (auto& [key, rec] : keys) out.push_back(std::to_string(rec) + "|" + key + "|same");
        return out;
    };
    std::vector<std::string> before_pack = expected_walk();
    EXPECT_EQ(perl_walk("C:\\V7\\REF\\PH_CURVE.DBF", "C:\\V7\\REF\\PH_CURVE.MDX"), before_pack);

    ASSERT_EQ(t->pack(), Code::ok);
    // Taken again because the pack removes records and renumbers those behind them, and taken
    // before close because the lambda reads through t.
    std::vector<std::string> after_pack = expected_walk();
    ASSERT_EQ(t->close(), Code::ok);
    EXPECT_EQ(after_pack.size(), 1500u - 88u);
    EXPECT_EQ(perl_walk("C:\\V7\\REF\\PH_CURVE.DBF", "C:\\V7\\REF\\PH_CURVE.MDX"), after_pack);

    // Perl's own seek lands on the first of the equal keys.
    std::string first = perl(R"(
        my $t = XBase->new($ARGV[0]) or die XBase->errstr;
        my $c = $t->prepare_select_with_index([$ARGV[1], 'TYPE_TAG'], 'TYPE') or die $t->errstr;
        $c->find_eq('puTYPE0       ');
        my @r = $c->fetch; print "$r[0]|", $c->last_fetched + 1, "\n";
    )",
                             quoted(native("C:\\V7\\REF\\PH_CURVE.DBF")) + " " +
                                 quoted(native("C:\\V7\\REF\\PH_CURVE.MDX")));
    // The key "puTYPE0" belongs to the first record, which none of the loops above touches, as
    // they start at 3, 7 and 5. Perl's last_fetched counts from 0, so the script adds 1 to match
    // record_number.
    t = ctx.open("C:\\V7\\REF\\PH_CURVE");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->seek("puTYPE0 "), Code::found);
    EXPECT_EQ(first, "puTYPE0|" + std::to_string(t->record_number()) + "\n");
}

TEST_F(CompatTest, PerlFindsEveryTagOfAnIndex) {
    dbase::Table* t = two_tag_table("C:\\TAGS");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->close(), Code::ok);
    std::string out = perl(R"(
        my $t = XBase->new($ARGV[0]) or die XBase->errstr;
        for my $tag ('BY_NAME', 'AGAIN') {
            my $i = XBase::Index->new($ARGV[1], dbf => $t, tag => $tag) or die XBase::Index->errstr;
            $i->prepare_select;
            while (my ($key, $rec) = $i->fetch) { print "$rec"; }
            print "\n";
        }
    )",
                           quoted(native("C:\\TAGS.DBF")) + " " + quoted(native("C:\\TAGS.MDX")));
    // The record numbers are printed without separators: "231" means records 2, 3, 1. The two tags
    // give different orders, so reading the same tag twice would fail here.
    EXPECT_EQ(out, "231\n213\n");
}

TEST_F(CompatTest, TablesWrittenByPerlXBase) {
    std::string out = perl(R"(
        my $t = XBase->create(name => $ARGV[0], field_names => ['TYPE', 'POINT', 'Q_RE', 'DAY', 'OK'],
            field_types => ['C', 'N', 'N', 'D', 'L'], field_lengths => [12, 3, 7, 8, 1],
            field_decimals => [0, 0, 2, 0, 0]) or die XBase->errstr;
        $t->set_record(0, 'BETA', 250, 1.5, '20240229', 1);
        $t->set_record(1, 'ALPHA', -7, -0.25, '19991231', 0);
        $t->delete_record(1);
        $t->set_record(2, 'GAMMA', 999, 12345.67, '', 1);
        $t->close; print "ok\n";
    )",
                           quoted(native("C:\\PERL")));  // Perl adds ".dbf"
    ASSERT_EQ(out, "ok\n");

    dbase::Table* t = ctx.open("C:\\PERL");
    ASSERT_TRUE(t) << reports.at(0);
    ASSERT_EQ(t->record_count(), 3);
    EXPECT_EQ(t->field("DAY")->type(), 'D');
    EXPECT_EQ(t->field("Q_RE")->decimals(), 2);
    // Text is compared at full field width, blanks included. 12345.67 takes eight characters and
    // Q_RE has seven, so its first digit is lost and "2345.67" is in the file. The empty date
    // comes back as a 0 at the right of its eight places.
    struct Row {
        const char* type;
        long point;
        const char* q_re;
        const char* day;
        const char* ok;
        bool deleted;
    } rows[] = {{"BETA        ", 250, "   1.50", "20240229", "T", false},
                {"ALPHA       ", -7, "  -0.25", "19991231", "F", true},
                {"GAMMA       ", 999, "2345.67", "       0", "T", false}};  // as Perl writes them
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(t->go(i + 1), Code::ok);
        EXPECT_EQ(t->field("TYPE")->text(), rows[i].type);
        EXPECT_EQ(t->field("POINT")->to_long(), rows[i].point);
        EXPECT_EQ(t->deleted(), rows[i].deleted);
        EXPECT_EQ(t->field("DAY")->text(), rows[i].day);
        EXPECT_EQ(t->field("OK")->text(), rows[i].ok);
        EXPECT_EQ(t->field("Q_RE")->text(), rows[i].q_re);
    }

    // Our index on their table, and our record, for them to read back.
    ASSERT_TRUE(t->create_index("C:\\PERL.MDX", type_tag()));
    // Added after the index was built, so the walk below also proves that an append enters its
    // key: DELTA, record 4, must come between BETA and GAMMA.
    add(t, "DELTA", 12);
    ASSERT_EQ(t->seek("BETA"), Code::found);
    EXPECT_EQ(t->record_number(), 1);
    ASSERT_EQ(t->close(), Code::ok);
    // ALPHA is marked deleted and yet stands first: a new index takes in deleted records as well.
    EXPECT_EQ(perl_walk("C:\\PERL.DBF", "C:\\PERL.MDX"),
              (std::vector<std::string>{"2|ALPHA       |same", "1|BETA        |same",
                                        "4|DELTA       |same", "3|GAMMA       |same"}));
    out = perl(R"(
        my $t = XBase->new($ARGV[0]) or die XBase->errstr;
        my ($del, $type, $point) = $t->get_record(3, 'TYPE', 'POINT'); print "$type|$point\n";
    )",
               quoted(native("C:\\PERL.DBF")));
    EXPECT_EQ(out, "DELTA|12\n");
}

TEST_F(CompatTest, TablesWrittenByShapelib) {
    std::string file = quoted(native("C:\\SHAPE.DBF"));
    // These tools print nothing when they succeed, so any output is a failure, and the assertion
    // shows it.
    ASSERT_EQ(run("dbfcreate " + file + " -s NAME 10 -n VAL 5 0 -n AMOUNT 8 2"), "");
    ASSERT_EQ(run("dbfadd " + file + " 'Ab c' 42 3.25"), "");
    ASSERT_EQ(run("dbfadd " + file + " xyz -7 -100.5"), "");

    // The file was created as SHAPE.DBF; opening it in lower case and with its extension must find
    // the same table.
    dbase::Table* t = ctx.open("C:\\shape.dbf");
    ASSERT_TRUE(t) << reports.at(0);
    ASSERT_EQ(t->record_count(), 2);
    ASSERT_EQ(t->go(1), Code::ok);
    EXPECT_EQ(t->field("NAME")->text(), "Ab c      ");
    EXPECT_EQ(t->field("VAL")->to_long(), 42);
    EXPECT_EQ(t->field("AMOUNT")->text(), "    3.25");
    ASSERT_EQ(t->go(2), Code::ok);
    EXPECT_EQ(t->field("VAL")->to_long(), -7);
    add(t, "ours", 5);
    ASSERT_EQ(t->field("AMOUNT")->assign_long(-3), Code::ok);
    ASSERT_EQ(t->close(), Code::ok);

    std::vector<std::string> dump = lines(run("dbfdump -m -r " + file));
    // One blank line, then five lines for each of three records: its number, three fields and a
    // blank. That makes 16, and the third record starts at 1 + 2 * 5 = 11, the offset used below.
    ASSERT_EQ(dump.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(dump.begin() + 11, dump.end()),
              (std::vector<std::string>{"Record: 2", "NAME: ours      ", "VAL: 5    ",
                                        "AMOUNT: -3.00   ", ""}));
}

// A table as dBase III and other writers leave it, by hand in Python: bytes
// after the header's terminator that its length counts, and then the
// records. argv: path, padding bytes, the header length's error (0: the
// length the padding gives), records (NAME, VAL), count in the header (-1:
// as many), an end byte (1 or 0).
constexpr char kPaddedTableWriter[] = R"(
import struct, sys
path, pad, shift, rows, count, eof = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), \
    int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
fields = [(b"NAME", b"C", 10), (b"VAL", b"N", 5)]
length = 1 + sum(w for _, _, w in fields)
header = 32 + 32 * len(fields) + 1 + pad
records = b"".join(b" " + (b"ROW-%d" % i).ljust(10) + (b"%d" % (i * 7)).rjust(5) for i in range(rows))
out = struct.pack("<B3BIHH20x", 3, 124, 2, 29, rows if count < 0 else count, header + shift, length)
for name, kind, width in fields:
    out += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
out += b"\r" + b"\0" * pad + records + (b"\x1a" if eof else b"")
open(path, "wb").write(out)
)";

// Bytes after the terminator are read past where the file holds the
// records the header counts; where the file says the header length is
// wrong the table is refused, and nothing in it changes.
TEST_F(CompatTest, TablesWithBytesAfterTheirHeaderFromOtherWriters) {
    std::ofstream((dir / "padded.py").string()) << kPaddedTableWriter;
    // A record takes 1 + 10 + 5 = 16 bytes and the header 97 plus the padding. In the case with a
    // shift, the file has 97 + 48 + 1 = 146 bytes, and the wrong header length of 98 plus 48 is
    // 146 too, so the size alone does not give the error away. With two rows of three counted, the
    // file has 131 bytes where 146 are needed.
    struct Case {
        const char* what;
        int pad, shift, rows, count, eof;
        Code open;
    } cases[] = {
        {"one 0x00 after the terminator", 1, 0, 3, -1, 1, Code::ok},
        {"no end byte", 1, 0, 3, -1, 0, Code::ok},
        {"a long run of padding", 263, 0, 2, -1, 1, Code::ok},
        {"no records", 1, 0, 0, -1, 1, Code::ok},
        {"an unfinished append after the records", 1, 0, 3, 2, 1, Code::ok},
        {"a length one past where the records begin", 0, 1, 3, -1, 1, Code::bad_header},
        {"fewer records than counted", 1, 0, 2, 3, 1, Code::bad_header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = native("C:\\PADDED.DBF");
        ASSERT_EQ(run("python3 " + quoted((dir / "padded.py").string()) + " " + quoted(path) + " " +
                      std::to_string(c.pad) + " " + std::to_string(c.shift) + " " +
                      std::to_string(c.rows) + " " + std::to_string(c.count) + " " +
                      std::to_string(c.eof)),
                  "");
        const std::string before = *sys::read_all("C:\\PADDED.DBF");
        // Each case starts with no reports, so the message shown when an open fails belongs to
        // this case.
        reports.clear();
        dbase::Table* t = ctx.open("C:\\PADDED");
        if (c.open != Code::ok) {
            EXPECT_FALSE(t);
            EXPECT_EQ(ctx.error_code(), c.open);
            EXPECT_EQ(*sys::read_all("C:\\PADDED.DBF"), before);
            continue;
        }
        ASSERT_TRUE(t) << reports.at(0);
        // With three rows and a count of 2 the header decides: two records are visible, and the
        // third row is treated as leftover.
        const long counted = c.count < 0 ? c.rows : c.count;
        ASSERT_EQ(t->record_count(), counted);
        for (long r = 1; r <= counted; ++r) {
            ASSERT_EQ(t->go(r), Code::ok);
            EXPECT_EQ(t->field("NAME")->text(), "ROW-" + std::to_string(r - 1) + "     ");
            EXPECT_EQ(t->field("VAL")->to_long(), (r - 1) * 7);
        }
        // The new record takes the place right after the counted ones. In the unfinished append
        // case that is where the leftover row stood.
        add(t, "OURS", 12);
        ASSERT_EQ(t->close(), Code::ok);
        // The header stays as its writer made it, padding and all, and the
        // other readers find our record where they look for it.
        const std::string after = *sys::read_all("C:\\PADDED.DBF");
        // 32 bytes of fixed header, two field descriptors of 32, the terminator and the padding.
        // The comparison skips the first 8 bytes, which hold the version, the date and the record
        // count, as an append changes the count; the header length comes right after them and is
        // compared.
        const std::size_t header = 32 + 64 + 1 + static_cast<std::size_t>(c.pad);
        EXPECT_EQ(after.substr(8, header - 8), before.substr(8, header - 8));
        std::vector<std::string> dump = lines(run("dbfdump -m " + quoted(path)));
        // Guards the iterator arithmetic below, which needs at least four lines. The last four are
        // the new record, whose number counted from 0 equals the old record count.
        ASSERT_GE(dump.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(dump.end() - 4, dump.end()),
                  (std::vector<std::string>{"Record: " + std::to_string(counted),
                                            "NAME: OURS      ", "VAL:    12", ""}));
    }
}

}  // namespace
}  // namespace dbase_test
