// Type name patterns and the first-match search.

#include <gtest/gtest.h>

#include "transfer/patterns.h"
#include "transfer_fixture.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// Blanks at the end of pattern and name do not count, which is why an empty pattern matches twelve
// blanks. A '*' accepts no further characters, so "AB*" matches "AB", but a lone '*' still refuses
// a name that is all blanks.
TEST(TypeNamePattern, MatchesAsTheWildcardsSay) {
    const MatchCase cases[] = {
        {"ABC", "ABC         ", true},
        {"ABC", "ABCD        ", false},
        {"ABC*", "ABC         ", true},
        {"ABC*", "ABCD", true},
        {"ABC*", "ABC_LINE_2  ", true},
        {"A*X", "ABCDEF", true},  // nothing after a '*' is looked at
        {"?BC", "XBC", true},
        {"?BC", "BC", false},
        {"AB?", "AB1", true},
        {"AB?", "AB", false},
        {"AB?", "AB12", false},
        {"AB*", "AB", true},
        {"*", "ANY NAME    ", true},
        {"*X", "ABC", true},
        {"*", "            ", false},
        {"", "            ", true},
        {"            ", "", true},
        {"", "A", false},
        {"abc", "ABC", false},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL", true},
        {"ABCDEFGHIJK?", "ABCDEFGHIJKL", true},
        {"ABCDEFGHIJKL", "ABCDEFGHIJK", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' name '" + c.name + "'");
        // The result is 0 for a match and 1 for none, the reverse of a truth value.
        EXPECT_EQ(match_type_name(c.pattern, c.name), c.matches ? 0 : 1);
    }
}

class FirstMatch : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        open_new_group();
    }
};

// The search returns 0 with the table standing on the match, 1 when there is nothing to search and
// 2 when records exist but none matches.
TEST_F(FirstMatch, EmptyTableNoMatchAndFirstInIndexOrder) {
    EXPECT_EQ(find_first_setup_match("*"), 1);
    // The names are stored out of order: "LINE?" would meet LINE2 first by record number, and only
    // the index order gives LINE1.
    for (const char* name : {"LINE2", "BETA", "LINE1"}) {
        small_type(name);
        ASSERT_EQ(write_setup_record(padded_type_name(name).c_str()), 0);
    }
    EXPECT_EQ(find_first_setup_match("GAMMA"), 2);
    EXPECT_TRUE(g_typedb.tables.setup.table->eof());
    ASSERT_EQ(find_first_setup_match("LINE?"), 0);
    char key[16];
    EXPECT_STREQ(record_key(g_typedb.tables.setup.table, 12, key), "LINE1       ");
    // No media set is open.
    EXPECT_EQ(find_first_media_match("*"), 1);
}

}  // namespace
