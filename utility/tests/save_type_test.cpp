// Save Type from the statistics window on a station with every table, the
// adaptive tables and the real change log: what is stored is the type as the
// job loaded it, the limits as shown and the adaptive data as chosen, read
// back as the Run mode reads a type; a failed write leaves the old type; the
// name and the dialog's boxes keep what the engineer chose.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adaptive/tests/adaptive_fixture.h"
#include "changelog/recovery.h"
#include "changelog/tests/entry_fixture.h"
#include "changelog/tests/type_crash.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "graph/graph_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "resources/utility_ids.h"
#include "resources/utility_windows3_ids.h"
#include "resources/utility_windows_ids.h"
#include "typedb/curve_text.h"
#include "typedb/table_steps.h"
#include "typedb/typedb_state.h"
#include "utility/gui/limit_windows.h"
#include "utility/gui/save_type_dialog.h"
#include "utility/gui/stat_driver.h"
#include "utility/gui/stat_windows.h"
#include "utility/save_type.h"
#include "utility/testing/stat_file_builder.h"
#include "utility/utility_state.h"

namespace {

namespace t = ui::testing;

// Curves keep each kind in a block of 500 entries, so these 200 points fill the front of a block:
// kind 1 lies at 500 to 699, kind 2 at 1000 to 1199.
constexpr int kPoints = 200;
using ids::save_type::kName;
using ids::save_type::kOk;
using ids::save_type::kResetA;
using ids::save_type::kResetB;
using ids::save_type::kSaveA;
using ids::save_type::kSaveB;
using ids::save_type::kSaveR23;

// SetUp stores one type with adaptive data and keeps a copy of its set-up in stored_. A test then
// calls start_channel_a_job(), which makes the working set-up differ from that copy, saves by
// function, dialog or window, and looks at the result either raw through stored_records() or as
// the program reads it through load_as_run(). The difference between copy and working memory is
// what shows which of the two a save wrote.
class SaveType : public GrantedEntryTest {
  protected:
    void SetUp() override {
        GrantedEntryTest::SetUp();
        // The tables are closed first and opened again below, so that they are opened with the
        // adaptive links already installed.
        close_ref_tables();
        install_adaptive_links();
        {
            // Yes answers are queued for the questions that opening the tables may ask. The block
            // ends the script before a test makes its own BoxScript.
            BoxScript yes;
            for (int i = 0; i < 6; ++i) yes.answer(BoxAnswer::Yes);
            ASSERT_EQ(open_setup_tables(), 0);
        }
        make_stored_type();
        // Stored as 1 here and cleared by start_channel_a_job(): reading 1 back after a save shows
        // that the stored set-up was written and not the restricted working one.
        g_typedb.loaded.setup.PULS_ON[0][0] = 1;
        // Kind B's adaptive data as the type has them stored.
        g_typedb.loaded.setup.AI_ON[0] = 1;
        // Kinds 1 and 2 get different counts (7 and 3) and different averages (1111 and 2222), so
        // data that lands under the wrong kind is noticed.
        g_typedb.loaded.setup.ai_kind_available[0][1] = g_typedb.loaded.setup.ai_limits_on[0][1] =
            1;
        g_typedb.loaded.setup.ai_count_x[0][1] = g_typedb.loaded.setup.ai_count_r[0][1] = 7;
        g_typedb.loaded.setup.ai_kind_available[0][2] = g_typedb.loaded.setup.ai_limits_on[0][2] =
            1;
        g_typedb.loaded.setup.ai_count_x[0][2] = g_typedb.loaded.setup.ai_count_r[0][2] = 3;
        for (int i = 0; i < kPoints; ++i) {
            g_typedb.loaded.curves.ai_ave_U_data[0][500 + i] =
                g_typedb.loaded.curves.ai_ave_R_data[0][500 + i] = 1111;
            g_typedb.loaded.curves.ai_ave_U_data[0][1000 + i] =
                g_typedb.loaded.curves.ai_ave_R_data[0][1000 + i] = 2222;
        }
        // The four writes and the copy into stored_ below come from the same memory with nothing
        // changed between them, so the tables and the copy start out equal.
        write_setup_record(kType);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, kType), 0);
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, kType), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, kType), 0);
        // A copy, not a reference: the jobs change the loaded set-up while this one has to keep
        // the groups and switches as stored.
        stored_ = std::make_unique<TypeSetup>(g_typedb.loaded.setup);
    }
    // The adaptive tables and their change log tables were added by this fixture, so they are
    // closed here before the base class takes its own station down.
    void TearDown() override {
        close_ai_tables();
        close_log_ai_setup_table();
        close_log_ai_curve_table();
        GrantedEntryTest::TearDown();
    }

    static void install_adaptive_links() {
        install_ai_table_links();
        install_ai_change_log_links();
    }

    // A job on channel A alone: the type as loaded kept, the working set-up
    // restricted, and the statistics of five records.
    void start_channel_a_job() {
        // The job borrows the fixture's copy and does not own it. A save goes through this pointer
        // in both directions: it takes the type's own set-up from there and, when it succeeds,
        // leaves the new adaptive counts in it.
        g_utility.stored_setup = stored_.get();
        for (int g = 0; g < GROUP_COUNT; ++g)
            g_typedb.loaded.setup.group_enabled[0][g] = g == GROUP_A;
        // Now opposite to the stored value of 1, see SetUp().
        g_typedb.loaded.setup.PULS_ON[0][0] = 0;
        // The number of included records becomes the adaptive count of a seeded kind, which is why
        // the tests look for 5 in ai_count_x and ai_count_r.
        g_utility.stat_included = 5;
        // The other statistic curves are zero, so only the Mean can bring values of 1500 and up
        // into the averages. The Mean repeats after 100 points: point 0 is 1500, point 150 is
        // 1550.
        g_utility.stat_curves.assign(kStatCurveCount, 0);
        for (int i = 0; i < kPoints; ++i)
            g_utility.stat_curves[STAT_MEAN + i] = static_cast<std::int16_t>(1500 + i % 100);
    }

    // Every record of a type in the tables a save writes, field by field.
    static std::vector<std::string> stored_records(const std::string& type) {
        // A record that is not found adds no line, so comparing two of these lists also catches
        // records that were added or deleted, not just changed fields. Tables that are not open
        // add nothing either, so they have to be open for a comparison to mean anything.
        std::vector<std::string> out;
        auto dump = [&](dbase::Table* t, const std::string& key) {
            if (!t || !seek_key(t, key)) return;
            std::string r = key + ":";
            // Starts at field 2; the key the record was sought by stands in front of the text
            // instead of field 1.
            for (int i = 2; i <= t->field_count(); ++i) r += t->field(i)->text() + "|";
            out.push_back(r);
        };
        dump(g_typedb.tables.setup.table, type);
        // Curve records are keyed by a two-letter tag followed by the padded type name, so one
        // type owns a whole row of records in the same table.
        for (const char* tag : {"ua", "la", "ub", "lb", "uc", "lc", "ud", "ld", "2u", "2l", "3u",
                                "3l", "4u", "4l", "hu", "hl"})
            dump(g_typedb.tables.curve.table, std::string(tag) + type);
        dump(g_typedb.tables.ph_setup.table, type);
        for (const char* tag : {"pu", "pl", "tu", "tl", "nu", "bu", "bl", "ru", "rl"})
            dump(g_typedb.tables.ph_curve.table, std::string(tag) + type);
        dump(g_adaptive.ai_setup_table, type);
        for (const char* tag : ai_curve_tags()) dump(g_adaptive.ai_curve_table, tag + type);
        return out;
    }

    // The type read as the Run mode reads it, into system 0.
    static void load_as_run(const char* type) {
        // Overwrites system 0's set-up and curves in memory, so whatever a test wants to compare
        // with must be copied beforehand. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_EQ(read_setup_of_type(type, 0, 0), 0);
        read_curves_of_type(type, 0, 0, 0);
        read_ph_setup_record(type, 0, 0);
        read_ph_curves(type, 0);
        ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, type, 0), 0);
        ASSERT_EQ(read_ai_curves(g_typedb.loaded, type, 0), 0);
    }

    // The writers name the records after system 0's type.
    static void store_type_as(const char* type) {
        // The name in memory is swapped for the writes and put back after them, so a test can
        // store a second type, or store one while the loaded name is blank. The name passed must
        // already be padded to 12 characters, as in "OTHER" with seven blanks. The adaptive
        // records are not written here.
        char kept[NAME_SIZE];
        std::memcpy(kept, g_typedb.loaded.type_name[0], NAME_SIZE);
        std::strcpy(g_typedb.loaded.type_name[0], type);
        ASSERT_EQ(write_setup_record(type), 0);
        ASSERT_EQ(write_limit_curves(type), 0);
        ASSERT_EQ(write_ph_setup_record(type), 0);
        ASSERT_EQ(write_ph_curves(type), 0);
        std::memcpy(g_typedb.loaded.type_name[0], kept, NAME_SIZE);
    }

    // Starts from the state the dialog opens with: every Reset on and nothing selected for
    // seeding. A test then switches single kinds, where index 0 is channel A and index 1 channel
    // B.
    static SaveTypeChoices choices(const char* name) {
        SaveTypeChoices c;
        c.name = name;
        for (bool& r : c.reset) r = true;
        return c;
    }

    // Must live as long as a job runs, since g_utility.stored_setup points into it.
    std::unique_ptr<TypeSetup> stored_;
    t::Driver drv;
};

// One save takes three kinds through the three possible outcomes: kind 0 is seeded from the
// statistics, kind 1 keeps its stored data, and kind 2 is reset to nothing.
TEST_F(SaveType, TheSavedTypeIsTheStoredOneWithTheLimitsShownAndTheSeeding) {
    start_channel_a_job();
    g_typedb.loaded.curves.upper_limit_x[5] = 3333;  // a new limit point
    // Copied now because load_as_run() reads the stored limits into the same array; comparing the
    // array with itself would prove nothing.
    const std::vector<std::int16_t> upper(g_typedb.loaded.curves.upper_limit_x,
                                          g_typedb.loaded.curves.upper_limit_x + kPoints);
    SaveTypeChoices c = choices("SPEAKER");
    c.select[0] = true;
    c.reset[1] = false;  // B keeps its data
    BoxScript boxes;
    ASSERT_EQ(save_utility_type(g_typedb.loaded, c), SaveTypeResult::Saved);
    // Saving under the type's own name succeeds without a question or a message.
    EXPECT_TRUE(boxes.shown().empty());
    // The window goes on with the job's set-up.
    EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][GROUP_B], 0);
    // The new count reaches both sets of memory, the job's working set-up here and the stored copy
    // below, while the groups of the two stay different.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][0], 5);
    EXPECT_EQ(stored_->group_enabled[0][GROUP_B], 1);
    EXPECT_EQ(stored_->ai_count_r[0][0], 5);
    EXPECT_NE(log_text().find("Type: SPEAKER"), std::string::npos);
    // A reset kind leaves no run flag and no averages in the tables.
    ASSERT_TRUE(seek_type(g_adaptive.ai_setup_table, kType));
    EXPECT_EQ(g_adaptive.ai_setup_table->field("AI_C2R")->to_long(), 0);
    EXPECT_FALSE(seek_key(g_adaptive.ai_curve_table, std::string("a2") + kType));

    // Clears the averages of all kinds so that the values found after load_as_run() can only have
    // come from the tables.
    std::memset(g_typedb.loaded.curves.ai_ave_U_data[0], 0, AI_KINDS * 500 * sizeof(std::int16_t));
    std::memset(g_typedb.loaded.curves.ai_ave_R_data[0], 0, AI_KINDS * 500 * sizeof(std::int16_t));
    load_as_run(kType);
    for (int g = GROUP_A; g <= GROUP_D; ++g)
        EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][g], 1) << g;
    // The job had this at 0; 1 is the type's own value from stored_.
    EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1);
    EXPECT_EQ(std::vector<std::int16_t>(g_typedb.loaded.curves.upper_limit_x,
                                        g_typedb.loaded.curves.upper_limit_x + kPoints),
              upper);
    // It was stored as 1. Seeding makes kind 0 available with its averages and count but does not
    // switch its limits on, and the type's adaptive switch comes back off.
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][0], 5);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 5);
    // Kind 1 had its Reset taken away, so its count of 7 survives; kind 2 was reset and is no
    // longer available.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][1], 7);
    EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][2], 0);
    // The Mean of channel A must be in both average curves of kind 0. The last check looks at kind
    // 1's block, 500 entries further on, which still holds its 1111.
    for (int i = 0; i < kPoints; ++i) {
        ASSERT_EQ(g_typedb.loaded.curves.ai_ave_U_data[0][i], 1500 + i % 100) << i;
        ASSERT_EQ(g_typedb.loaded.curves.ai_ave_R_data[0][i], 1500 + i % 100) << i;
        ASSERT_EQ(g_typedb.loaded.curves.ai_ave_R_data[0][500 + i], 1111) << i;
    }
}

// Each round closes one table so that its write fails, then checks that neither the loaded set-up,
// the averages, the stored copy nor the records on disk kept a part of the save.
TEST_F(SaveType, AFailedWriteLeavesTheStoredTypeAndTheMemoryAsTheyWere) {
    struct Case {
        const char* table;
        const TableSlot* slot;
        const char* message;
    } cases[] = {
        {"AI_CURVE", &ai_curve_table_info().main, "ERROR in write AI_LIMIT.DBF file"},
        {"PH_SETUP", &ph_setup_table_info().main, "ERROR in write PH_SETUP.DBF file"},
        {"PH_CURVE", &ph_curve_table_info().main, "ERROR in write PH_LIMIT.DBF file"},
    };
    // Taken while all tables are open; every round must come back to exactly this list.
    const std::vector<std::string> before = stored_records(kType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        start_channel_a_job();
        // A copy of the whole set-up after the job has restricted it: the failed save has to
        // return to the job's state, not to the type's.
        const TypeSetup memory = g_typedb.loaded.setup;
        // All nine blocks of 500, so a seeding that was begun in one kind and not taken back shows
        // up wherever it lies.
        const std::vector<std::int16_t> averages(g_typedb.loaded.curves.ai_ave_R_data[0],
                                                 g_typedb.loaded.curves.ai_ave_R_data[0] + 500 * 9);
        // With its table closed the save cannot write this part, while the tables of the other
        // parts are still open.
        close_table_slot(*c.slot);
        SaveTypeChoices choice = choices("SPEAKER");
        choice.select[0] = true;
        {
            BoxScript boxes;
            EXPECT_EQ(save_utility_type(g_typedb.loaded, choice), SaveTypeResult::Failed);
            ASSERT_FALSE(boxes.shown().empty());
            // The last box names the type without its padding, says that it is unchanged and gives
            // the message of the table that failed.
            EXPECT_EQ(boxes.shown().back().text,
                      "Type SPEAKER was not saved: it is as it was before.\n" +
                          std::string(c.message) + "\nThe program goes on.");
        }
        EXPECT_EQ(std::memcmp(memory.group_enabled, g_typedb.loaded.setup.group_enabled,
                              sizeof memory.group_enabled),
                  0);
        EXPECT_EQ(std::memcmp(memory.ai_count_r, g_typedb.loaded.setup.ai_count_r,
                              sizeof memory.ai_count_r),
                  0);
        EXPECT_EQ(std::memcmp(memory.ai_kind_available, g_typedb.loaded.setup.ai_kind_available,
                              sizeof memory.ai_kind_available),
                  0);
        EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], memory.AI_ON[0]);
        EXPECT_EQ(std::vector<std::int16_t>(g_typedb.loaded.curves.ai_ave_R_data[0],
                                            g_typedb.loaded.curves.ai_ave_R_data[0] + 500 * 9),
                  averages);
        // The stored copy would hold 5 if the seeding had been left in it.
        EXPECT_EQ(stored_->ai_count_r[0][0], 0);
        {
            BoxScript quiet;
            for (int i = 0; i < 6; ++i) quiet.answer(BoxAnswer::Yes);
            // The table closed above has to be open again before stored_records() runs, since it
            // passes over a closed table and the lists would then differ for that reason alone.
            close_ref_tables();
            ASSERT_EQ(open_setup_tables(), 0);
        }
        EXPECT_EQ(stored_records(kType), before);
    }
}

// Writes that stop part way and stay stopped, as on a disk that fills up:
// the undo cannot write either and says so, and the next start puts the
// type back.
TEST_F(SaveType, AnUndoThatCannotWriteIsShownAndTheNextStartPutsTheTypeBack) {
    const std::vector<std::string> before = stored_records(kType);
    SaveTypeChoices c = choices("SPEAKER");
    c.select[0] = true;
    // Ends the session as a crash would and opens the tables anew, with a script at hand for boxes
    // that opening may show.
    auto reopen = [] {
        BoxScript quiet;
        type_crash::crash_close();
        ASSERT_EQ(open_setup_tables(), 0);
    };
    // The tables are closed before the station's files are copied, and the copy is what both saves
    // of this test start from.
    type_crash::crash_close();
    type_crash::StationFiles start;
    start.take();
    // Opening comes before the counter is read below, so the writes that opening makes are not
    // counted as part of the save.
    reopen();
    // A whole save counts the writes; the second stops half way.
    const std::uint64_t first = dbase::detail::write_count();
    start_channel_a_job();
    g_typedb.loaded.curves.upper_limit_x[5] = 3333;
    {
        BoxScript quiet;
        ASSERT_EQ(save_utility_type(g_typedb.loaded, c), SaveTypeResult::Saved);
    }
    // The counter runs on, so the difference is the number of writes of this one save. If it were
    // 60, the second save would be stopped after 30.
    const long writes = static_cast<long>(dbase::detail::write_count() - first);
    type_crash::crash_close();
    // Put back while the tables are closed. The second save must find the same files and the same
    // changed limit point as the first, otherwise half of the counted writes would not be the
    // middle of it.
    start.put_back();
    reopen();
    start_channel_a_job();
    g_typedb.loaded.curves.upper_limit_x[5] = 3333;
    // Stays in force after the failure, so the undo runs into it as well; it is lifted with -1
    // further down.
    dbase::detail::stop_writes_after(writes / 2);
    {
        BoxScript boxes;
        EXPECT_EQ(save_utility_type(g_typedb.loaded, c), SaveTypeResult::Failed);
        bool said = false;
        // Either of the two wordings will do, in whichever box it appears.
        for (const BoxRequest& b : boxes.shown())
            said = said ||
                   b.text.find("the next start of the program puts it back") != std::string::npos ||
                   b.text.find("It is put back at the next start of the program.") !=
                       std::string::npos;
        EXPECT_TRUE(said);
    }
    // The mark left on disk is what tells the next start that a change was not finished.
    EXPECT_TRUE(change_mark_exists());
    type_crash::crash_close();
    // Writing has to be possible again before the recovery below, which must write to put the type
    // back.
    dbase::detail::stop_writes_after(-1);
    // Called directly, in the place of a program start, with the tables still closed; they are
    // opened after it so that they show the repaired files.
    EXPECT_TRUE(changelog::finish_unfinished_change(g_app.home_path));
    reopen();
    EXPECT_EQ(stored_records(kType), before);
}

// Save Type stopped at every fifth write: the type as before or after.
TEST_F(SaveType, ASaveStoppedPartWayIsUndoneAtTheNextStart) {
    // Closes what SetUp() opened, because save.open opens the tables itself.
    type_crash::crash_close();
    type_crash::Change save;
    // Sets up the same job and the same changed limit point whenever it is called, so that a
    // stopped save can be compared with a whole one.
    save.open = [this] {
        BoxScript quiet;
        ASSERT_EQ(open_setup_tables(), 0);
        start_channel_a_job();
        g_typedb.loaded.curves.upper_limit_x[5] = 3333;
    };
    // The result of the save is not looked at, since a save that was stopped may well report a
    // failure; what counts is the state of the type afterwards.
    save.run = [] {
        SaveTypeChoices c = choices("SPEAKER");
        c.select[0] = true;
        save_utility_type(g_typedb.loaded, c);
    };
    // The lower bound keeps the test from passing on a save that was hardly interrupted.
    EXPECT_GT(type_crash::stop_at_every_write(save, 5), 10);
    BoxScript quiet;
    ASSERT_EQ(open_setup_tables(), 0);
}

// The rounds cover names that are refused outright, a name that exists with the question answered
// No, a new name, and the existing name with the question answered Yes.
TEST_F(SaveType, TheNameIsCheckedWholeAndAnotherTypeIsOverwrittenOnlyWhenAsked) {
    store_type_as("OTHER       ");
    // The state that refused saves must leave alone. The round that overwrites OTHER comes last,
    // because after it this list no longer holds.
    const std::vector<std::string> other = stored_records("OTHER       ");
    struct Case {
        const char* name;
        // 0 stands for Yes and 1 for No. TOO-LONG-NAME has 13 characters, one more than a type
        // name can hold.
        int answer;  // the overwrite question: -1 none asked
        SaveTypeResult result;
    } cases[] = {
        {"A.B", -1, SaveTypeResult::Refused},           {"    ", -1, SaveTypeResult::Refused},
        {"TOO-LONG-NAME", -1, SaveTypeResult::Refused}, {"OTHER", 1, SaveTypeResult::Refused},
        {"NEW TYPE", -1, SaveTypeResult::Saved},        {"OTHER", 0, SaveTypeResult::Saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_channel_a_job();
        // A successful save leaves its new name in memory, so each round starts from the original
        // type again.
        std::strcpy(g_typedb.loaded.type_name[0], kType);
        BoxScript boxes;
        if (c.answer == 0) boxes.answer(BoxAnswer::Yes);
        if (c.answer == 1) boxes.answer(BoxAnswer::No);
        EXPECT_EQ(save_utility_type(g_typedb.loaded, choices(c.name)), c.result);
        if (c.answer >= 0) {
            // Exactly one box: the overwrite question, with no further message after a No.
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].caption, "Save Type");
        } else if (c.result == SaveTypeResult::Refused) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_NE(boxes.shown()[0].text.find("is not valid"), std::string::npos);
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        // A refusal keeps the loaded name; a successful save renames the loaded type to the new
        // name, padded to full length.
        if (c.result == SaveTypeResult::Refused) {
            EXPECT_STREQ(g_typedb.loaded.type_name[0], kType);
            EXPECT_EQ(stored_records("OTHER       "), other);
        } else {
            EXPECT_EQ(std::string(g_typedb.loaded.type_name[0]), padded_type_name(c.name));
        }
    }
    // Looked up in the table itself, to show that a refused name left no record and that the new
    // one was stored with its padding.
    EXPECT_FALSE(seek_type(g_typedb.tables.setup.table, "A.B"));
    EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, "NEW TYPE    "));
}

// Seeding a kind needs both the stored type to have it and the job to have processed it, while
// resetting depends on the stored type alone. So the reset list is the same in all three cases and
// the seeded list shrinks with the job.
TEST_F(SaveType, KindsAreOfferedByTheStoredTypeAndWhatWasProcessed) {
    // Leaves the stored type with channels B and C and, from the lines below, R-23: kinds 1, 2 and
    // 8. Phase, THD, bias and the others are out, so they may turn up in neither list.
    stored_->group_enabled[0][GROUP_A] = 0;
    stored_->group_enabled[0][GROUP_D] = 0;
    stored_->R23_ON[0][0] = 1;
    stored_->R23_CH[0][0] = 1;
    stored_->P_ON[0][0] = stored_->T_ON[0][0] = stored_->B_ON[0][0] = 0;
    stored_->filter_type[0][2] = 0;  // no C2
    g_typedb.loaded.c2_available[0] = 0;
    g_utility.stored_setup = stored_.get();
    struct Case {
        const char* job;
        std::function<void()> working;
        std::vector<int> seeded, reset;
    } cases[] = {
        {"every channel",
         [] {
             for (int g = GROUP_A; g <= GROUP_D; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
             g_typedb.loaded.setup.R23_ON[0][0] = 1;
         },
         {1, 2, 8},
         {1, 2, 8}},
        // The job switched every group but R-23 off: B is still the type's.
        {"R-23 alone",
         [] {
             // B and C are not processed here, so they can be reset but not seeded.
             g_typedb.loaded.setup.R23_ON[0][0] = 1;
             g_graph.r23_own_panel = 2;
         },
         {8},
         {1, 2, 8}},
        {"channel A alone",
         [] { g_typedb.loaded.setup.group_enabled[0][GROUP_A] = 1; },
         {},
         {1, 2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // Each case starts with nothing processed in the working set-up; its own function then
        // switches on what the job worked on. In the last case that is channel A, which the stored
        // type lacks, so nothing can be seeded.
        std::memset(g_typedb.loaded.setup.group_enabled, 0,
                    sizeof g_typedb.loaded.setup.group_enabled);
        g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
            g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 0;
        c.working();
        std::vector<int> seeded, reset;
        for (int k = 0; k < AI_KINDS; ++k) {
            if (save_kind_offered(g_typedb.loaded, k)) seeded.push_back(k);
            if (save_kind_in_type(g_typedb.loaded, k)) reset.push_back(k);
        }
        EXPECT_EQ(seeded, c.seeded);
        EXPECT_EQ(reset, c.reset);
        // Set by the R-23 case and cleared here so that it does not reach the next case or another
        // test.
        g_graph.r23_own_panel = 0;
    }
}

TEST_F(SaveType, TheDialogKeepsItsBoxesWhenTheNameIsEdited) {
    start_channel_a_job();
    std::strcpy(g_typedb.loaded.type_name[0], kType);
    // The handler is only queued here and runs while run_modal() below has the dialog open, so its
    // checks see the dialog before the save.
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(d.item_text(kName), "SPEAKER");
        EXPECT_TRUE(d.is_item_enabled(kSaveA));
        EXPECT_FALSE(d.is_item_enabled(kSaveB));  // not processed
        // Channel B was not processed but is in the stored type, so its data can be reset though
        // not seeded.
        EXPECT_TRUE(d.is_item_enabled(kResetB));
        EXPECT_FALSE(d.is_item_enabled(kSaveR23));
        for (int id : {kResetA, kResetB}) EXPECT_TRUE(d.is_checked(id));
        // Seeding A replaces its data in any case, so its Reset box stays checked and can no
        // longer be changed.
        t::click(d, kSaveA);
        EXPECT_TRUE(d.is_checked(kResetA));
        EXPECT_FALSE(d.is_item_enabled(kResetA));
        t::click(d, kResetB);
        // The point cannot be part of a type name and does not get into the field. The boxes set
        // before must survive the edit.
        t::type(d, kName, "NEW1.");
        EXPECT_EQ(d.item_text(kName), "NEW1");
        EXPECT_TRUE(d.is_checked(kSaveA));
        EXPECT_FALSE(d.is_checked(kResetB));
        t::click(d, kOk);
    });
    UtilSaveAi dialog;
    EXPECT_EQ(dialog.run_modal(), ui::IDOK);
    // The field gave NEW1; the loaded name is padded to 12 characters.
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "NEW1        ");
    load_as_run("NEW1        ");
    // Kind 0 was seeded with the job's 5 records. Kind 1 kept its 7 because its Reset was taken
    // off, and so was carried over to the new type.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 5);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][1], 7);
    // The type it was saved from is as it was.
    load_as_run(kType);
    // Kind 0 of the old type has no count and its adaptive switch is still on, so the seeding went
    // to the new name alone.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 1);
}

TEST_F(SaveType, CancelAndEscapeChangeNothing) {
    start_channel_a_job();
    const std::vector<std::string> before = stored_records(kType);
    for (bool escape : {false, true}) {
        // Captured by value because the handler runs later, inside run_modal(). A box is ticked
        // first so that there is a choice to throw away; the item with id 2 is the Cancel button.
        drv.next([escape](t::Modal& m) {
            t::click(*m.dialog(), kSaveA);
            if (escape)
                t::key(*m.dialog(), ui::VK_ESCAPE);
            else
                t::click(*m.dialog(), 2);
        });
        UtilSaveAi dialog;
        EXPECT_EQ(dialog.run_modal(), ui::IDCANCEL);
    }
    EXPECT_EQ(stored_records(kType), before);
    // The ticked box has not reached the working set-up either.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 0);
}

// --- through the statistics window -------------------------------------------------

class SaveFromTheWindow : public SaveType {
  protected:
    // Queues what to do in the next window and checks that it is the expected one. The caption and
    // the action are captured by value, since both parameters are gone by the time the window
    // opens.
    void step(const std::string& caption, std::function<void(ui::Dialog&)> act) {
        drv.next([caption, act](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            if (m.dialog()) act(*m.dialog());
        });
    }
    // Three records of the type processed on channel A by hand, the last
    // two included; `stepping` runs in the stepping window before Continue.
    // `records` in the place of the three of channel A at 100, 110, 120.
    void process_channel_a(
        std::function<void()> stepping = [] {},
        const std::vector<stat_testing::Record>& records = {}) {
        using namespace stat_testing;
        FileBuilder f;
        // Runs only when no records were passed. The three records are flat curves at 100, 110 and
        // 120, so their mean is 110 at every point.
        for (int i = 0; i < 3 && records.empty(); ++i)
            f.add(production_record("SPEAKER", "03" + std::to_string(10 + i) + "24100000", kPoints,
                                    100 + 10 * i));
        for (const Record& r : records) f.add(r);
        const std::string stat = "C:\\HOME\\V7M_STAT.DAT";
        ASSERT_TRUE(sys::write_all(stat, f.str()));
        // From here on the windows are queued in the order in which they will open; nothing runs
        // yet. A test adds the handler of its statistics window after this call and then starts it
        // all with run_stat_data_utility().
        drv.next([stat](t::Modal& m) { m.choose(stat); });
        step("List Data File", [](ui::Dialog& d) {
            t::click_item(d, ids::util_list::kList,
                          d.find_string(ids::util_list::kList, -1, "SPEAKER"));
            t::click(d, ids::util_list::kOk);
        });
        step("Statistical Data - Select Menu",
             [](ui::Dialog& d) { t::click(d, ids::how_to_process::kProcess); });
        step("Utility - Record Select", [](ui::Dialog& d) { t::click(d, ids::ask_stat::kOk); });
        step("Select Processing Ch",
             [](ui::Dialog& d) { t::click(d, ids::ask_channel::kChannelA); });
        step("Statistical Data - Collect",
             [](ui::Dialog& d) { t::click(d, ids::auto_step::kManual); });
        step("Utility - Select Limit & Background",
             [](ui::Dialog& d) { t::click(d, ids::limit_gfx::kContinue); });
        drv.next([stepping](t::Modal& m) {
            ui::Frame& fr = *m.frame();
            // After these four commands all three records are in the statistics, as the tests find
            // by the count of 3 and the mean of (100 + 110 + 120) / 3 = 110.
            for (int id : {ID_UTIL_SKIP, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE})
                fr.command(id);
            // Called with the records already included and the stepping window still open.
            stepping();
            fr.command(ID_UTIL_CONTINUE);
        });
    }
};

TEST_F(SaveFromTheWindow, AJobSavesTheTypeItLoadedWithTheSeedingAndPutsItBack) {
    // With no type name in memory, the job has to load the type of the records itself.
    std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
    // The job runs with this at 0 and must leave it at 0, which is checked after the window has
    // closed.
    g_settings.setup_access = 0;

    process_channel_a();
    drv.next([this](t::Modal& m) {
        ui::Frame& fr = *m.frame();
        fr.command(ID_UTIL_STATISTICS);
        ASSERT_TRUE(fr.command_state(ID_UTIL_SAVE).enabled);
        // Queued inside the handler, just before the command that opens the dialog; the command
        // does not return until the dialog is closed.
        step("Save Type", [](ui::Dialog& d) {
            EXPECT_TRUE(d.edit_shows(kName, d.item_text(kName))) << "the whole name shows";
            EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1);  // the type's own while it is saved
            t::click(d, kSaveA);
            t::click(d, kOk);
        });
        fr.command(ID_UTIL_SAVE);
        // Once the dialog has closed, the window goes on with the job's restricted value.
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 0);
        fr.command(ID_UTIL2_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    // Nothing left in the queue means that every expected window really opened; otherwise the
    // checks inside its handler would have been passed over in silence.
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(g_settings.setup_access, 0);
    // The job ends on the type as saved.
    for (int g = GROUP_A; g <= GROUP_D; ++g)
        EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][g], 1) << g;
    EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1);
    // The set-up that is put back at the end carries the new count of the three records, so memory
    // agrees with what was stored.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 3);

    load_as_run(kType);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][0], 3);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][1],
              0);  // B reset: every Reset box starts checked
    // The mean of the three flat curves, read back from the tables.
    for (int i = 0; i < kPoints; ++i)
        ASSERT_EQ(g_typedb.loaded.curves.ai_ave_U_data[0][i], 110) << i;
    for (int g = GROUP_A; g <= GROUP_D; ++g)
        EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][g], 1) << g;
}

// New limits from records stored on another scale than the type's: the
// Mean of channel A, replaced into its limits and saved, is stored as the
// records' mean on their stored scale (each record shown in dB SPL held its
// curve the shift of its range below it, 5.104), and the type read back
// shows the limits as the window showed the curve. The window names the mix.
TEST_F(SaveFromTheWindow, NewLimitsFromRecordsOfAnotherScaleAreStoredAsShown) {
    struct Case {
        const char* what;
        bool type_spl, records_spl;
        double sensitivity;  // the records'; the station's is 38.08
    };
    const Case cases[] = {
        {"records in dBV, the type in dB SPL", true, false, 38.08},
        {"records in dB SPL, the type in dBV", false, true, 38.08},
        {"both in dB SPL, the records on another range", true, true, 33.08},
    };
    // The codes a channel at gain range 8 (0 dBV at full scale) in dB SPL is
    // held below its stored scale: up to the next 10 dB above 94 dB + the
    // sensitivity, at 4096 codes in 80 dB.
    auto held_codes = [](double sensitivity) {
        // For 38.08, c is 132.08 and the top 140: 7.92 dB * 4096 / 80 = 405.5, cut to 405 codes.
        // For 33.08, c is 127.08 and the top 130: 2.92 dB gives 149.5, cut to 149. The clamp keeps
        // the top between 60 and 210 dB.
        const double c = 94 + sensitivity;
        const double top = 10 * std::clamp(std::ceil(c / 10), 6.0, 21.0);
        return static_cast<int>(std::trunc((top - c) * 4096 / 80));
    };
    // The type is read as every mode reads it: a channel in dB SPL on its
    // range.
    g_typedb_links.auto_range_channels = auto_range_channels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is blanked again in each round, since the round before left a type loaded and
        // the job has to load the one stored below.
        std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
        g_settings.setup_access = 0;
        for (double& m : g_settings.mic_sensitivity) m = 38.08;
        auto& su = g_typedb.loaded.setup;
        su.lin_log[0][GROUP_A] = 0;
        su.spl_scale[0][GROUP_A] = c.type_spl ? 1 : 0;
        su.spl_shift[0][GROUP_A] = 0;
        su.channel_gain[0][GROUP_A] = 8;
        // Stores the scale set above under the type's name and then puts the blank name back, so
        // the job still has to read the type.
        store_type_as(kType);

        // Channel A of record r at point j: 1000 + 5 j + kOffset[r].
        static constexpr int kOffset[3] = {0, 30, 70};
        std::vector<stat_testing::Record> records;
        for (int r = 0; r < 3; ++r) {
            // The flat curve at 0 is replaced in the next line by a slope, so that a shift along
            // the points would be noticed as well as one in level.
            stat_testing::Record rec = stat_testing::production_record(
                "SPEAKER", "03" + std::to_string(10 + r) + "24100000", kPoints, 0);
            for (int j = 0; j < kPoints; ++j) rec.curves[0].values[j] = 1000 + 5 * j + kOffset[r];
            rec.spl[0] = c.records_spl ? 1 : 0;
            for (double& s : rec.sens) s = c.sensitivity;
            records.push_back(rec);
        }
        std::vector<std::int16_t> shown;
        process_channel_a([] {}, records);
        // The handlers here capture by reference, which holds because they run inside
        // run_stat_data_utility() below, while the locals of this round still exist.
        drv.next([&](t::Modal& m) {
            ui::Frame& stats = *m.frame();
            stats.command(ID_UTIL_STATISTICS);
            EXPECT_NE(g_utility.record_scale_line.find("ChA"), std::string::npos)
                << g_utility.record_scale_line;
            // Queued before ID_UTIL_CURSOR, the command that opens the limits window.
            drv.next([&](t::Modal& limits) {
                ui::Frame& fr = *limits.frame();
                auto* v = dynamic_cast<UtilView4*>(fr.view());
                ASSERT_NE(v, nullptr);
                // The view is drawn before the curve is chosen and again after it, so that Replace
                // works on a window that shows the chosen curve.
                v->draw_now();
                g_graph.view.selected_curve = 10;  // channel A's Mean
                v->invalidate();
                v->draw_now();
                EXPECT_TRUE(fr.command(ID_UTIL4_REPLACE));
                // Keeps the Mean as the window had it, for comparison after the job has ended and
                // the type has been read again.
                shown.assign(g_utility.stat_curves.begin() + STAT_MEAN,
                             g_utility.stat_curves.begin() + STAT_MEAN + kPoints);
                for (int j = 0; j < kPoints; ++j)
                    ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[j], shown[j]) << j;
                fr.command(ID_UTIL4_EXIT);
            });
            EXPECT_TRUE(stats.command(ID_UTIL_CURSOR));
            step("Save Type", [](ui::Dialog& d) { t::click(d, kOk); });
            stats.command(ID_UTIL_SAVE);
            stats.command(ID_UTIL2_EXIT);
        });
        run_stat_data_utility(nullptr, kProcessStatistics);
        EXPECT_EQ(drv.pending(), 0u);
        // Also shows that the handler of the limits window ran to the point where the curve was
        // copied.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(kPoints));

        // Every record was included; the limits as the table holds them.
        const int records_held = c.records_spl ? held_codes(c.sensitivity) : 0;
        for (int index : {4, 5}) {
            // Reads the bare record, on its stored scale. Index 4 is the upper and 5 the lower
            // limit; Replace put the same Mean into both.
            ASSERT_EQ(read_curve_record(kType, 0, index, 0), 0);
            const std::int16_t* stored = index == 4 ? g_typedb.loaded.curves.upper_limit_x
                                                    : g_typedb.loaded.curves.lower_limit_x;
            for (int j = 0; j < kPoints; ++j) {
                // The offsets add up to 100, so at point 0 the sum is 3100 and the mean 1033 after
                // whole-number division. With records in dB SPL at 38.08 the table must hold 1033
                // + 405 = 1438, and at 33.08 it must hold 1033 + 149 = 1182.
                const int sum = 3 * (1000 + 5 * j) + 0 + 30 + 70;
                ASSERT_EQ(stored[j], sum / 3 + records_held) << "index " << index << ", " << j;
            }
        }
        // Read as a mode reads the type, the limits come back on the shown scale, so they are
        // compared with the curve of the window and not with the codes in the table.
        load_as_run(kType);
        for (int j = 0; j < kPoints; ++j) {
            ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[j], shown[j]) << j;
            ASSERT_EQ(g_typedb.loaded.curves.lower_limit_x[j], shown[j]) << j;
        }
    }
}

// A save under the type's own name writes back what the job changed, not
// what its read made of a stored value: a sweep time stored as 0, which the
// read takes as 4.2 s, stays stored as 0.
TEST_F(SaveFromTheWindow, ASaveKeepsAStoredValueItsReadRepaired) {
    std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
    dbase::Table* setup = g_typedb.tables.setup.table;
    ASSERT_TRUE(seek_type(setup, kType));
    // Written straight into the table and flushed, past the program's own writers, so that the job
    // meets the 0 when it loads the type.
    ASSERT_EQ(setup->field("SWEEP_TIME")->assign("0"), dbase::Code::ok);
    ASSERT_FALSE(dbase::failed(setup->flush()));

    process_channel_a();
    drv.next([this](t::Modal& m) {
        ui::Frame& fr = *m.frame();
        fr.command(ID_UTIL_STATISTICS);
        // In tenths of a second: the job does work with the 4.2 s, so the 0 found at the end did
        // not come from a read that left it alone.
        EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 42);
        step("Save Type", [](ui::Dialog& d) { t::click(d, kOk); });
        fr.command(ID_UTIL_SAVE);
        fr.command(ID_UTIL2_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(drv.pending(), 0u);
    // Sought again, because the job and the save have used the table since.
    ASSERT_TRUE(seek_type(setup, kType));
    EXPECT_EQ(setup->field("SWEEP_TIME")->text(), "  0");
}

// The processing windows draw the processed groups at full scale; the job's
// type keeps its own display scale all the while, so a Save Type from the
// window stores that scale and the type is drawn at it once the job ends.
TEST_F(SaveFromTheWindow, TheWindowsShowTheGroupsAtFullScaleWhileTheTypeKeepsItsOwn) {
    // Indexed by group. Groups 7 and 9 are not drawn at full scale and keep the type's range and
    // offset in the windows too.
    static constexpr bool kAtFullScale[GROUP_COUNT] = {true, true,  true, true,  true, true,
                                                       true, false, true, false, true};
    auto& su = g_typedb.loaded.setup;
    const auto set_scale = [&su](int range, int offset) {
        for (int g = 0; g < GROUP_COUNT; ++g) su.display_range[0][g] = range;
        for (int g = 0; g < GROUP_COUNT; ++g) su.display_offset[0][g] = offset;
    };
    // Range and offset differ from each other and from 0, so neither a swap nor the full-scale
    // value can pass for the type's own scale.
    set_scale(2, 1);
    store_type_as(kType);
    g_settings.setup_access = 0;
    // Looks at the fields of the set-up, which a save writes; the next helper asks shown_range()
    // and shown_offset(), which also take the full-scale flags into account.
    const auto expect_own_scale = [&su](const char* when) {
        SCOPED_TRACE(when);
        for (int g = 0; g < GROUP_COUNT; ++g) {
            EXPECT_EQ(su.display_range[0][g], 2) << g;
            EXPECT_EQ(su.display_offset[0][g], 1) << g;
        }
    };
    const auto expect_shown_at_full_scale = [](const char* when) {
        SCOPED_TRACE(when);
        for (int g = 0; g < GROUP_COUNT; ++g) {
            EXPECT_EQ(shown_range(g_typedb.loaded, 0, g), kAtFullScale[g] ? 0 : 2) << g;
            EXPECT_EQ(shown_offset(g_typedb.loaded, 0, g), kAtFullScale[g] ? 0 : 1) << g;
        }
    };

    process_channel_a([&] {
        expect_own_scale("stepping");
        expect_shown_at_full_scale("stepping");
    });
    drv.next([&](t::Modal& m) {
        ui::Frame& fr = *m.frame();
        fr.command(ID_UTIL_STATISTICS);
        expect_own_scale("statistics");
        expect_shown_at_full_scale("statistics");

        // The flags are kept because the pictures below need them cleared for a while.
        std::int16_t flags[GROUP_COUNT];
        std::copy(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), flags);
        const auto drawn = [&fr] {
            fr.view()->invalidate();
            return t::render(*fr.view());
        };
        // Three pictures of one window: with the flags set, with them cleared, and with them
        // cleared but the flagged groups really at range and offset 0. The first must equal the
        // third. That it differs from the second shows that the scale can be seen in the picture
        // at all.
        const QImage shown = drawn();
        std::fill(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), 0);
        const QImage own = drawn();
        for (int g = 0; g < GROUP_COUNT; ++g)
            if (kAtFullScale[g]) su.display_range[0][g] = su.display_offset[0][g] = 0;
        const QImage zeroed = drawn();
        // Both the type's scale and the flags have to be back before the save below, which would
        // otherwise store the zeros.
        set_scale(2, 1);
        std::copy(std::begin(flags), std::end(flags), g_curves.full_scale);
        EXPECT_TRUE(shown == zeroed) << "drawn as a type at range and offset 0";
        EXPECT_FALSE(shown == own) << "the type's own scale draws otherwise";

        step("Save Type", [&](ui::Dialog& d) {
            expect_own_scale("saving");
            t::click(d, kSaveA);
            t::click(d, kOk);
        });
        fr.command(ID_UTIL_SAVE);
        expect_own_scale("saved");
        expect_shown_at_full_scale("saved");
        fr.command(ID_UTIL2_EXIT);
    });
    run_stat_data_utility(nullptr, kProcessStatistics);
    EXPECT_EQ(drv.pending(), 0u);
    expect_own_scale("the job ended");
    // The flags no longer apply after the job, so groups that were at full scale show the type's
    // range of 2 again.
    for (int g = 0; g < GROUP_COUNT; ++g)
        EXPECT_EQ(shown_range(g_typedb.loaded, 0, g), 2) << "the type's own scale again: " << g;

    // Clears the scale in memory so that the 2 and 1 found below must come from the tables. su
    // refers to the loaded set-up and so sees what load_as_run() reads.
    set_scale(0, 0);
    load_as_run(kType);
    for (int g : {GROUP_A, GROUP_B, GROUP_C, GROUP_D, GROUP_C2, GROUP_PHASE, GROUP_THD, GROUP_BL,
                  GROUP_R23}) {
        EXPECT_EQ(su.display_range[0][g], 2) << "stored: " << g;
        EXPECT_EQ(su.display_offset[0][g], 1) << "stored: " << g;
    }
}

}  // namespace
