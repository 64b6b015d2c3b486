/*
 * Checks the operator letters D, W and R passed to run_stat_command, and the per-step storing and
 * restoring of result sets. A unit is stored and counted first, then a command is sent, and the
 * test compares the return value, the totals, the marks in the unit's record and the bytes of the
 * text and data files. These share the global run state, settings and loaded type, so each test
 * starts from the fixture's SetUp.
 */
#include "run/stat_commands.h"

#include <cstring>
#include <string>

#include "engine/engine_state.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/evaluate.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/tests/stored_results_fixture.h"
#include "settings/settings_state.h"

namespace {

class StatCommands : public StoredResults {
  protected:
    void SetUp() override {
        StoredResults::SetUp();
        for (int p : {16, 30, 33}) std::strcpy(g_settings.global_settings[p], "ON ");
        run_state.serial_step_flags[0] = 1;
        clear_run_statistics();
    }
    // A unit stored at step 0 and counted in the statistics.
    void test_unit() {
        // Taken before this unit is counted: a delete has to bring the totals back to those
        // without it, such as from 2 approved to 1.
        keep_statistics_copy(0);
        // A fresh record carries no deleted marks from the unit before, which would make a delete
        // be refused.
        rec = UnitRecord{};
        rec.measured = 1;
        rec.save_kind = 1;
        store(0);
        count_unit_total(0, 0, false);
    }
};

TEST_F(StatCommands, DeleteTakesTheUnitOutOnce) {
    test_unit();
    test_unit();
    EXPECT_TRUE(run_stat_command(g_typedb.loaded, rec, 'D', 0));
    EXPECT_EQ(run_state.run_stats.approved_count[0][0][0], 1);
    EXPECT_EQ(rec.step_deleted[0], 1);
    const std::string txt = file("C:\\RES\\V7STAT.TXT");
    // The search starts at size - 5 to step over the blank line ending the file, and so finds the
    // one before the last entry. As find gives the first mark, equality also proves that the
    // earlier unit's entry has none.
    EXPECT_EQ(txt.find("USERDELETED "), txt.rfind("\r\n\r\n", txt.size() - 5) + 4)
        << txt;  // the last line only
    EXPECT_EQ(file("C:\\DATA\\V7M_STAT.DAT")
                  .substr(static_cast<std::size_t>(run_state.dat_record_offset[0]) + 4, 12),
              "USERDELETED ");

    // The count goes from 1 to 2 while the step's mark stays set, so an undo done twice would show
    // as a changed total.
    count_unit_total(0, 0, false);  // a second request must not undo again
    EXPECT_FALSE(run_stat_command(g_typedb.loaded, rec, 'D', 0));
    EXPECT_EQ(run_state.run_stats.approved_count[0][0][0], 2);
}

TEST_F(StatCommands, DeleteNeedsTheFunctionAndAStoreOption) {
    struct Case {
        int field;
        const char* value;
    } cases[] = {{30, "OFF"}, {7, "OFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::strcpy(g_settings.global_settings[c.field], c.value);
        // Field 18 goes off together with field 7, so that case has neither store option; with
        // field 30 off, both stay on and only the function is missing.
        std::strcpy(g_settings.global_settings[18], c.field == 7 ? "OFF" : "ON ");
        test_unit();
        const std::string txt = file("C:\\RES\\V7STAT.TXT");
        const std::string dat = file("C:\\DATA\\V7M_STAT.DAT");
        EXPECT_FALSE(run_stat_command(g_typedb.loaded, rec, 'W', 0));
        EXPECT_EQ(rec.step_deleted[0], 0);
        EXPECT_EQ(run_state.run_stats.approved_count[0][0][0], 1);
        EXPECT_EQ(file("C:\\RES\\V7STAT.TXT"), txt);
        EXPECT_EQ(file("C:\\DATA\\V7M_STAT.DAT"), dat);
        clear_run_statistics();
        std::strcpy(g_settings.global_settings[c.field], "ON ");
    }
}

TEST_F(StatCommands, WholeUnitRequestMarksEveryStep) {
    test_unit();
    run_stat_command(g_typedb.loaded, rec, 'W', 0);
    for (int k = 0; k < CHAIN_STEPS; ++k) EXPECT_EQ(rec.step_deleted[k], 1);
    EXPECT_EQ(run_state.run_stats.approved_count[0][0][0], 0);
}

TEST_F(StatCommands, ResetOnlyBeforeTheFirstUnit) {
    // Step 2 of system 1 is counted at [1][2]: the indexes run the other way round from the
    // arguments.
    count_unit_total(2, 1, true);
    rec.measured = 1;
    EXPECT_FALSE(run_stat_command(g_typedb.loaded, rec, 'R', 0));
    EXPECT_EQ(run_state.run_stats.rejected_count[1][2][0], 1);
    // With nothing measured, only field 33 is left to refuse the reset.
    rec.measured = 0;
    std::strcpy(g_settings.global_settings[33], "OFF");
    EXPECT_FALSE(run_stat_command(g_typedb.loaded, rec, 'R', 0));
    std::strcpy(g_settings.global_settings[33], "ON ");
    EXPECT_TRUE(run_stat_command(g_typedb.loaded, rec, 'R', 0));
    EXPECT_EQ(run_state.run_stats.rejected_count[1][2][0], 0);
}

TEST_F(StatCommands, ResultSetsComeBackPerStep) {
    g_run_links.polarity_failed = [] { return static_cast<short>(engine_state.polarity_failed); };
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        g_typedb.loaded.curves.input_data[7] = static_cast<std::int16_t>(100 + k);
        g_typedb.loaded.curves.puls_data[499] = static_cast<std::int16_t>(200 + k);
        engine_state.polarity_failed = static_cast<std::int16_t>(k % 2);
        void (*store[])(const LoadedType&, int) = {store_result_set_1, store_result_set_2,
                                                   store_result_set_3, store_result_set_last};
        // Index 3 is the last set, so CHAIN_STEPS must not exceed these four entries.
        store[k](g_typedb.loaded, 0);
    }
    void (*restore[])(const LoadedType&, int) = {restore_result_set_1, restore_result_set_2,
                                                 restore_result_set_3, restore_result_set_last};
    // Out of storing order, so a restore that left the latest values (103, 203, 1) in place fails
    // at once: step 2 expects 102, 202 and 0.
    for (int k : {2, 0, 3, 1}) {
        restore[k](g_typedb.loaded, 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[7], 100 + k);
        EXPECT_EQ(g_typedb.loaded.curves.puls_data[499], 200 + k);
        EXPECT_EQ(engine_state.polarity_failed, k % 2);
    }
}

}  // namespace
