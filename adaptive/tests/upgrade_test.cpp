// AI_SETUP and AI_CURVE of the older layouts brought to the current one at
// mode entry, in the reference folder and the LOG folder, and the upgrade
// that cannot finish leaving the tables as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adaptive_fixture.h"
#include "typedb/table_steps.h"

namespace {

// Makes tables of the older layouts by leaving fields out of the current ones, then runs the
// mode-entry functions over them and looks at the result through raw tables and file bytes. The
// check functions work on the reference folder and the open_log functions on the LOG folder. Each
// upgrade test first calls old_tables, which leaves two live records and one deleted in each
// table.
class Upgrade : public AdaptiveTest {
  protected:
    // The current layout less the fields named.
    static std::vector<dbase::FieldInfo> without(std::span<const FieldDef> fields,
                                                 std::initializer_list<std::string> names) {
        std::vector<dbase::FieldInfo> out;
        // The fields that stay keep their current order. A name that matches no field drops
        // nothing.
        for (const dbase::FieldInfo& f : field_infos(fields))
            if (std::find(names.begin(), names.end(), f.name) == names.end()) out.push_back(f);
        return out;
    }
    static std::vector<dbase::FieldInfo> old_setup() {
        return without(ai_setup_fields(), {"AI_NX9", "AI_NR9", "AI_C9X", "AI_C9R"});
    }
    static std::vector<dbase::FieldInfo> old_curve() {
        return without(ai_curve_table_info().fields,
                       {"DATA6", "DATA7", "DATA8", "DATA9", "DATA10"});
    }
    // Three old records in each table of `folder`; the second one deleted.
    static void old_tables(const std::string& folder) {
        RawTable setup(folder + "AI_SETUP", old_setup());
        RawTable curve(folder + "AI_CURVE", old_curve());
        for (const char* name : {"ONE", "TWO", "THREE"}) {
            setup.add({{"TYPE", name}, {"AI_ON", "1"}, {"AI_NR3", "77"}, {"AI_C8R", "1"}});
            // Each value of a DATA field takes four characters, so DATA1 here holds 12, 345 and 6
            // as its first three points.
            curve.add({{"TYPE", std::string("r0") + padded_type_name(name)},
                       {"DATA1", "12  345 6   "},
                       {"DATA5", "4095"}});
        }
        for (RawTable* t : {&setup, &curve}) {
            // Record 2 is TWO, so ONE and THREE stay live on either side of it.
            t->table->go(2);
            t->table->delete_record();
            t->table->flush();
        }
    }
};

TEST_F(Upgrade, OldTablesAreRebuiltWithTheirLiveRecordsInBothFolders) {
    for (const std::string folder : {"C:\\V7\\REF\\", "C:\\HOME\\LOG\\"}) old_tables(folder);
    ASSERT_EQ(check_ai_setup_table(), 0);
    ASSERT_EQ(check_ai_curve_table(), 0);
    ASSERT_EQ(open_log_ai_setup_table(), 0);
    ASSERT_EQ(open_log_ai_curve_table(), 0);
    for (const std::string folder : {"C:\\V7\\REF\\", "C:\\HOME\\LOG\\"}) {
        SCOPED_TRACE(folder);
        // After a finished upgrade the AIS_OLD and AIC_OLD files are there, while the AIS_NEW file
        // must be gone.
        EXPECT_TRUE(sys::file_exists(folder + "AIS_OLD.DBF"));
        EXPECT_TRUE(sys::file_exists(folder + "AIC_OLD.MDX"));
        EXPECT_FALSE(sys::file_exists(folder + "AIS_NEW.DBF"));
        RawTable setup(folder + "AI_SETUP");
        RawTable curve(folder + "AI_CURVE");
        ASSERT_TRUE(setup.table && curve.table);
        EXPECT_EQ(setup.table->record_count(), 2) << "the deleted record is not copied";
        EXPECT_EQ(curve.table->record_count(), 2);
        ASSERT_TRUE(seek_type(setup.table, "THREE"));
        EXPECT_EQ(setup.table->field("AI_NR3")->to_long(), 77);
        EXPECT_EQ(setup.table->field("AI_C9R")->to_long(), 0);
        // A count the old layout lacked comes out as a right-aligned zero, not as blanks.
        EXPECT_EQ(setup.table->field("AI_NX9")->text(), "       0");
        ASSERT_TRUE(seek_key(curve.table, "r0" + padded_type_name("ONE")));
        EXPECT_EQ(curve.table->field("DATA5")->text().substr(0, 4), "4095");
        // An added curve field stays blank: 200 characters, room for 50 points of four.
        EXPECT_EQ(curve.table->field("DATA6")->text(), std::string(200, ' '));
    }
    // The curves of up to 250 points read as before.
    ASSERT_EQ(open_ai_setup_table_for_use(), 0);
    ASSERT_EQ(open_ai_curve_table_for_use(), 0);
    // 250 points fill exactly DATA1 to DATA5, the fields the old layout had, at 50 points each.
    set_type(0, "ONE", 250);
    g_typedb.loaded.setup.ai_limits_on[0][0] = 1;
    // Code 10 is the running average of kind 0, stored in the row whose key begins with "r0".
    ASSERT_EQ(read_ai_curve(g_typedb.loaded, "ONE", 0, 10), 0);
    EXPECT_EQ(run_avg(0, 0)[1], 345);
    EXPECT_EQ(run_avg(0, 0)[2], 6);
    // Point 200 is the first one of DATA5, since the four fields before it hold points 0 to 199.
    EXPECT_EQ(run_avg(0, 0)[200], 4095);
    // A current layout is left alone.
    close_ai_tables();
    const auto before = sys::read_all("C:\\V7\\REF\\AI_SETUP.DBF");
    ASSERT_EQ(check_ai_setup_table(), 0);
    EXPECT_EQ(sys::read_all("C:\\V7\\REF\\AI_SETUP.DBF"), before);
}

TEST_F(Upgrade, AnUpgradeStoppedAtTheRenameKeepsTheOnlyCopy) {
    old_tables("C:\\V7\\REF\\");
    const auto before = sys::read_all("C:\\V7\\REF\\AI_SETUP.DBF");
    // Fails just the step named "replace"; steps of other names run as usual.
    set_rebuild_fault([](const char* step) { return std::string(step) == "replace"; });
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    // The check returns 0 although the upgrade did not finish; the user learns of it from the
    // single box.
    EXPECT_EQ(check_ai_setup_table(), 0);
    // Cleared before the first ASSERT, which would leave the test early and keep the fault set for
    // later tests. The second check below also needs it gone.
    set_rebuild_fault(nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("AI_SETUP.DBF"), std::string::npos);
    EXPECT_EQ(sys::read_all("C:\\V7\\REF\\AI_SETUP.DBF"), before);
    EXPECT_FALSE(sys::file_exists("C:\\V7\\REF\\AIS_NEW.DBF"));
    // The next mode entry finishes it.
    ASSERT_EQ(check_ai_setup_table(), 0);
    RawTable setup("C:\\V7\\REF\\AI_SETUP");
    ASSERT_NE(setup.table, nullptr);
    EXPECT_EQ(setup.table->record_count(), 2);
    EXPECT_NE(setup.table->field("AI_C9R"), nullptr);
}

TEST_F(Upgrade, MissingTablesAreCreatedTheLogCopiesWithoutAQuestion) {
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        EXPECT_EQ(check_ai_setup_table(), 0);
        EXPECT_EQ(check_ai_curve_table(), 0);
        EXPECT_EQ(open_log_ai_setup_table(), 0);
        EXPECT_EQ(open_log_ai_curve_table(), 0);
        // One box for four tables: the reference AI_SETUP alone asks. The reference AI_CURVE is
        // created even though the answer was No.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "CREATE DATABASE FILE");
        EXPECT_EQ(boxes.shown()[0].text,
                  "\n\nDo you want to create AI_SETUP data files in subdir: C:\\V7\\REF\\");
    }
    EXPECT_FALSE(sys::file_exists("C:\\V7\\REF\\AI_SETUP.DBF")) << "answered No";
    EXPECT_TRUE(sys::file_exists("C:\\V7\\REF\\AI_CURVE.MDX"));
    EXPECT_TRUE(sys::file_exists("C:\\HOME\\LOG\\AI_SETUP.DBF"));
    EXPECT_TRUE(sys::file_exists("C:\\HOME\\LOG\\AI_CURVE.DBF"));
    // With the reference table declined, opening it for use gives 1, while the LOG copy still
    // opens with 0.
    EXPECT_EQ(open_ai_setup_table_for_use(), 1);
    EXPECT_EQ(open_existing_log_ai_setup_table(), 0);
    EXPECT_EQ(close_log_ai_setup_table(), 0);
}

}  // namespace
