// Which stored types are whole, from the tables alone: every way a stopped
// change leaves a type short of records is found, and nothing else.

#include <gtest/gtest.h>

#include <functional>

#include "table_fixture.h"
#include "typedb/curve_text.h"
#include "typedb/table_steps.h"
#include "typedb/type_change.h"
#include "typedb/whole_types.h"

namespace {

// In the twelve-character form of the stored keys, since the names incomplete_types() reports are
// compared with it as they are.
const std::string kTwo = padded_type_name("TWO");

// Each test starts from two types, ONE and TWO, and two curves that belong to neither, so a check
// that took every curve for a type's would report a fault here.
class WholeTypesTest : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        open_group_with_types({"ONE", "TWO"});
        // Curves of no type: a demonstration curve and a tolerance curve.
        data_base_curve("DEMO0", 0, 13, 1);
        data_base_curve("TOL", 0, 2, 1);
        ASSERT_FALSE(dbase::failed(g_typedb.tables.curve.table->flush()));
    }

    // Keyed by name, so the order in which the types are reported does not matter. An answer of
    // nullopt fails the expectation and is then treated as an empty list.
    static std::map<std::string, std::vector<std::string>> incomplete() {
        std::map<std::string, std::vector<std::string>> found;
        const auto types = incomplete_types();
        EXPECT_TRUE(types.has_value());
        for (const IncompleteType& t : types.value_or(std::vector<IncompleteType>{}))
            found[t.name] = t.faults;
        return found;
    }

    // A deletion that does not answer 0 fails the test. The assertion leaves only this helper: the
    // calling lambda and the test go on.
    static void remove(int table, const std::string& key) {
        dbase::Table* t = open_type_tables()[static_cast<std::size_t>(table)];
        ASSERT_EQ(delete_keyed_record(t, key), 0) << key;
    }
};

TEST_F(WholeTypesTest, EachRecordATypeLacksIsNamed) {
    EXPECT_TRUE(incomplete().empty());
    // Each case damages TWO and then has this image put back, so the cases do not build on one
    // another.
    const TypeImage whole = take_type_image({{kTwo}, {}}, open_type_tables());
    const struct Case {
        const char* what;
        std::function<void()> damage;
        std::vector<std::string> faults;  // of TWO; empty: it is whole
    } cases[] = {
        {"an import stopped before its phase-family records",
         [] {
             remove(TABLE_PH_SETUP, kTwo);
             for (int k = 0; k < PH_CURVE_KINDS; ++k)
                 remove(TABLE_PH_CURVE, curve_key(ph_curve_tag(k), kTwo));
         },
         {"not in PH_SETUP, PH_CURVE"}},
        {"a delete that left only the F-Ave record",
         [] {
             for (int t : {TABLE_SETUP, TABLE_S_AVE, TABLE_PH_SETUP}) remove(t, kTwo);
             // Deleted without a check of the result, unlike the PH_CURVE keys below, so a channel
             // key TWO has no record for does not fail the case.
             for (const std::string& key : type_keys(TABLE_CURVE, kTwo))
                 delete_keyed_record(g_typedb.tables.curve.table, key);
             for (const std::string& key : type_keys(TABLE_PH_CURVE, kTwo))
                 remove(TABLE_PH_CURVE, key);
         },
         {"not in V7SETUP, V7CURVE, V7S_AVE, PH_SETUP, PH_CURVE"}},
        {"a channel limit gone",
         [] { remove(TABLE_CURVE, curve_key("ld", kTwo)); },
         {"V7CURVE lacks ld"}},
        {"half of a band gone",
         [] { remove(TABLE_CURVE, curve_key("3l", kTwo)); },
         {"V7CURVE lacks 3l"}},
        // A type without a third band is whole.
        {"both halves of a band gone",
         [] {
             remove(TABLE_CURVE, curve_key("3u", kTwo));
             remove(TABLE_CURVE, curve_key("3l", kTwo));
         },
         {}},
        {"a phase-family curve gone",
         [] { remove(TABLE_PH_CURVE, curve_key("rl", kTwo)); },
         {"PH_CURVE lacks rl"}},
        {"a record deleted but not yet packed away",
         [] {
             // Marked and flushed but not packed: the record is still in the file and must count
             // as absent all the same.
             ASSERT_TRUE(seek_type(g_typedb.tables.f_ave.table, kTwo));
             ASSERT_FALSE(dbase::failed(g_typedb.tables.f_ave.table->delete_record()));
             ASSERT_FALSE(dbase::failed(g_typedb.tables.f_ave.table->flush()));
         },
         {"not in V7F_AVE"}},
        {"a limit and a phase-family limit gone",
         [] {
             remove(TABLE_CURVE, curve_key("ua", kTwo));
             remove(TABLE_PH_CURVE, curve_key("pu", kTwo));
         },
         {"V7CURVE lacks ua", "PH_CURVE lacks pu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        std::map<std::string, std::vector<std::string>> expected;
        // A whole type has no entry at all. Comparing the complete map also catches a fault
        // reported for ONE, which no case touches.
        if (!c.faults.empty()) expected[kTwo] = c.faults;
        EXPECT_EQ(incomplete(), expected);
        ASSERT_TRUE(put_type_image(whole, open_type_tables()));
    }
}

// A type's adaptive curves go with the kinds its AI_SETUP record has on;
// without that record they are no part of it.
TEST_F(WholeTypesTest, AdaptiveCurvesFollowTheKindsTheSetupHasOn) {
    {
        RawTable setup(ref("AI_SETUP"), {{"TYPE", 'C', 12},
                                         {"AI_C0X", 'N', 1},
                                         {"AI_C0R", 'N', 1},
                                         {"AI_C3X", 'N', 1},
                                         {"AI_C3R", 'N', 1}});
        setup.add({{"TYPE", "ONE"}, {"AI_C3X", "1"}});
        // Either half of a pair being on calls for both curves: AI_C0R alone asks for a0 and r0,
        // so TWO lacks a0, and AI_C3X alone makes ONE lack r3. TWO's a3 and r3 go unreported, as
        // neither half of that pair is on.
        setup.add({{"TYPE", "TWO"}, {"AI_C0R", "1"}, {"AI_C3X", "0"}});
        // Known from AI_SETUP alone, so it lacks the six other tables; with no kind on, AI_CURVE
        // is not asked for.
        setup.add({{"TYPE", "GONE"}});
        RawTable curves(ref("AI_CURVE"), {{"TYPE", 'C', 14}});
        for (const char* key : {"a3ONE", "r0TWO", "a3TWO", "r3TWO"}) curves.add({{"TYPE", key}});
    }
    const std::string all_tables = "not in V7SETUP, V7CURVE, V7F_AVE, V7S_AVE, PH_SETUP, PH_CURVE";
    EXPECT_EQ(incomplete(), (std::map<std::string, std::vector<std::string>>{
                                {padded_type_name("GONE"), {all_tables}},
                                {padded_type_name("ONE"), {"AI_CURVE lacks r3"}},
                                {kTwo, {"AI_CURVE lacks a0"}}}));
}

TEST_F(WholeTypesTest, ATableThatCannotBeReadAnswersNothing) {
    close_ref_tables();
    ASSERT_TRUE(sys::write_all(ref("V7S_AVE.DBF"), "not a table"));
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    // An empty list would say that every type is whole; nullopt keeps an unreadable table apart
    // from that.
    EXPECT_FALSE(incomplete_types().has_value());
}

}  // namespace
