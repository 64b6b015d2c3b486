// A save and a delete of the setup editor stopped at every write, on a
// station of three types in all eight tables: after the next start each
// type is as before the change or as after it, and no other type changed.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adaptive/tests/adaptive_fixture.h"
#include "changelog/tests/entry_fixture.h"
#include "changelog/tests/type_crash.h"
#include "curves/curves_state.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "setupeditor/store_type.h"
#include "setupeditor/tests/store_links.h"
#include "typedb/log_tables.h"

namespace {

// Seeds the tables with three types, then describes each change to type_crash::stop_at_every_write
// as three steps: open opens the tables and loads a type into memory, run makes the change, close
// shuts the tables again. The tests all work on system 0 of g_typedb.loaded, and every open step
// refills it through load before making its own edits. A seed from 1 to 3 picks both the name and
// the values of a type, so a record holding another type's values can be told apart.
class StoreCrashTest : public GrantedEntryTest {
  protected:
    void SetUp() override {
        GrantedEntryTest::SetUp();
        install_ai_table_links();
        // Emptied first, so that a link an earlier test put into this global cannot survive;
        // install_store_links only sets the members it names.
        g_setup_editor_links = SetupEditorLinks{};
        install_store_links(g_setup_editor_links);

        close_all();
        open_group();
        for (int seed : {1, 2, 3}) store(seed);
        // The seeded types must be on disk with the tables shut, because each change opens the
        // group itself in its open step.
        close_all();
    }
    void TearDown() override {
        close_all();
        GrantedEntryTest::TearDown();
    }

    // The seed is the index, unchecked, so a fourth type needs a new entry here. Entry 0 only
    // fills the place below seed 1. Names are padded with blanks to 12 characters, as the table
    // keys hold them.
    static const char* name_of(int seed) {
        static const char* const kNames[] = {"", kType, "TWEETER     ", "WOOFER      "};
        return kNames[seed];
    }

    // A failed ASSERT returns from this function only, and the caller goes on; the same holds for
    // store.
    static void open_group() {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);  // AI_SETUP made on the first entry
        ASSERT_EQ(open_setup_tables(), 0);
    }
    static void close_all() {
        close_setup_tables();
        close_log_ai_setup_table();
        close_log_ai_curve_table();
    }

    // System 0 holding type `seed`: every channel, the phase family, a
    // compensation and a master curve, and adaptive averages of four kinds.
    static void load(int seed) {
        set_setup_defaults();
        std::strcpy(g_typedb.loaded.type_name[0], name_of(seed));
        g_typedb.loaded.setup.POINT[0] = 120;
        preset_ph_setup(g_typedb.loaded, 0, 0);
        for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
        g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] = 1;
        // Upper and lower limits never cross: for seed 1 the upper runs from 2410 to 3009 and the
        // lower from 1210 to 1609. The period of 600 is longer than the 500 points of a channel,
        // so channel B starts at 2910 and not at channel A's 2410.
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i) {
            g_typedb.loaded.curves.upper_limit_x[i] =
                static_cast<std::int16_t>(2400 + seed * 10 + i % 600);
            g_typedb.loaded.curves.lower_limit_x[i] =
                static_cast<std::int16_t>(1200 + seed * 10 + i % 400);
        }
        for (int i = 0; i < 500; ++i) {
            g_typedb.loaded.curves.co_curve[i] = g_typedb.loaded.curves.upper_limit_x[i];
            g_typedb.loaded.curves.master_ref_curve[i] =
                static_cast<std::int16_t>(2000 + seed + i % 50);
        }
        // These flags have to agree with the curves store writes: the compensation and the master
        // curve exist, the others do not.
        g_typedb.loaded.has_comp_curve[0][0] = g_typedb.loaded.has_master_curve[0][0] = 1;
        g_typedb.loaded.has_master_test[0][0] = g_typedb.loaded.has_master_comp[0][0] =
            g_typedb.loaded.has_out_comp_curve[0][0] = 0;
        g_typedb.loaded.has_best_fit = 0;
        // With adaptive limits on, a save asks about each channel whose limits changed. The save
        // test scripts no answers, so this stays 0.
        g_typedb.loaded.setup.AI_ON[0] = 0;
        for (int k = 0; k < 4; ++k) {
            g_typedb.loaded.setup.ai_kind_available[0][k] = 1;
            g_typedb.loaded.setup.ai_count_x[0][k] = 100 * seed + k;
            // The four kinds lie one after another, 500 points each. For seed 1 every U point is
            // 2001 and every R point 2101.
            std::fill_n(g_typedb.loaded.curves.ai_ave_U_data[0] + k * 500, 500,
                        static_cast<std::int16_t>(2000 + seed));
            std::fill_n(g_typedb.loaded.curves.ai_ave_R_data[0] + k * 500, 500,
                        static_cast<std::int16_t>(2100 + seed));
        }
        for (int i = 0; i < 30; ++i)
            g_typedb.loaded.setup.tol[0][0][i] = static_cast<std::int16_t>(2040 + seed);
    }

    static void store(int seed) {
        load(seed);
        // The same name goes to the writers and, through load, into type_name; the two must match,
        // since the setup record takes its name from memory.
        const char* name = name_of(seed);
        write_type_tables(name);
        data_base_curve(name, 0, 0, 1);   // dc
        data_base_curve(name, 0, 21, 1);  // ma
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, name), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, name), 0);
    }
};

// The edits touch setup values, limits, the master curve and an adaptive count, so that old and
// new state differ in more than one table. The new upper limits, 3000 to 3008 over all four
// channels, stay above the lower ones.
TEST_F(StoreCrashTest, ASaveStoppedAtAnyWriteLeavesTheTypeAsBeforeOrAfter) {
    type_crash::Change save;
    save.open = [] {
        open_group();
        load(1);
        g_typedb.loaded.setup.SWEEP_TIME[0] = 35;
        for (int i = 0; i < 2000; ++i)
            g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(3000 + i % 9);
        for (int i = 0; i < 500; ++i) g_typedb.loaded.curves.master_ref_curve[i] = 2222;
        g_typedb.loaded.setup.ai_count_x[0][2] = 7;
        g_typedb.manager.demo_data_kinds[0] = 1;  // the save stores the demo curve of channel A too
    };
    save.run = [] { save_as_reference(g_typedb.loaded); };
    save.close = [] { close_all(); };
    EXPECT_GT(type_crash::stop_at_every_write(save), 100);
}

// The question to the user belongs to confirm_delete_type, which is not called here, so no box
// needs an answer.
TEST_F(StoreCrashTest, ADeleteStoppedAtAnyWriteLeavesTheTypeWholeOrGone) {
    type_crash::Change del;
    del.open = [] {
        open_group();
        load(2);
    };
    del.run = [] { delete_whole_type(g_typedb.loaded); };
    del.close = [] { close_all(); };
    EXPECT_GT(type_crash::stop_at_every_write(del), 50);
}

// The other changes of the editor go the same way; every third write.
TEST_F(StoreCrashTest, CurveSavesAndDeletesStoppedPartWayAreUndone) {
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"save as best fit", [] { save_curve_as(g_typedb.loaded, CurveChoice::BestFit); }},
        {"delete the compensation curve",
         [] {
             // The script lives inside the run step, so each repetition of the deletion finds a
             // fresh Yes for its question.
             BoxScript yes;
             yes.answer(BoxAnswer::Yes);
             delete_single_curve(g_typedb.loaded, ids::delete_parameters::kDeleteCompensation);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type_crash::Change change;
        change.open = [] {
            open_group();
            load(3);
            // Saving a curve asks which limit to use when channel A's two limits differ, as they
            // do after load(3), with 2430 against 1230 at the first point. Making them equal keeps
            // the best-fit case free of a box.
            for (int i = 0; i < 500; ++i)
                g_typedb.loaded.curves.lower_limit_x[i] = g_typedb.loaded.curves.upper_limit_x[i];
        };
        change.run = c.run;
        change.close = [] { close_all(); };
        EXPECT_GT(type_crash::stop_at_every_write(change, 3), 5);
    }
}

}  // namespace
