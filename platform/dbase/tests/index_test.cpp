/*
 * Exercises a dBASE table together with its MDX index: seeks, walks in key order, key changes, the
 * bytes on disk, and rebuilding or refusing tags. Tests build a table through the fixture's
 * context, move through it, and compare the code and the record number each move leaves behind.
 * Equal keys are expected in record order throughout, so each seek has one right answer. Tests
 * that read raw bytes close the table first, and those that reopen it take a new pointer from the
 * context. The larger tests compare the index with an order worked out separately in standard
 * containers.
 */
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "dbase_fixture.h"

namespace dbase_test {
namespace {

class IndexTest : public DbaseTest {
  protected:
    // Records are numbered from 1 in the order of the keys, and POINT gets the same number, so a
    // test can name a record by its place in the list.
    dbase::Table* types(const std::vector<std::string>& keys) {
        dbase::Table* t = ctx.create("C:\\V7\\REF\\V7SETUP",
                                     {{"TYPE", 'C', 12, 0}, {"POINT", 'N', 3, 0}}, type_tag());
        EXPECT_TRUE(t);
        for (std::size_t i = 0; i < keys.size(); ++i) add(t, keys[i], static_cast<long>(i + 1));
        return t;
    }
    // Pads a key to the width of TYPE, as walk returns it. The key may have at most 12 characters:
    // the subtraction is unsigned and would wrap to a huge count.
    static std::string key12(const std::string& k) { return k + std::string(12 - k.size(), ' '); }
};

// In key order the records are 3 ALPHA, 2 and 4 BETA, 7 DEMO0, 6 DEMO1, 5 DEMO11, 1 GAMMA. A miss
// stops on the next greater key, so "C" lands on record 7; with no greater key the table goes to
// its end, one past the last record.
TEST_F(IndexTest, SeekAnswersFoundAfterOrEndOfFile) {
    dbase::Table* t = types({"GAMMA", "BETA", "ALPHA", "BETA", "DEMO11", "DEMO1", "DEMO0"});
    struct Case {
        std::string key;
        Code result;
        long record;  // 8 is the end of the file
    } cases[] = {
        {"BETA", Code::found, 2},          // the first of two equal keys
        {"B", Code::found, 2},             // a short key matches the keys it begins
        {"", Code::found, 3},              // the empty key: the first in key order
        {"DEMO1", Code::found, 6},         // "DEMO1 " sorts before "DEMO11"
        {"DEMO1      X", Code::after, 5},  // then the next greater key
        {"C", Code::after, 7},
        {"ALPHA       XYZ", Code::found, 3},  // cut to the key length
        {"ZZZ", Code::eof, 8},
        {"beta", Code::eof, 8},  // keys compare as stored, capitals first
    };
    // One table serves all cases, so each seek starts where the last one stopped. "beta" is sought
    // from the end of the file.
    for (const Case& c : cases) {
        EXPECT_EQ(t->seek(c.key), c.result) << c.key;
        EXPECT_EQ(t->record_number(), c.record) << c.key;
        EXPECT_EQ(t->eof(), c.result == Code::eof) << c.key;
    }
    // A key that is not there is an answer, not an error, so nothing may reach the error hook.
    EXPECT_TRUE(reports.empty());
}

TEST_F(IndexTest, SeekNextWalksEqualKeysAndTheEmptyKeyWalksAll) {
    dbase::Table* t = types({"BETA", "ALPHA", "BETA", "GAMMA", "BETA"});
    ASSERT_EQ(t->seek("BETA"), Code::found);
    EXPECT_EQ(t->record_number(), 1);
    EXPECT_EQ(t->seek_next("BETA"), Code::found);
    EXPECT_EQ(t->record_number(), 3);
    EXPECT_EQ(t->seek_next("BETA"), Code::found);
    EXPECT_EQ(t->record_number(), 5);
    // Record 5 holds the last BETA. The step goes on to GAMMA, record 4, and the table stays there
    // although the key no longer matches.
    EXPECT_EQ(t->seek_next("BETA"), Code::after);
    EXPECT_EQ(t->record_number(), 4);
    // Record 4 does match GAMMA, so this is a step onward, and there is no key after it.
    EXPECT_EQ(t->seek_next("GAMMA"), Code::eof);
    // Not on a matching record: a plain seek.
    EXPECT_EQ(t->seek_next("ALPHA"), Code::found);
    EXPECT_EQ(t->record_number(), 2);

    // The type list: top, then the empty key, then the next record each time.
    std::vector<long> order;
    ASSERT_EQ(t->top(), Code::ok);
    // An empty key matches whatever record the table stands on, so seek_next steps once each time
    // and the loop ends with eof after record 4.
    for (Code c = t->seek(""); c == Code::found; c = t->seek_next(""))
        order.push_back(t->record_number());
    EXPECT_EQ(order, (std::vector<long>{2, 1, 3, 5, 4}));
}

TEST_F(IndexTest, WalksFollowTheSelectedTag) {
    dbase::Table* t = types({"C", "A", "B", "A"});
    // Tag names match in either case: IndexFileLayout reads this same tag from the file as
    // TYPE_TAG.
    EXPECT_EQ(t->selected_tag(), t->tag("type_tag"));
    EXPECT_EQ(walk(t), (std::vector<std::string>{key12("A"), key12("A"), key12("B"), key12("C")}));
    EXPECT_EQ(t->bottom(), Code::ok);
    EXPECT_EQ(t->record_number(), 1);
    // Key order here is records 2, 4, 3, 1, so two steps back from record 1 pass 3 and reach 4.
    EXPECT_EQ(t->skip(-2), Code::ok);
    EXPECT_EQ(t->record_number(), 4);
    // Only one key lies before record 4. A skip that runs out at the front answers bof but leaves
    // the table on the first key's record, not before it.
    EXPECT_EQ(t->skip(-2), Code::bof);
    EXPECT_EQ(t->record_number(), 2);
    EXPECT_EQ(t->skip(10), Code::eof);
    EXPECT_EQ(t->skip(-1), Code::ok);  // from the end back to the last key
    EXPECT_EQ(t->record_number(), 1);

    // With no tag selected the walk goes by record number.
    t->select_tag(nullptr);
    EXPECT_EQ(walk(t), (std::vector<std::string>{key12("C"), key12("A"), key12("B"), key12("A")}));
    EXPECT_EQ(t->seek("B"), Code::found);  // seek still has a tag
    EXPECT_EQ(t->record_number(), 3);
}

TEST_F(IndexTest, ChangedKeysMoveInTheIndex) {
    dbase::Table* t = types({"A", "B", "C"});
    ASSERT_EQ(t->seek("A"), Code::found);
    // The new key is still unwritten when the next seek starts. That seek must bring it into the
    // index first, or it would find the old "A" again.
    ASSERT_EQ(t->field("TYPE")->assign("D"), Code::ok);
    ASSERT_EQ(t->field("POINT")->assign_long(9), Code::ok);  // not a key: nothing moves for it
    EXPECT_EQ(t->seek("A"), Code::after);
    EXPECT_EQ(t->record_number(), 2);
    EXPECT_EQ(walk(t), (std::vector<std::string>{key12("B"), key12("C"), key12("D")}));
    ASSERT_EQ(t->seek("D"), Code::found);
    // Only the index entry moved; the record keeps its number.
    EXPECT_EQ(t->record_number(), 1);
    EXPECT_EQ(t->field("POINT")->to_long(), 9);
}

TEST_F(IndexTest, IndexFileLayout) {
    dbase::Table* t = types({"BB", "AA"});
    ASSERT_EQ(t->close(), Code::ok);
    std::string m = *sys::read_all("C:\\V7\\REF\\V7SETUP.MDX");
    ASSERT_EQ(m.size(), 8u * 512u);  // header, tag header and one leaf
    // Reads two bytes, low byte first: 00 04 gives 4 << 8 = 1024. Without the casts a byte above
    // 0x7F could be negative and spoil the result.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned char>(m[at]) | static_cast<unsigned char>(m[at + 1]) << 8;
    };
    EXPECT_EQ(m[0], 2);
    // The length is given because the literal holds zero bytes; without it the string would end at
    // the first one.
    EXPECT_EQ(m.substr(4, 16), std::string("V7SETUP\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(u16(20), 2);     // pages per block
    EXPECT_EQ(u16(22), 1024);  // bytes per block
    EXPECT_EQ(m[24], 1);       // production index
    EXPECT_EQ(m[25], 48);
    EXPECT_EQ(m[26], 32);
    EXPECT_EQ(u16(28), 1);
    EXPECT_EQ(u16(32), 8);  // pages in the file
    // The first four bytes are the page of the tag header, 4, which is where th points below.
    EXPECT_EQ(m.substr(544, 21), std::string("\x04\0\0\0TYPE_TAG\0\0\0\x10\0\0\0\0C", 21));
    const std::size_t th = 4 * 512;
    EXPECT_EQ(u16(th), 6);  // the root block
    EXPECT_EQ(m[th + 8], 0x10);
    EXPECT_EQ(m[th + 9], 'C');
    EXPECT_EQ(u16(th + 12), 12);  // key length
    // An item is a 4-byte record number and the 12-byte key, 16 bytes. After the 8 bytes at the
    // start of the block, (1024 - 8) / 16 = 63.5, so 63 fit.
    EXPECT_EQ(u16(th + 14), 63);  // keys per block
    EXPECT_EQ(u16(th + 18), 16);  // item length
    EXPECT_EQ(m[th + 23], 0);     // not unique
    EXPECT_EQ(m.substr(th + 24, 5), std::string("TYPE\0", 5));
    const std::size_t leaf = 6 * 512;
    EXPECT_EQ(m.substr(leaf, 8), std::string("\x02\0\0\0\0\0\0\0", 8));
    // Entries lie in key order, each with its record number first: AA is record 2 and comes before
    // BB, record 1.
    EXPECT_EQ(m.substr(leaf + 8, 32), std::string("\x02\0\0\0", 4) + key12("AA") +
                                          std::string("\x01\0\0\0", 4) + key12("BB"));
    // Two entries of 16 bytes after the first 8 end at 8 + 2 * 16 = 40.
    EXPECT_EQ(m.substr(leaf + 40, 4), std::string(4, '\0'));  // marks a leaf
}

// Appends, key changes, deletions and packs against a model, with long keys
// so the tree grows several levels deep, splits and empties pages.
TEST_F(IndexTest, TreeStaysInKeyOrderThroughManyChanges) {
    dbase::Table* t =
        ctx.create("C:\\DEEP", {{"KEY", 'C', 100, 0}, {"N", 'N', 6, 0}}, {{"K", "KEY"}});
    ASSERT_TRUE(t);
    // The fixed seed gives the same changes in every run, so a failing step can be repeated.
    std::mt19937 rng(7);
    std::map<long, std::string> model;  // record number -> key
    // Deleted records stay in the model too: deleting only marks a record, and its key stays in
    // the index until the pack.
    std::set<long> deleted;
    // Gives exactly 100 characters, K, four digits and 95 spaces, so it equals the field's full
    // text. With only 150 different keys many records share one.
    auto make_key = [&](int k) { return "K" + std::to_string(1000 + k) + std::string(95, ' '); };

    // Compares the whole index with the model, forwards, backwards and by seek. The set of key and
    // record pairs sorts equal keys by record number, which is the order the index must keep. A
    // failed ASSERT leaves only this lambda, not the test.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::set<std::pair<std::string, long>> expected;
        for (auto& [rec, key] : model) expected.insert({key, rec});
        std::vector<std::pair<std::string, long>> forward, backward;
        for (Code c = t->top(); c == Code::ok; c = t->skip(1))
            forward.push_back({t->field(1)->text(), t->record_number()});
        for (Code c = t->bottom(); c == Code::ok; c = t->skip(-1))
            backward.push_back({t->field(1)->text(), t->record_number()});
        std::vector<std::pair<std::string, long>> sorted(expected.begin(), expected.end());
        ASSERT_EQ(forward, sorted);
        std::reverse(backward.begin(), backward.end());
        ASSERT_EQ(backward, forward);
        std::map<std::string, long> first;
        // emplace keeps the entry already there, so each key is left with its lowest record
        // number, the one a seek must find.
        for (auto& [key, rec] : expected) first.emplace(key, rec);
        for (auto& [key, rec] : first) {
            ASSERT_EQ(t->seek(key), Code::found);
            ASSERT_EQ(t->record_number(), rec);
        }
    };

    for (int step = 1; step <= 1500; ++step) {
        int op = static_cast<int>(rng() % 100);
        // An empty model forces an append, since the other branches take a remainder by its size.
        // Records are never removed in this loop, so the numbers run from 1 to that size without
        // gaps and every pick exists.
        if (op < 60 || model.empty()) {
            std::string key = make_key(static_cast<int>(rng() % 150));
            add(t, key, step);
            model[t->record_number()] = key;
        } else if (op < 90) {
            long rec = static_cast<long>(rng() % model.size()) + 1;
            ASSERT_EQ(t->go(rec), Code::ok);
            model[rec] = make_key(static_cast<int>(rng() % 150));
            ASSERT_EQ(t->field(1)->assign(model[rec]), Code::ok);
        } else {
            long rec = static_cast<long>(rng() % model.size()) + 1;
            ASSERT_EQ(t->go(rec), Code::ok);
            ASSERT_EQ(t->delete_record(), Code::ok);
            deleted.insert(rec);
        }
        if (step % 500 == 0) check("after changes");
    }
    // Moving the first 400 records to the end empties the leftmost pages.
    for (long rec = 1; rec <= 400; ++rec) {
        ASSERT_EQ(t->go(rec), Code::ok);
        // Z sorts after every K key, so each record moves to the far end. The remainder by 7
        // leaves only seven keys for 400 records, long runs of equal keys.
        model[rec] = "Z" + std::to_string(rec % 7) + std::string(98, ' ');
        ASSERT_EQ(t->field(1)->assign(model[rec]), Code::ok);
    }
    check("after moving keys");

    ASSERT_EQ(t->pack(), Code::ok);
    // Expected numbering after the pack: the records kept move up in their old order. If 2 of 1 to
    // 4 is deleted, 3 becomes 2 and 4 becomes 3.
    std::map<long, std::string> packed;
    for (auto& [rec, key] : model)
        if (!deleted.count(rec)) packed[static_cast<long>(packed.size()) + 1] = key;
    model = packed;
    check("after pack");

    ASSERT_EQ(ctx.close_all(), Code::ok);
    t = ctx.open("C:\\DEEP");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->index_count(), 1);  // opened with its table
    check("after reopening");
    EXPECT_TRUE(reports.empty());
}

// Keys that all move from one end of the tree to the other empty its pages
// one by one and finally leave the root with a single child.
TEST_F(IndexTest, PagesEmptiedByMovedKeysLeaveTheTree) {
    dbase::Table* t = ctx.create("C:\\MOVE", {{"KEY", 'C', 100, 0}}, {{"K", "KEY"}});
    ASSERT_TRUE(t);
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) add(t, "A" + std::to_string(1000 + i));
    // Z moves the keys up past the remaining A keys, then B moves them down before the remaining Z
    // keys, so pages empty from both ends.
    for (const char* to : {"Z", "B"}) {
        expected.clear();
        for (int i = 1; i <= 300; ++i) {
            ASSERT_EQ(t->go(i), Code::ok);
            std::string key = to + std::to_string(1000 + i);
            ASSERT_EQ(t->field(1)->assign(key), Code::ok);
            expected.push_back(key + std::string(100 - key.size(), ' '));
        }
        // Each go writes the change made before it; the last record has no go after it and needs
        // the flush.
        ASSERT_EQ(t->flush(), Code::ok);
        EXPECT_EQ(t->seek("A"), Code::after);
        EXPECT_EQ(walk(t), expected);
    }
    ASSERT_EQ(ctx.close_all(), Code::ok);
    t = ctx.open("C:\\MOVE");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t), expected);
    ASSERT_EQ(t->seek("B1150"), Code::found);
    EXPECT_EQ(t->record_number(), 150);
}

TEST_F(IndexTest, CreatedOnATableWithRecordsAndOpenedWithIt) {
    dbase::Table* t = ctx.create("C:\\V7\\REF\\AI_SETUP", {{"TYPE", 'C', 12, 0}, {"N", 'N', 3, 0}});
    ASSERT_TRUE(t);
    for (const char* k : {"B", "C", "A"}) add(t, k);
    // The table was created without tags, so a seek has nothing to search until the index is made.
    EXPECT_EQ(t->seek("A"), Code::no_tag);
    ASSERT_TRUE(t->create_index("C:\\V7\\REF\\AI_SETUP", type_tag()));
    EXPECT_EQ(t->seek("A"), Code::found);
    EXPECT_EQ(t->record_number(), 3);
    // The name without an extension above already meant this .MDX file, which is open with the
    // table.
    EXPECT_FALSE(t->create_index("C:\\V7\\REF\\AI_SETUP.MDX", type_tag()));
    EXPECT_EQ(ctx.error_code(), Code::index_open);
    ASSERT_EQ(t->close(), Code::ok);
    std::string dbf = *sys::read_all("C:\\V7\\REF\\AI_SETUP.DBF");
    EXPECT_EQ(dbf[28], 1);       // production index
    // Each field's entry takes 32 bytes after the 32-byte header, so TYPE starts at 32 and N at
    // 64; the last byte of each tells whether it has a tag.
    EXPECT_EQ(dbf[32 + 31], 1);  // TYPE is indexed
    EXPECT_EQ(dbf[64 + 31], 0);

    t = ctx.open("C:\\V7\\REF\\AI_SETUP");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t), (std::vector<std::string>{key12("A"), key12("B"), key12("C")}));
    ASSERT_EQ(t->close(), Code::ok);

    ctx.settings.auto_open = false;
    t = ctx.open("C:\\V7\\REF\\AI_SETUP");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->index_count(), 0);
    ASSERT_TRUE(t->open_index("C:\\V7\\REF\\AI_SETUP"));
    // The same file in small letters is recognised as already open.
    EXPECT_FALSE(t->open_index("c:\\v7\\ref\\ai_setup.mdx"));
    EXPECT_EQ(ctx.error_code(), Code::index_open);
}

TEST_F(IndexTest, AnIndexOfAnotherNameIsNotTheProductionIndex) {
    ctx.settings.auto_open = false;
    dbase::Table* t = ctx.create("C:\\SET.DBS", {{"TYPE", 'C', 12, 0}});
    ASSERT_TRUE(t);
    add(t, "X");
    ASSERT_TRUE(t->create_index("TEMP.MDS", type_tag()));  // in the current folder
    EXPECT_TRUE(sys::file_exists(dir.path().string() + "/TEMP.MDS"));
    ASSERT_EQ(t->seek("X"), Code::found);
    ASSERT_EQ(t->close(), Code::ok);
    // The index has another name than the table, so neither file is marked and a later open would
    // not look for it.
    EXPECT_EQ(sys::read_all("C:\\SET.DBS")->at(28), 0);
    EXPECT_EQ(sys::read_all("TEMP.MDS")->at(24), 0);
}

TEST_F(IndexTest, ReindexCatchesUpAStaleIndex) {
    dbase::Table* t = types({"B"});
    ASSERT_EQ(t->close(), Code::ok);
    // Opened without its index, the table takes two records that the index never hears of. The
    // setting stays off, so the index is opened by hand below.
    ctx.settings.auto_open = false;
    t = ctx.open("C:\\V7\\REF\\V7SETUP");
    add(t, "A");
    add(t, "A");
    ASSERT_EQ(t->close(), Code::ok);

    t = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t->open_index("C:\\V7\\REF\\V7SETUP.MDX"));
    // The stale index knows only B, the next key after A.
    EXPECT_EQ(t->seek("A"), Code::after);
    ASSERT_EQ(t->reindex(), Code::ok);
    ASSERT_EQ(t->seek("A"), Code::found);
    EXPECT_EQ(t->record_number(), 2);
    EXPECT_EQ(t->seek_next("A"), Code::found);
    EXPECT_EQ(t->record_number(), 3);
}

TEST_F(IndexTest, SeveralTagsAreKeptTogether) {
    dbase::Table* t = two_tag_table("C:\\TWO");
    ASSERT_TRUE(t);
    EXPECT_EQ(walk(t), (std::vector<std::string>{"A   ", "B   ", "C   "}));
    t->select_tag(t->tag("BY_NAME"));
    EXPECT_EQ(walk(t), (std::vector<std::string>{"A   ", "C   ", "B   "}));
    ASSERT_EQ(t->seek("m"), Code::found);
    // Moves C from second to first by name. The tag on the first field keeps its order, as the
    // walk by AGAIN shows after reopening.
    ASSERT_EQ(t->field("NAME")->assign("aaa"), Code::ok);
    EXPECT_EQ(walk(t), (std::vector<std::string>{"C   ", "A   ", "B   "}));
    ASSERT_EQ(ctx.close_all(), Code::ok);
    t = ctx.open("C:\\TWO");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->index(0)->tag_count(), 3);
    t->select_tag(t->tag("AGAIN"));
    EXPECT_EQ(walk(t), (std::vector<std::string>{"A   ", "B   ", "C   "}));
    EXPECT_EQ(t->tag("NONE"), nullptr);
    EXPECT_EQ(ctx.error_code(), Code::tag_not_found);

    dbase::Table* other = types({"A"});
    // A tag belongs to its own table; a refused one leaves the selection as it was.
    EXPECT_EQ(other->select_tag(t->tag("BY_NAME")), Code::bad_argument);
    EXPECT_EQ(other->selected_tag(), other->tag("TYPE_TAG"));
}

TEST_F(IndexTest, InvalidTagListsAreRefusedBeforeAnyFileIsWritten) {
    // N is there as a field that is not text, and LONG is one character wider than the
    // 100-character key that other tests index.
    std::vector<FieldInfo> fields{{"TYPE", 'C', 12, 0}, {"N", 'N', 3, 0}, {"LONG", 'C', 101, 0}};
    std::vector<std::vector<TagInfo>> lists{
        {{"", "TYPE"}},
        {{"T", "MISSING"}},
        {{"T", "N"}},
        {{"T", "LONG"}},
        {{"T", "TYPE"}, {"t", "TYPE"}},
        {{"T", "TYPE+N"}},
        std::vector<TagInfo>(48, {"T", "TYPE"}),
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(ctx.create("C:\\TAGS", fields, lists[i]), nullptr) << i;
        EXPECT_EQ(ctx.error_code(), Code::bad_tag_list) << i;
        // A table left by one list would also make the next create fail because the file exists,
        // not because of its tags.
        EXPECT_FALSE(sys::file_exists("C:\\TAGS.DBF")) << i;
        EXPECT_FALSE(sys::file_exists("C:\\TAGS.MDX")) << i;
    }
}

}  // namespace
}  // namespace dbase_test
