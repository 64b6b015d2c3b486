/*
 * Checks the text that keeps one default type name a line for three systems. format_default_types
 * builds it from the loaded type names and falls back to the defaults held, and
 * parse_default_types fills g_typedb.default_type_name from it. Names are written filled with
 * blanks and read back without the trailing ones.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "typedb/default_types.h"
#include "typedb/text_fields.h"

namespace {

class DefaultTypesTest : public TypeDbState {};

TEST_F(DefaultTypesTest, NamesRoundTripOneALine) {
    struct Case {
        const char* names[3];
        const char* read[3];
    } cases[] = {
        {{"SPEAKER     ", "TWO WORDS   ", "ABCDEFGHIJKL"},
         {"SPEAKER", "TWO WORDS", "ABCDEFGHIJKL"}},
        {{"", "SECOND      ", "THIRD       "}, {"", "SECOND", "THIRD"}},
        {{"A B C       ", "", ""}, {"A B C", "", ""}},
    };
    for (const Case& c : cases) {
        // An empty loaded name falls back to the default, so names parsed in the case before would
        // otherwise turn up in this one's text.
        for (auto& name : g_typedb.default_type_name) name[0] = '\0';
        for (int s = 0; s < 3; ++s) copy_text(g_typedb.loaded.type_name[s], NAME_SIZE, c.names[s]);
        std::string text = format_default_types();
        EXPECT_EQ(text, std::string(c.names[0]) + "\n" + c.names[1] + "\n" + c.names[2] + "\n");
        parse_default_types(text);
        for (int s = 0; s < 3; ++s) EXPECT_STREQ(g_typedb.default_type_name[s], c.read[s]) << s;
    }
}

// The default a system keeps is written as the type choice leaves a name,
// filled with blanks to 12 characters; a type stored nowhere is not taken.
TEST_F(DefaultTypesTest, ASystemWithoutATypeKeepsItsDefault) {
    parse_default_types("FIRST\r\nSECOND\r\n\r\n");
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "");
    copy_text(g_typedb.loaded.type_name[1], NAME_SIZE, "NEW         ");
    copy_text(g_typedb.loaded.type_name[2], NAME_SIZE, "");
    EXPECT_EQ(format_default_types(), "FIRST       \nNEW         \n\n");
    const auto stored_nowhere = [](std::string_view) { return false; };
    // The predicate refuses NEW, so system 1 falls back to SECOND. FIRST stays although the
    // predicate would refuse it too: a default is written without that check.
    EXPECT_EQ(format_default_types(stored_nowhere), "FIRST       \nSECOND      \n\n");
}

TEST_F(DefaultTypesTest, ReadingAcceptsCrLfAndShortFiles) {
    // The text below has two lines, and the missing third must clear this name.
    copy_text(g_typedb.default_type_name[2], NAME_SIZE, "STALE");
    parse_default_types("FIRST   \r\nA NAME LONGER THAN TWELVE\r\n");
    EXPECT_STREQ(g_typedb.default_type_name[0], "FIRST");
    EXPECT_STREQ(g_typedb.default_type_name[1], "A NAME LONGE");
    EXPECT_STREQ(g_typedb.default_type_name[2], "");
}

}  // namespace

// A byte-order mark is no part of the first name, and a lone CR ends a line.
TEST_F(DefaultTypesTest, ReadingAcceptsAByteOrderMarkAndLoneCr) {
    // The mark is a string literal of its own because the F of FIRST would otherwise be read as a
    // further hex digit of \xBF. The last text also mixes the line ends and leaves its last line
    // open.
    for (const char* text : {"\xEF\xBB\xBF"
                             "FIRST\r\nSECOND\r\nTHIRD\r\n",
                             "FIRST\rSECOND\rTHIRD\r",
                             "\xEF\xBB\xBF"
                             "FIRST\rSECOND\nTHIRD"}) {
        SCOPED_TRACE(text);
        parse_default_types(text);
        EXPECT_STREQ(g_typedb.default_type_name[0], "FIRST");
        EXPECT_STREQ(g_typedb.default_type_name[1], "SECOND");
        EXPECT_STREQ(g_typedb.default_type_name[2], "THIRD");
    }
}
