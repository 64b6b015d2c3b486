// Damaged files, existing files, a second writer, and the error reports.

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dbase_fixture.h"
#include "platform/dbase/calls.h"
#include "platform/dbase/leftovers.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/sys/testing/file_size_limit.h"

namespace dbase_test {
namespace {

using sys::testing::FileSizeLimit;

class SafetyTest : public DbaseTest {
  protected:
    // One way a file is damaged, and the code that opening it gives.
    struct Damage {
        const char* what;
        std::function<void(std::string&)> damage;
        Code code;
    };

    static void put16(std::string& b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    }
    static void put32(std::string& b, std::size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    }
    static unsigned get32(const std::string& b, std::size_t at) {
        unsigned v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    }

    // A table of 200 records with its index, written by us and closed.
    void make_types(int records = 200) {
        dbase::Table* t = ctx.create("C:\\V7\\REF\\V7SETUP",
                                     {{"TYPE", 'C', 12, 0}, {"POINT", 'N', 3, 0}}, type_tag());
        ASSERT_TRUE(t);
        for (int i = 0; i < records; ++i) add(t, "TYPE" + std::to_string(1000 + i), i % 500);
        ASSERT_EQ(t->reindex(),
                  Code::ok);  // a known layout: leaves of 63 keys at most under a root
        ASSERT_EQ(t->close(), Code::ok);
        dbf = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
        mdx = *sys::read_all("C:\\V7\\REF\\V7SETUP.MDX");
    }

    // A table with a 4-character TYPE tag and one record for each key.
    dbase::Table* types_table(const std::string& name, const std::vector<std::string>& keys) {
        dbase::Table* t = ctx.create(name, {{"TYPE", 'C', 4, 0}}, type_tag());
        for (const std::string& k : keys)
            if (t) add(t, k);
        return t;
    }

    // Writes the index with one damage and opens the table (the index not yet).
    dbase::Table* open_with_damaged_index(const std::function<void(std::string&)>& damage,
                                          std::string& bytes) {
        bytes = mdx;
        damage(bytes);
        EXPECT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", bytes));
        ctx.settings.auto_open = false;
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        reports.clear();
        return t;
    }

    std::string dbf, mdx;
};

TEST_F(SafetyTest, DamagedTablesAreRefusedWithTheirCode) {
    make_types();
    Damage cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, Code::empty_file},
        {"shorter than a header", [](std::string& b) { b.resize(10); }, Code::bad_header},
        {"another format", [](std::string& b) { b[0] = 0x30; }, Code::bad_header},
        {"header longer than the file",
         [](std::string& b) {
             put16(b, 8, 0xFFFF);
             b.resize(1000);
         },
         Code::bad_header},
        {"header too short", [](std::string& b) { put16(b, 8, 40); }, Code::bad_header},
        {"header longer than its fields",
         [](std::string& b) { b[8] = static_cast<char>(b[8] + 15); }, Code::bad_header},
        {"record length off", [](std::string& b) { put16(b, 10, 17); }, Code::bad_header},
        {"field of width 0", [](std::string& b) { b[32 + 16] = 0; }, Code::bad_header},
        {"field without a name", [](std::string& b) { std::memset(&b[64], 0, 11); },
         Code::bad_header},
        {"one record too many", [](std::string& b) { put32(b, 4, 201); }, Code::length_mismatch},
        {"huge count", [](std::string& b) { put32(b, 4, 0xFFFFFFFFu); }, Code::length_mismatch},
        {"cut in a record", [](std::string& b) { b.resize(b.size() - 10); }, Code::length_mismatch},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = dbf;
        c.damage(bytes);
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", bytes));
        reports.clear();
        ctx.settings.report_open = true;
        EXPECT_EQ(ctx.open("C:\\V7\\REF\\V7SETUP"), nullptr);
        EXPECT_EQ(ctx.error_code(), c.code);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("C:\\V7\\REF\\V7SETUP.DBF"), std::string::npos) << reports[0];
        ctx.settings.report_open = false;
        EXPECT_EQ(ctx.open("C:\\V7\\REF\\V7SETUP"), nullptr);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), bytes);  // left as it was
    }
    // Without its end-of-file byte the table is whole.
    ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", dbf.substr(0, dbf.size() - 1)));
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    add(t, "LAST");
    ASSERT_EQ(t->close(), Code::ok);
    EXPECT_EQ(sys::file_size("C:\\V7\\REF\\V7SETUP.DBF"), dbf.size() + 16u);
}

// Bytes past the counted records are an append that never returned: the
// table opens with its count, and the next write cuts them.
TEST_F(SafetyTest, ATableLongerThanItsCountOpensAndLosesTheTail) {
    make_types();
    const std::string records = dbf.substr(0, dbf.size() - 1);  // without the end-of-file byte
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one whole record more", records + dbf.substr(dbf.size() - 17, 16) + "\x1a"},
        {"part of a record", records + " TYPE77"},
        {"a record without its end byte", records + dbf.substr(dbf.size() - 17, 16)},
        {"two end bytes", dbf + "\x1a"},
        {"other bytes after the end", dbf + "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        put32(bytes, 4, 199);  // the last record too belongs to the tail here
        bytes[14] = 0;
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", bytes));
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", mdx));
        reports.clear();
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->record_count(), 199);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), bytes);  // reading writes nothing
        ASSERT_EQ(t->reindex(), Code::ok);                             // the index had 200
        add(t, "NEW");
        EXPECT_EQ(t->record_number(), 200);
        ASSERT_EQ(t->close(), Code::ok);
        EXPECT_TRUE(reports.empty());
        std::string after = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
        ASSERT_EQ(after.size(), dbf.size());
        EXPECT_EQ(after.substr(after.size() - 17), " NEW" + std::string(12, ' ') + "\x1a");

        // Cut without a write, as the start-up does: once.
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", bytes));
        t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        bool cut = false;
        EXPECT_EQ(t->cut_unfinished_append(&cut), Code::ok);
        EXPECT_TRUE(cut);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"),
                  bytes.substr(0, dbf.size() - 17) + "\x1a");
        EXPECT_EQ(t->cut_unfinished_append(&cut), Code::ok);
        EXPECT_FALSE(cut);
        ASSERT_EQ(t->close(), Code::ok);
    }
    // A whole table has nothing to cut.
    ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", dbf));
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    bool cut = true;
    EXPECT_EQ(t->cut_unfinished_append(&cut), Code::ok);
    EXPECT_FALSE(cut);
    ASSERT_EQ(t->close(), Code::ok);
    EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), dbf);
}

// The count is brought to the whole records the file holds. One larger than
// the file holds is storage damage, not a stop: the table is cut back to its
// whole records. One smaller counts the whole records appended after it, up
// to the first that no writer leaves. Every record kept stays byte for byte,
// with the end byte after the last and its count; what is cut that could be
// a record is kept beside the table; the indexes are rebuilt at the next
// open. A whole table, or one whose header does not hold together, stays as
// it was.
TEST_F(SafetyTest, TheRecordCountIsBroughtToTheWholeRecordsTheFileHolds) {
    make_types();
    const std::size_t header = dbf.size() - 1 - 200 * 16;
    const std::string kept_in = "C:\\V7\\REF\\V7SETUP.CUT";
    std::vector<std::string> logged;
    ctx.set_log_hook([&](const std::string& line) { logged.push_back(line); });
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        Code code;
        std::uint32_t counted, kept;
        std::uint64_t cut;
        bool kept_beside;
    } cases[] = {
        {"cut inside the last record", [](std::string& b) { b.resize(b.size() - 10); }, Code::ok,
         200, 199, 7, false},
        {"cut after a record, without the end byte",
         [](std::string& b) { b.resize(b.size() - 17); }, Code::ok, 200, 199, 0, false},
        {"cut far inside the records", [&](std::string& b) { b.resize(header + 120 * 16 + 3); },
         Code::ok, 200, 120, 3, false},
        {"one record counted too many", [](std::string& b) { put32(b, 4, 201); }, Code::ok, 201,
         200, 0, false},
        {"huge count", [](std::string& b) { put32(b, 4, 0xFFFFFFFFu); }, Code::ok, 0xFFFFFFFFu, 200,
         0, false},
        {"count 0 before 200 whole records", [](std::string& b) { put32(b, 4, 0); }, Code::ok, 0,
         200, 0, false},
        {"count 150, then a record torn after the last",
         [](std::string& b) {
             put32(b, 4, 150);
             b.insert(b.size() - 1, " TYPE9");
         },
         Code::ok, 150, 200, 7, false},
        {"count 150, record 180 flagged with no flag",
         [&](std::string& b) {
             put32(b, 4, 150);
             b[header + 179 * 16] = '\0';
         },
         Code::ok, 150, 179, 21 * 16 + 1, true},
        {"count 150, letters in the number of record 190",
         [&](std::string& b) {
             put32(b, 4, 150);
             b[header + 189 * 16 + 14] = 'x';
         },
         Code::ok, 150, 189, 11 * 16 + 1, true},
        {"bytes after the end byte", [](std::string& b) { b += "xyz"; }, Code::ok, 200, 200, 4,
         false},
        {"whole", [](std::string&) {}, Code::ok, 200, 200, 0, false},
        {"record length off",
         [](std::string& b) {
             put16(b, 10, 17);
             b.resize(b.size() - 10);
         },
         Code::bad_header, 0, 0, 0, false},
        // Every record would lie 15 bytes off where it is.
        {"header length off", [&](std::string& b) { put16(b, 8, header + 15); }, Code::bad_header,
         0, 0, 0, false},
        {"empty", [](std::string& b) { b.clear(); }, Code::empty_file, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = dbf;
        c.damage(bytes);
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", bytes));
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", mdx));
        sys::remove_file(kept_in);
        reports.clear();
        logged.clear();
        dbase::RecordCount found, told;
        bool untouched_when_told = false;
        EXPECT_EQ(dbase::mend_record_count(
                      "C:\\V7\\REF\\V7SETUP", &found,
                      [&](const dbase::RecordCount& f) {
                          told = f;
                          untouched_when_told = sys::read_all("C:\\V7\\REF\\V7SETUP.DBF") == bytes;
                      }),
                  c.code);
        const std::string after = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
        const bool changes = c.counted != c.kept || c.cut > 0;
        if (dbase::failed(c.code) || !changes) {
            EXPECT_EQ(after, bytes);      // left as it was
            EXPECT_EQ(told.counted, 0u);  // nothing was told
            if (dbase::failed(c.code)) continue;
        } else {
            EXPECT_TRUE(untouched_when_told);  // told before the first change
            EXPECT_EQ(told.kept, c.kept);
        }
        EXPECT_EQ(found.counted, c.counted);
        EXPECT_EQ(found.kept, c.kept);
        EXPECT_EQ(found.cut, c.cut);
        const std::size_t end = header + c.kept * 16;
        EXPECT_EQ(found.kept_in, c.kept_beside ? kept_in : "");
        EXPECT_EQ(sys::read_all(kept_in),
                  c.kept_beside ? std::optional(bytes.substr(end)) : std::nullopt);
        ASSERT_EQ(after.size(), end + 1);
        EXPECT_EQ(get32(after, 4), c.kept);
        EXPECT_EQ(after.substr(32, end - 32), dbf.substr(32, end - 32));
        EXPECT_EQ(after.back(), '\x1a');

        // Every record kept is found through the index, none cut away is.
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->record_count(), static_cast<long>(c.kept));
        EXPECT_EQ(logged.empty(), c.counted == c.kept);
        EXPECT_EQ(t->seek("TYPE" + std::to_string(1000 + c.kept - 1)), Code::found);
        EXPECT_EQ(t->seek("TYPE" + std::to_string(1000 + c.kept)), Code::eof);
        add(t, "NEW");
        EXPECT_EQ(t->record_number(), static_cast<long>(c.kept) + 1);
        ASSERT_EQ(t->seek("NEW"), Code::found);
        ASSERT_EQ(t->close(), Code::ok);
        EXPECT_TRUE(reports.empty());
    }
}

// Bytes after the counted records that are more than an unfinished append
// leaves go aside whole before they are cut, by the start's mend and by the
// first change of the table alike; where they cannot be kept (a full disk)
// nothing is cut and nothing changes.
TEST_F(SafetyTest, BytesPastTheCountAreCutOnlyOnceKept) {
    make_types();
    const std::size_t header = dbf.size() - 1 - 200 * 16;
    const std::string kept_in = "C:\\V7\\REF\\V7SETUP.CUT";
    // Count 150, 50 whole records after it, then zeros no writer leaves.
    std::string bytes = dbf.substr(0, dbf.size() - 1) + std::string(40, '\0');
    put32(bytes, 4, 150);
    std::vector<std::string> logged;
    ctx.set_log_hook([&](const std::string& line) { logged.push_back(line); });
    for (bool room : {false, true}) {
        SCOPED_TRACE(room ? "room" : "full disk");
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", bytes));
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", mdx));
        dbase::RecordCount found;
        {
            FileSizeLimit full(room ? bytes.size() * 2 : 10);
            EXPECT_EQ(dbase::mend_record_count("C:\\V7\\REF\\V7SETUP", &found),
                      room ? Code::ok : Code::write_failed);
        }
        if (room) {
            EXPECT_EQ(found.kept, 200u);
            EXPECT_EQ(sys::read_all(kept_in), std::string(40, '\0'));
            continue;
        }
        EXPECT_EQ(found.error, EFBIG);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), bytes);
        EXPECT_FALSE(sys::file_exists(kept_in));

        // Not mended, the table is opened and changed: its first change
        // would cut the 50 records its count leaves out.
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        ASSERT_EQ(t->reindex(), Code::ok);
        reports.clear();
        ASSERT_EQ(t->append_start(), Code::ok);
        ASSERT_EQ(t->field("TYPE")->assign("NEW"), Code::ok);
        {
            FileSizeLimit full(10);
            EXPECT_EQ(t->append(), Code::write_failed);
        }
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(sys::read_all("C:\\V7\\REF\\V7SETUP.DBF").value_or("").substr(16),
                  bytes.substr(16));
        EXPECT_FALSE(sys::file_exists(kept_in));
        EXPECT_TRUE(logged.empty());
        ASSERT_EQ(t->append(), Code::ok);
        EXPECT_EQ(t->record_number(), 151);
        ASSERT_EQ(t->close(), Code::ok);
        EXPECT_EQ(sys::read_all(kept_in), bytes.substr(header + 150 * 16));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], "C:\\V7\\REF\\V7SETUP.DBF: " + std::to_string(50 * 16 + 40) +
                                 " bytes after its counted records were cut off and kept in " +
                                 kept_in);
        sys::remove_file(kept_in);
    }
}

// A create stopped before its index came leaves a table without records,
// which is made anew. A table whose count 0 comes before records appended
// after it is no such leftover and stays.
TEST_F(SafetyTest, OnlyATableWithoutRecordsIsTakenForAnInterruptedCreate) {
    make_types();
    const std::size_t header = dbf.size() - 1 - 200 * 16;
    std::string counted_0 = dbf;
    put32(counted_0, 4, 0);
    struct Case {
        const char* what;
        std::string bytes;
        bool leftover;
    } cases[] = {
        {"empty", "", true},
        {"its header and end byte", counted_0.substr(0, header) + "\x1a", true},
        {"count 0 before 200 records", counted_0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", c.bytes));
        sys::remove_file("C:\\V7\\REF\\V7SETUP.MDX");
        EXPECT_EQ(dbase::left_by_interrupted_create("C:\\V7\\REF\\V7SETUP"), c.leftover);
        EXPECT_EQ(dbase::remove_interrupted_create("C:\\V7\\REF\\V7SETUP"), c.leftover);
        EXPECT_EQ(sys::file_exists("C:\\V7\\REF\\V7SETUP.DBF"), !c.leftover);
    }
}

TEST_F(SafetyTest, DamagedIndexFilesAreRefusedWithTheirCode) {
    make_types();
    const std::size_t th = 4 * 512;
    Damage cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, Code::empty_file},
        {"shorter than a header", [](std::string& b) { b.resize(1000); }, Code::bad_index},
        {"no tags", [](std::string& b) { put16(b, 28, 0); }, Code::bad_index},
        {"too many tags", [](std::string& b) { put16(b, 28, 60); }, Code::bad_index},
        {"no block size", [](std::string& b) { put16(b, 20, 0); }, Code::bad_index},
        {"more pages than the file", [](std::string& b) { put32(b, 32, 1000); }, Code::bad_index},
        {"cut short", [](std::string& b) { b.resize(b.size() - 512); }, Code::bad_index},
        {"tag header outside", [](std::string& b) { put32(b, 544, 900); }, Code::bad_index},
        {"root outside", [&](std::string& b) { put32(b, th, 900); }, Code::bad_index},
        {"key length 0", [&](std::string& b) { put16(b, th + 12, 0); }, Code::bad_index},
        {"item shorter than key", [&](std::string& b) { put16(b, th + 18, 8); }, Code::bad_index},
        {"descending keys", [&](std::string& b) { b[th + 8] = 0x18; }, Code::unsupported_index},
        {"number keys", [&](std::string& b) { b[th + 9] = 'N'; }, Code::unsupported_index},
        {"unique keys", [&](std::string& b) { b[th + 23] = 1; }, Code::unsupported_index},
        {"another field", [&](std::string& b) { std::memcpy(&b[th + 24], "NAME", 4); },
         Code::unsupported_index},
        {"key length not the field's", [&](std::string& b) { put16(b, th + 12, 10); },
         Code::unsupported_index},
        {"no room for a full branch's last child",
         [&](std::string& b) {
             put16(b, th + 14, 8);  // 8 + 8 * 127 fills the 1024-byte block
             put16(b, th + 18, 127);
         },
         Code::unsupported_index},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        dbase::Table* t = open_with_damaged_index(c.damage, bytes);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->open_index("C:\\V7\\REF\\V7SETUP.MDX"), nullptr);
        EXPECT_EQ(ctx.error_code(), c.code);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(t->seek("TYPE1000"), Code::no_tag);
        ASSERT_EQ(t->close(), Code::ok);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.MDX"), bytes);
    }
    // A damaged index is replaced by creating it anew from the table.
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->create_index("C:\\V7\\REF\\V7SETUP.MDX", type_tag()));
    ASSERT_EQ(t->seek("TYPE1199"), Code::found);
    EXPECT_EQ(t->record_number(), 200);
    ASSERT_EQ(t->close(), Code::ok);

    // With the production index opened by the table, the table fails too.
    ctx.settings.auto_open = true;
    ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", ""));
    EXPECT_EQ(ctx.open("C:\\V7\\REF\\V7SETUP"), nullptr);
    EXPECT_EQ(ctx.error_code(), Code::empty_file);
    EXPECT_EQ(ctx.table_count(), 0);
}

// Another program's index whose header asks for 512-byte blocks of four
// 126-byte items (made by tests/data/make_full_branch.py): a leaf fills the
// block, so a full branch, four keys and the last child, cannot be written.
// Opening refuses it; an index made anew from the table is usable.
TEST_F(SafetyTest, AnIndexWithoutRoomForAFullBranchIsRefusedUntilRebuilt) {
    for (const char* ext : {".DBF", ".MDX"})
        std::filesystem::copy_file(std::string(Z950_TEST_DATA) + "/FULLBR" + ext,
                                   native("C:\\V7\\REF\\FULLBR") + ext);
    EXPECT_EQ(ctx.open("C:\\V7\\REF\\FULLBR"), nullptr);
    EXPECT_EQ(ctx.error_code(), Code::unsupported_index);
    ctx.settings.auto_open = false;
    dbase::Table* t = ctx.open("C:\\V7\\REF\\FULLBR");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->open_index("C:\\V7\\REF\\FULLBR"), nullptr);
    EXPECT_EQ(ctx.error_code(), Code::unsupported_index);
    ASSERT_TRUE(t->create_index("C:\\V7\\REF\\FULLBR", {{"BY_KEY", "KEY"}}));
    for (int i = 5; i <= 200; ++i)
        add(t, "KEY" + std::to_string(i));  // splits branches in the new layout
    ASSERT_EQ(t->close(), Code::ok);
    ctx.settings.auto_open = true;
    t = ctx.open("C:\\V7\\REF\\FULLBR");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t).size(), 200u);
    ASSERT_EQ(t->seek("KEY1"), Code::found);
    EXPECT_EQ(t->record_number(), 1);
    ASSERT_EQ(t->seek("KEY200"), Code::found);
    EXPECT_EQ(t->record_number(), 200);
}

// Pages that turn out bad only when they are read: every move reports the
// damage instead of crashing, looping or returning a wrong record.
TEST_F(SafetyTest, DamagedIndexPagesFailTheMovesThatReachThem) {
    make_types();
    const std::size_t root = get32(mdx, 4 * 512) * 512;
    const std::size_t first_leaf = get32(mdx, root + 8) * 512;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"too many entries in the root", [&](std::string& b) { put32(b, root, 5000); }},
        {"a root pointing to itself",
         [&](std::string& b) { put32(b, root + 8, get32(b, 4 * 512)); }},
        {"a child outside the file", [&](std::string& b) { put32(b, root + 8, 100000); }},
        {"a child in the header", [&](std::string& b) { put32(b, root + 8, 1); }},
        {"a record number past the end", [&](std::string& b) { put32(b, first_leaf + 8, 999); }},
        {"record number 0", [&](std::string& b) { put32(b, first_leaf + 8, 0); }},
        {"an entry naming a record of another key",
         [&](std::string& b) { put32(b, first_leaf + 8, 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        dbase::Table* t = open_with_damaged_index(c.damage, bytes);
        ASSERT_TRUE(t && t->open_index("C:\\V7\\REF\\V7SETUP.MDX"));
        EXPECT_EQ(t->seek("TYPE1000"), Code::bad_index);
        EXPECT_EQ(t->top(), Code::bad_index);
        EXPECT_FALSE(reports.empty());
        // The table itself stays usable by record number.
        EXPECT_EQ(t->go(5), Code::ok);
        EXPECT_EQ(t->field("TYPE")->text(), "TYPE1004    ");
        t->close();
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), dbf);
    }
}

// Random damage to a table and its index: every call answers with a code,
// nothing crashes, loops or reads outside its buffers (run under ASan).
TEST_F(SafetyTest, RandomlyDamagedFilesOnlyEverGiveCodes) {
    make_types();
    std::mt19937 rng(1);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::string d = dbf, m = mdx;
        std::string& target = pick(3) == 0 ? d : m;
        switch (pick(4)) {
            case 0:
                target.resize(pick(target.size() + 1));
                break;
            case 1:
                for (std::size_t i = 0, n = 1 + pick(8); i < n; ++i)
                    target[pick(target.size())] ^= static_cast<char>(1 + pick(255));
                break;
            case 2: {  // a run of bytes set to one value, as a torn or zeroed sector
                std::size_t at = pick(target.size()),
                            n = std::min<std::size_t>(1 + pick(600), target.size() - at);
                std::memset(&target[at], pick(2) ? 0 : static_cast<int>(pick(256)), n);
                break;
            }
            default:  // a number in a header set to a random value
                put32(target, pick(std::min<std::size_t>(target.size() - 4, 2 * 512 + 512 - 4)),
                      static_cast<unsigned>(rng()));
        }
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", d));
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", m));
        ctx.settings.auto_open = pick(2) == 0;
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        if (!t) {
            EXPECT_TRUE(dbase::failed(ctx.error_code()));
            continue;
        }
        if (!ctx.settings.auto_open && !t->open_index("C:\\V7\\REF\\V7SETUP.MDX")) {
            EXPECT_TRUE(dbase::failed(ctx.error_code()));
        }
        const long limit = t->record_count() + 3;
        long steps = 0;
        for (Code c = t->top(); c == Code::ok && steps < limit; c = t->skip(1)) ++steps;
        EXPECT_LT(steps, limit);
        steps = 0;
        for (Code c = t->bottom(); c == Code::ok && steps < limit; c = t->skip(-1)) ++steps;
        EXPECT_LT(steps, limit);
        for (const char* key : {"TYPE1000", "TYPE11", "", "ZZZ", "TYPE1199"}) {
            Code c = t->seek(key);
            if (c == Code::found) c = t->seek_next(key);
            (void)c;
        }
        for (long rec : {1L, 100L, t->record_count(), t->record_count() + 1}) {
            if (t->go(rec) != Code::ok) continue;
            for (int f = 1; f <= t->field_count(); ++f) {
                char buf[300];
                t->field(f)->copy_text(buf, sizeof buf);
                (void)t->field(f)->to_long();
            }
        }
        if (pick(2) == 0) {
            if (t->append_start() == Code::ok) {
                t->blank();
                (void)t->field(1)->assign("TYPE0500");
                (void)t->append();
                (void)t->seek("TYPE0500");
            }
        }
        if (pick(4) == 0) (void)t->reindex();
        (void)t->close();
    }
}

TEST_F(SafetyTest, CreateNeverReplacesAnExistingTable) {
    make_types();
    ctx.settings.report_open = false;
    for (const char* name : {"C:\\V7\\REF\\V7SETUP", "c:\\v7\\ref\\v7setup.dbf"}) {
        reports.clear();
        EXPECT_EQ(ctx.create(name, {{"TYPE", 'C', 12, 0}}, type_tag()), nullptr);
        EXPECT_EQ(ctx.error_code(), Code::file_exists);
        EXPECT_EQ(reports.size(), 1u);  // reported whatever the open reports say
    }
    // Not even a damaged one, which cannot be opened.
    ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", "garbage"));
    EXPECT_EQ(ctx.create("C:\\V7\\REF\\V7SETUP", {{"TYPE", 'C', 12, 0}}), nullptr);
    EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), "garbage");
    EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.MDX"), mdx);

    // Deleted on purpose, it is created anew; an index left over is replaced.
    ASSERT_EQ(sys::remove_file("C:\\V7\\REF\\V7SETUP.DBF"), 0);
    dbase::Table* t = ctx.create("C:\\V7\\REF\\V7SETUP", {{"TYPE", 'C', 12, 0}}, type_tag());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->seek("TYPE1000"), Code::eof);
}

// Another program cannot lock a table open here, and a table that another
// program holds is not opened here. The other program takes the lock itself.
TEST_F(SafetyTest, AnotherProgramAndThisOneKeepEachOtherOut) {
    make_types();
    const std::string path = native("C:\\V7\\REF\\V7SETUP.DBF");
    auto other_program_can_lock = [&] {
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(path.c_str(), O_RDWR);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        return status == 0;
    };
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    EXPECT_FALSE(other_program_can_lock());
    ASSERT_EQ(t->close(), Code::ok);
    EXPECT_TRUE(other_program_can_lock());

    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    if (pid == 0) {  // holds the lock until told to let go
        ::close(release[1]);
        int fd = ::open(path.c_str(), O_RDWR);
        char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(locked[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    reports.clear();
    EXPECT_EQ(ctx.open("c:\\V7\\REF\\v7setup.dbf"), nullptr);
    EXPECT_EQ(ctx.error_code(), Code::locked);
    EXPECT_EQ(reports.size(), 1u);
    ::close(release[1]);
    int status = -1;
    ::waitpid(pid, &status, 0);
    for (int fd : {locked[0], locked[1], release[0]}) ::close(fd);
    EXPECT_TRUE(ctx.open("C:\\V7\\REF\\V7SETUP"));
}

// The results table stays open through a run while a unit's record is written
// through a second open of the same file, in a context of its own.
TEST_F(SafetyTest, ASecondOpenInThisProgramSharesTheTable) {
    dbase::Table* run =
        ctx.create("C:\\V7\\REF\\V7STAT", {{"TYPE", 'C', 12, 0}, {"NUMBER", 'C', 16, 0}});
    ASSERT_TRUE(run);
    add(run, "FIRST");
    dbase::Context other;
    dbase::Table* unit = other.open("c:\\v7\\ref\\v7stat.dbf");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->record_count(), 1);
    add(unit, "SECOND");
    EXPECT_EQ(unit->record_number(), 2);  // after the first, not over it
    add(run, "THIRD");
    EXPECT_EQ(run->record_number(), 3);
    ASSERT_EQ(unit->go(1), Code::ok);
    ASSERT_EQ(unit->field("NUMBER")->assign("0000000000000042"), Code::ok);
    ASSERT_EQ(unit->flush(), Code::ok);
    ASSERT_EQ(run->go(1), Code::ok);
    EXPECT_EQ(run->field("NUMBER")->text(), "0000000000000042");
    ASSERT_EQ(run->delete_record(), Code::ok);
    EXPECT_EQ(run->pack(), Code::in_use);  // it would renumber the other open's records
    EXPECT_EQ(reports.size(), 1u);
    ASSERT_EQ(other.close_all(), Code::ok);
    add(run, "FOURTH");
    ASSERT_EQ(run->close(), Code::ok);

    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7STAT");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t), (std::vector<std::string>{"FIRST       ", "SECOND      ", "THIRD       ",
                                                 "FOURTH      "}));
    ASSERT_EQ(t->pack(), Code::ok);
    EXPECT_EQ(t->record_count(), 3);
}

// Both opens of an indexed table seek through its index and keep it current.
TEST_F(SafetyTest, ASecondOpenInThisProgramSharesTheIndexes) {
    dbase::Table* a = types_table("C:\\V7\\REF\\V7SETUP", {"B", "A"});
    ASSERT_TRUE(a);
    dbase::Context other;
    dbase::Table* b = other.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->selected_tag(), b->tag("TYPE_TAG"));
    add(b, "C");
    ASSERT_EQ(a->seek("C"), Code::found);
    EXPECT_EQ(a->record_number(), 3);
    ASSERT_EQ(a->field("TYPE")->assign("D"), Code::ok);  // record 3 moves
    ASSERT_EQ(a->flush(), Code::ok);
    ASSERT_EQ(b->seek("D"), Code::found);
    EXPECT_EQ(b->record_number(), 3);
    EXPECT_EQ(b->seek("C"), Code::after);
    EXPECT_EQ(b->open_index("C:\\V7\\REF\\V7SETUP.MDX"), nullptr);
    EXPECT_EQ(other.error_code(), Code::index_open);
    // Both change record 1, the last write wins, and the index follows the
    // record as stored.
    ASSERT_EQ(a->go(1), Code::ok);
    ASSERT_EQ(b->go(1), Code::ok);
    ASSERT_EQ(b->field("TYPE")->assign("X"), Code::ok);
    ASSERT_EQ(b->flush(), Code::ok);
    ASSERT_EQ(a->field("TYPE")->assign("B"), Code::ok);  // a still holds "B" from before
    ASSERT_EQ(a->flush(), Code::ok);
    ASSERT_EQ(b->seek("B"), Code::found);
    EXPECT_EQ(b->record_number(), 1);
    EXPECT_EQ(b->seek("X"), Code::eof);
    ASSERT_EQ(ctx.close_all(), Code::ok);  // the index stays open with the other
    add(b, "E");
    EXPECT_EQ(walk(b), (std::vector<std::string>{"A   ", "B   ", "D   ", "E   "}));
    ASSERT_EQ(other.close_all(), Code::ok);
    a = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(a);
    EXPECT_EQ(walk(a), (std::vector<std::string>{"A   ", "B   ", "D   ", "E   "}));
}

// The table and its index are packed together or not at all.
TEST_F(SafetyTest, PackKeepsTheTableWhenANewFileCannotBeWritten) {
    make_types();
    for (const char* file : {"C:\\V7\\REF\\V7SETUP.DBF", "C:\\V7\\REF\\V7SETUP.MDX"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.DBF", dbf));
        ASSERT_TRUE(sys::write_all("C:\\V7\\REF\\V7SETUP.MDX", mdx));
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        ASSERT_EQ(t->go(3), Code::ok);
        ASSERT_EQ(t->delete_record(), Code::ok);
        ASSERT_EQ(t->flush(), Code::ok);
        std::string marked = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
        // The work file's name is taken by a folder that cannot be removed.
        std::filesystem::path work = native(file) + ".$$$";
        std::filesystem::create_directories(work / "x");
        reports.clear();
        EXPECT_EQ(t->pack(), Code::write_failed);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.DBF"), marked);
        EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.MDX"), mdx);
        EXPECT_EQ(t->record_count(), 200);
        ASSERT_EQ(t->seek("TYPE1199"), Code::found);  // the index still fits the table
        EXPECT_EQ(t->record_number(), 200);
        std::filesystem::remove_all(work);
        ASSERT_EQ(t->pack(), Code::ok);
        EXPECT_EQ(t->record_count(), 199);
        EXPECT_EQ(t->seek("TYPE1002"), Code::after);
        ASSERT_EQ(t->seek("TYPE1199"), Code::found);
        EXPECT_EQ(t->record_number(), 199);
        ASSERT_EQ(t->close(), Code::ok);
        EXPECT_FALSE(sys::file_exists(std::string(file) + ".$$$"));
    }
}

// 126 keys fill two leaves, so one more key needs a new index page; 4032 keys
// fill 64 leaves under a full root, so one more needs three.
TEST_F(SafetyTest, AnAppendThatCannotBeWrittenLeavesTheFilesAsTheyWere) {
    struct Case {
        const char* what;
        int records;
        std::size_t index_room, table_room;  // bytes each file may still grow
    } cases[] = {{"the index cannot grow", 126, 0, 1000},
                 {"the index has room for one of three pages", 4032, 1024, 1000},
                 {"the table takes part of the record", 126, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(native("C:\\V7\\REF\\V7SETUP.DBF"));
        make_types(c.records);
        dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        reports.clear();
        ASSERT_EQ(t->append_start(), Code::ok);
        ASSERT_EQ(t->field("TYPE")->assign("TYPE9999"), Code::ok);
        {
            FileSizeLimit full(std::min(mdx.size() + c.index_room, dbf.size() + c.table_room));
            EXPECT_EQ(t->append(), Code::write_failed);
        }
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(t->record_count(), c.records);
        // The date may change, and the change mark stays until a flush.
        std::string now = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
        EXPECT_EQ(now[14], 1);
        now[14] = dbf[14];
        EXPECT_TRUE(now.substr(4) == dbf.substr(4));
        EXPECT_EQ(walk(t).size(), static_cast<std::size_t>(c.records));
        // With room again, the record goes in.
        add(t, "TYPE9999");
        EXPECT_EQ(t->record_number(), c.records + 1);
        ASSERT_EQ(t->close(), Code::ok);
        t = ctx.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(t);
        ASSERT_EQ(t->seek("TYPE9999"), Code::found);
        EXPECT_EQ(t->record_number(), c.records + 1);
        EXPECT_EQ(walk(t).size(), static_cast<std::size_t>(c.records) + 1);
        ASSERT_EQ(t->close(), Code::ok);
    }
}

// A record appended and then taken back leaves the table and its index as
// they were before the append; a later append takes its number.
TEST_F(SafetyTest, ARecordTakenBackLeavesTheTableAsBeforeItsAppend) {
    make_types(126);
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    add(t, "TYPE9999");
    ASSERT_EQ(t->record_count(), 127);
    ASSERT_EQ(t->remove_last_record(), Code::ok);
    EXPECT_EQ(t->record_count(), 126);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->seek("TYPE9999"), Code::eof);
    EXPECT_EQ(walk(t).size(), 126u);
    ASSERT_EQ(t->close(), Code::ok);
    // Byte for byte but the date of the last change.
    std::string now = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
    ASSERT_EQ(now.size(), dbf.size());
    now.replace(1, 3, dbf.substr(1, 3));
    EXPECT_TRUE(now == dbf);
    t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t).size(), 126u);
    add(t, "TYPE8888");
    EXPECT_EQ(t->record_number(), 127);
    ASSERT_EQ(t->seek("TYPE8888"), Code::found);
    EXPECT_EQ(t->record_number(), 127);
    ASSERT_EQ(t->close(), Code::ok);
    reports.clear();
    dbase::Table* empty = ctx.create("C:\\V7\\REF\\EMPTY", {{"TYPE", 'C', 12, 0}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->remove_last_record(), Code::no_current_record);
    EXPECT_EQ(reports.size(), 1u);
    ASSERT_EQ(empty->close(), Code::ok);
}

// Where the system refuses the cut, the record taken back stays past the
// lowered count, deleted: the next change cuts it, and a mend that counts
// what lies past the count counts no record of it. Where even its mark
// cannot be written the call fails, and says so.
TEST_F(SafetyTest, ARecordThatCannotBeCutBackIsLeftDeleted) {
    make_types(126);
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    add(t, "TYPE9999");
    sys::detail::fail_cuts(true);
    const std::uint64_t writes = dbase::detail::write_count();
    EXPECT_EQ(t->remove_last_record(), Code::ok);
    // The count, the index, the cut tried and the mark.
    const long taken = static_cast<long>(dbase::detail::write_count() - writes);
    sys::detail::fail_cuts(false);
    EXPECT_EQ(t->record_count(), 126);
    EXPECT_EQ(t->seek("TYPE9999"), Code::eof);
    ASSERT_EQ(t->close(), Code::ok);
    std::string now = *sys::read_all("C:\\V7\\REF\\V7SETUP.DBF");
    ASSERT_GT(now.size(), dbf.size());
    EXPECT_EQ(get32(now, 4), 126u);
    EXPECT_EQ(now[dbf.size() - 1], '*');
    t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t).size(), 126u);
    add(t, "TYPE8888");
    EXPECT_EQ(t->record_number(), 127);
    add(t, "TYPE7777");
    ASSERT_EQ(t->close(), Code::ok);

    reports.clear();
    t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    sys::detail::fail_cuts(true);
    // Everything but the mark goes.
    dbase::detail::stop_writes_after(taken - 1);
    EXPECT_EQ(t->remove_last_record(), Code::write_failed);
    dbase::detail::stop_writes_after(-1);
    sys::detail::fail_cuts(false);
    EXPECT_EQ(reports.size(), 1u);
    ASSERT_EQ(t->close(), Code::ok);
}

TEST_F(SafetyTest, AChangeThatCannotBeWrittenStaysPendingAndIsReportedAgain) {
    make_types(126);
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->go(1), Code::ok);
    ASSERT_EQ(t->field("TYPE")->assign("TYPE9999"),
              Code::ok);  // from the first leaf to the full last one
    {
        FileSizeLimit full(mdx.size());
        EXPECT_EQ(t->flush(), Code::write_failed);
        EXPECT_EQ(t->flush(), Code::write_failed);
        EXPECT_EQ(t->go(2), Code::write_failed);
    }
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(t->record_number(), 1);
    ASSERT_EQ(t->flush(), Code::ok);
    ASSERT_EQ(t->seek("TYPE9999"), Code::found);
    EXPECT_EQ(t->record_number(), 1);
    EXPECT_EQ(t->seek("TYPE1000"), Code::after);
    std::vector<std::string> keys = walk(t);
    EXPECT_EQ(keys.size(), 126u);
    EXPECT_EQ(keys.back(), "TYPE9999    ");
}

TEST_F(SafetyTest, ReindexKeepsTheIndexWhenTheNewFileCannotBeWritten) {
    make_types();
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    std::filesystem::path work = native("C:\\V7\\REF\\V7SETUP.MDX") + ".$$$";
    std::filesystem::create_directories(work / "x");
    EXPECT_EQ(t->reindex(), Code::write_failed);
    EXPECT_EQ(*sys::read_all("C:\\V7\\REF\\V7SETUP.MDX"), mdx);
    ASSERT_EQ(t->seek("TYPE1150"), Code::found);
    EXPECT_EQ(t->record_number(), 151);
    add(t, "TYPE0000");
    EXPECT_EQ(walk(t).front(), "TYPE0000    ");
}

TEST_F(SafetyTest, ContextReleaseAndTheDefaultReportHook) {
    std::vector<std::string> seen;
    dbase::set_default_error_hook([&](const std::string& m) { seen.push_back(m); });
    {
        dbase::Context c;
        EXPECT_EQ(c.open("C:\\MISSING"), nullptr);
        EXPECT_EQ(c.error_code(), Code::file_not_found);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].find("C:\\MISSING.DBF"), std::string::npos);
        EXPECT_NE(seen[0].find("File not found"), std::string::npos);

        ASSERT_TRUE(c.create("C:\\A", {{"TYPE", 'C', 4, 0}}));
        EXPECT_EQ(c.table_count(), 1);
        EXPECT_EQ(c.release(), Code::ok);
        EXPECT_EQ(c.table_count(), 0);
        EXPECT_EQ(c.open("C:\\A"), nullptr);
        EXPECT_EQ(c.error_code(), Code::not_initialized);
        c.set_error_hook(nullptr);
        c.settings.report_open = false;
        EXPECT_EQ(c.init(), Code::ok);  // back to the defaults, hook included
        EXPECT_TRUE(c.settings.report_open);
        EXPECT_TRUE(c.open("C:\\A"));
        EXPECT_EQ(c.open("C:\\MISSING"), nullptr);
        EXPECT_EQ(seen.size(), 3u);
    }
    dbase::set_default_error_hook(nullptr);
}

// Held reports: an operation's boxes say what failed first and the engine
// shows none of its own; a report no box takes is shown when the holding
// ends, and a context with a hook of its own keeps it.
TEST_F(SafetyTest, HeldReportsKeepTheFirstFailureForTheOneBox) {
    std::vector<std::string> seen;
    dbase::set_default_error_hook([&](const std::string& m) { seen.push_back(m); });
    {
        dbase::Context c;
        ASSERT_TRUE(c.create("C:\\A", {{"TYPE", 'C', 4, 0}}));
        {
            dbase::HeldReports held;
            EXPECT_EQ(c.open("C:\\MISSING"), nullptr);
            EXPECT_EQ(c.open("C:\\OTHER"), nullptr);
            {
                dbase::HeldReports inner;
                EXPECT_EQ(c.open("C:\\THIRD"), nullptr);
                EXPECT_EQ(inner.take(), "C:\\THIRD.DBF cannot be opened:\nFile not found");
            }
            EXPECT_TRUE(seen.empty());
            EXPECT_TRUE(held.any());
            EXPECT_EQ(held.take(), "C:\\MISSING.DBF cannot be opened:\nFile not found");
            EXPECT_FALSE(held.any());
            EXPECT_EQ(held.take(), "");
            {
                // Not taken: it goes to the holding around, whose first it is.
                dbase::HeldReports inner;
                EXPECT_EQ(c.open("C:\\FOURTH"), nullptr);
            }
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(held.take(), "C:\\FOURTH.DBF cannot be opened:\nFile not found");
            std::vector<std::string> own;
            dbase::Context quiet;
            quiet.set_error_hook([&](const std::string& m) { own.push_back(m); });
            EXPECT_EQ(quiet.open("C:\\QUIET"), nullptr);
            EXPECT_EQ(own.size(), 1u);
            EXPECT_EQ(c.open("C:\\LAST"), nullptr);
            EXPECT_TRUE(seen.empty());
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], "C:\\LAST.DBF cannot be opened:\nFile not found");
        EXPECT_EQ(c.open("C:\\AFTER"), nullptr);
        EXPECT_EQ(seen.size(), 2u);
    }
    dbase::set_default_error_hook(nullptr);
}

// A table the system does not let us open or make is reported in the
// station's words, with the system's reason; a missing one says no more
// than that, and a field a table lacks is named.
TEST_F(SafetyTest, TablesThatCannotBeOpenedOrMadeNameTheSystemsReason) {
    std::filesystem::create_directories(sys::to_native("C:\\V7\\REF\\FOLDER.DBF"));
    ASSERT_TRUE(sys::write_all("C:\\V7\\FILE", "x"));
    std::vector<std::string> reports;
    ctx.set_error_hook([&](const std::string& m) { reports.push_back(m); });
    ctx.settings.report_open = true;
    struct Case {
        const char* what;
        std::function<bool()> call;
        std::string report;
    } cases[] = {
        {"a folder in the table's place", [&] { return ctx.open("C:\\V7\\REF\\FOLDER"); },
         "C:\\V7\\REF\\FOLDER.DBF cannot be opened:\nIs a directory"},
        {"a file in the folder's place",
         [&] {
             return ctx.create("C:\\V7\\FILE\\NEW", {{"TYPE", 'C', 12, 0}});
         },
         "C:\\V7\\FILE\\NEW.DBF cannot be created:\nNot a directory"},
        {"no table", [&] { return ctx.open("C:\\V7\\REF\\NONE"); },
         "C:\\V7\\REF\\NONE.DBF cannot be opened:\nFile not found"},
        {"a field the table lacks",
         [&] {
             dbase::Table* t = ctx.create("C:\\V7\\REF\\HAS", {{"TYPE", 'C', 12, 0}});
             return t && t->field("NOPE");
         },
         "C:\\V7\\REF\\HAS.DBF has no field NOPE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        EXPECT_FALSE(c.call());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.report);
    }
}

TEST_F(SafetyTest, NamedCallsTakeMissingHandles) {
    using namespace dbase;
    EXPECT_EQ(dbf_seek(nullptr, "X"), static_cast<int>(Code::bad_argument));
    EXPECT_EQ(dbf_rec_count(nullptr), 0);
    EXPECT_EQ(dbf_field(nullptr, "TYPE"), nullptr);
    EXPECT_EQ(f4long(nullptr), 0);
    char buf[4] = "abc";
    EXPECT_EQ(f4ncpy(nullptr, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(f4assign(nullptr, "X"), static_cast<int>(Code::bad_argument));
    EXPECT_EQ(i4open(nullptr, "X"), nullptr);

    EXPECT_EQ(dbe_init(ctx), 0);
    ctx.set_error_hook([this](const std::string& m) { reports.push_back(m); });
    Table* t = dbf_create(ctx, "C:\\V7\\REF\\AI_CURVE", curve_fields(), type_tag());
    ASSERT_TRUE(t);
    EXPECT_EQ(dbf_num_fields(t), 13);
    EXPECT_EQ(f4len(dbf_field_j(t, 4)), 200);
    EXPECT_EQ(dbf_append_start(t), 0);
    dbf_blank(t);
    EXPECT_EQ(f4assign(dbf_field(t, "TYPE"), "a0NAME"), 0);
    EXPECT_EQ(f4assignInt(dbf_field(t, "MAX"), 4095), 0);
    EXPECT_EQ(dbf_append(t), 0);
    EXPECT_EQ(dbf_seek(t, "a0"), 0);
    EXPECT_EQ(f4int(dbf_field(t, "MAX")), 4095);
    EXPECT_EQ(dbf_flush(t), 0);
    EXPECT_EQ(dbe_close_all(ctx), 0);
    EXPECT_EQ(dbe_init_undo(ctx), 0);
    EXPECT_TRUE(reports.empty());
}

// A change the disk refused stays pending and stops every move of the table;
// given up, the table moves again and holds what it stored, in its buffer and
// in its file. A change of a key, which may have reached the index, is not
// given up.
TEST_F(SafetyTest, AChangeTheDiskRefusedIsGivenUp) {
    make_types();
    dbase::Table* t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->seek("TYPE1150"), Code::found);
    ASSERT_EQ(t->field("POINT")->assign_long(7), Code::ok);
    {
        FileSizeLimit full(10);
        EXPECT_EQ(t->flush(), Code::write_failed);
        EXPECT_EQ(t->seek("TYPE1100"), Code::write_failed) << "the change is still pending";
    }
    EXPECT_EQ(t->drop_change(), Code::ok);
    EXPECT_EQ(t->field("POINT")->to_long(), 150);
    ASSERT_EQ(t->seek("TYPE1100"), Code::found);
    EXPECT_EQ(t->field("POINT")->to_long(), 100);
    ASSERT_EQ(t->close(), Code::ok);

    t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->seek("TYPE1150"), Code::found);
    EXPECT_EQ(t->field("POINT")->to_long(), 150) << "as stored";
    ASSERT_EQ(t->field("TYPE")->assign("TYPEX"), Code::ok);
    {
        FileSizeLimit full(10);
        EXPECT_EQ(t->flush(), Code::write_failed);
    }
    EXPECT_EQ(t->drop_change(), Code::bad_argument);
    EXPECT_EQ(t->flush(), Code::ok) << "with room the key change is written";
    EXPECT_EQ(t->seek("TYPEX"), Code::found);
    EXPECT_EQ(t->seek("TYPE1150"), Code::after);
    ASSERT_EQ(t->close(), Code::ok);
}

}  // namespace
}  // namespace dbase_test
