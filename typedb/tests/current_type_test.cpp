/*
 * Runs load_current_type on the tables of the TablesTest fixture, with the type choice, the setup
 * editor and the AI reads replaced by captureless lambdas that record into g_calls. A test sets
 * g_calls.chosen, scripts the answers to the message boxes, calls load() and then compares the
 * counts, the boxes and g_typedb.loaded.setup. Types that must already exist are written first
 * through store_type.
 */
#include <gtest/gtest.h>

#include "table_fixture.h"
#include "typedb/current_type.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/setup_table.h"

namespace {

// What the linked services of other subsystems were asked.
struct Calls {
    const char* chosen = nullptr;  // null: the type choice is cancelled
    int editor = 0;
    int ai_reads = 0;
    // -1 marks a hook that did not run, since 0 is a group number too.
    int edit_state_last_group = -1;
};
Calls g_calls;

class CurrentTypeTest : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        // g_calls outlives a test, so it is cleared before each one.
        g_calls = Calls{};
        open_new_setup_group();
    }

    static void load() {
        TypeLoadSteps steps;
        steps.choose_setup_type = [](int) -> char {
            if (!g_calls.chosen) return 'X';
            // The choice hands its name over in type_name[0], blank-filled, before it returns 'C';
            // a cancelled choice returns 'X' and leaves the name alone.
            copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(g_calls.chosen));
            return 'C';
        };
        steps.run_setup_editor = [](ui::Window*) { ++g_calls.editor; };
        steps.read_ai_setup_record = [](const char*, int) -> std::int16_t {
            // Both AI readers add to one counter, and the comma expression then returns 0.
            return ++g_calls.ai_reads, 0;
        };
        steps.read_ai_curves = [](const char*, int) -> std::int16_t {
            return ++g_calls.ai_reads, 0;
        };
        steps.reset_edit_state_for_loaded_type = [](int g) { g_calls.edit_state_last_group = g; };
        load_current_type(nullptr, steps);
    }

    void store_type(const char* name, bool with_curves) {
        set_setup_defaults();
        // 250 differs from the 500 points of the defaults, so a test that finds 250 after a load
        // knows the defaults were not used.
        g_typedb.loaded.setup.POINT[0] = 250;
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(name));
        ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);
        if (with_curves) {
            ASSERT_EQ(write_limit_curves(g_typedb.loaded.type_name[0]), 0);
        }
        set_setup_start_values();
    }
};

TEST_F(CurrentTypeTest, CancelledChoiceLoadsNothing) {
    load();
    EXPECT_EQ(g_calls.editor, 0);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 0);
}

TEST_F(CurrentTypeTest, NewNameIsCreatedFromTheDefaultsOnYes) {
    g_calls.chosen = "BRAND NEW";
    {
        // The inner scope ends this script before the Yes script below is set up.
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        load();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "CREATE NEW TYPE");
        EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to create the new type: BRAND NEW");
        EXPECT_EQ(g_calls.editor, 0);
        EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 0);
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    load();
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 500);
    // Still one after two loads: the refused creation did not open the editor.
    EXPECT_EQ(g_calls.editor, 1);
}

TEST_F(CurrentTypeTest, StoredTypeIsLoadedFromEveryTable) {
    store_type("STORED", true);
    g_calls.chosen = "STORED";
    BoxScript boxes;
    load();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 250);
    EXPECT_EQ(g_typedb.loaded.setup.PH_P_DELAY[0][0], 60);  // no PH_SETUP record: the defaults
    EXPECT_EQ(g_calls.ai_reads, 2);
    EXPECT_EQ(g_calls.edit_state_last_group, GROUP_R23);
    EXPECT_EQ(g_calls.editor, 1);
}

TEST_F(CurrentTypeTest, MissingLimitCurveIsFatal) {
    store_type("NOCURVES", false);
    g_calls.chosen = "NOCURVES";
    BoxScript boxes;
    boxes.answer(BoxAnswer::Cancel);  // closed without OK: the load goes on
    load();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
    EXPECT_EQ(boxes.shown()[0].text, "-dset 2, ERROR in read V7CURVE.DBF file !!!");
}

}  // namespace
