/*
 * Checks that the shell connects the program's modules through global tables of links, and that
 * start-up notices an entry left out. The fixture empties the tables before each test;
 * install_links() then fills them, and missing_links() returns the names of entries that are still
 * empty. The tests compare that list before and after installing, call or compare some installed
 * entries against the state that owns them, and break a few entries to see check_links_installed()
 * refuse. The tables are globals, so a test that needs working links has to call install_links()
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/testing/box_script.h"
#include "changelog/change_log.h"
#include "changelog/links.h"
#include "curves/curves_state.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/engine_state.h"
#include "graph/links.h"
#include "graph/sources.h"
#include "graphcmd/links.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "rundisplay/level_tests.h"
#include "rundisplay/links.h"
#include "settings/links.h"
#include "settings/settings_state.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "shell/links.h"
#include "shell/startup.h"
#include "testdialogs/links.h"
#include "typedb/links.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"
#include "utility/links.h"
#include "utility/utility_state.h"

namespace {

class Links : public ::testing::Test {
  protected:
    // Without this reset, entries installed by an earlier test would still be in place, and the
    // count of missing ones would depend on the test order.
    void SetUp() override {
        g_typedb_links = TypeDbLinks{};
        g_curve_links = CurveLinks{};
        changelog::g_change_log_links = changelog::ChangeLogLinks{};
        g_run_links = RunLinks{};
        g_level_test_links = LevelTestLinks{};
        g_graphcmd_links = GraphCmdLinks{};
        g_graph_sources = GraphSources{};
        g_testdialogs_links = TestDialogsLinks{};
        g_settings_links = SettingsLinks{};
        g_setup_editor_links = SetupEditorLinks{};
        g_utility_links = UtilityLinks{};
        g_instrument_steps = InstrumentSteps{};
    }
    // Runs even when an assertion ends the test early, so the system selection made for the slot
    // check does not reach the next test.
    void TearDown() override {
        g_settings.multi_system = 0;
        g_curves.system_number = 0;
    }
};

TEST_F(Links, ShellInstallsEveryEntryOfEveryTable) {
    const std::vector<std::string> before = missing_links();
    // The positions below pin the order of the list as well: with 115 names the last index is 114,
    // and 43 and 44 are neighbours. Adding or removing an entry means updating these numbers.
    EXPECT_EQ(before.size(), 115u);  // the check sees every entry of an empty table
    EXPECT_EQ(before.front(), "typedb.max_frequency");
    EXPECT_EQ(before[43], "rundisplay.write_ave_log_line");
    EXPECT_EQ(before[44], "rundisplay.band_average_defined");
    EXPECT_EQ(before.back(), "shell.control_panel");
    for (const char* entry :
         {"curves.point_frequency_table", "run.measured_re", "run.learn_adaptive_limits",
          "graph.res_point", "setupeditor.unplanned_sweep", "setupeditor.enter_reference_mode"})
        EXPECT_NE(std::find(before.begin(), before.end(), entry), before.end()) << entry;
    install_links();
    EXPECT_EQ(missing_links(), std::vector<std::string>{});
}

TEST_F(Links, InstalledEntriesAnswerFromTheirOwners) {
    install_links();
    engine_state.max_frequency = 80000;  // the engine's, at 192 kHz
    EXPECT_EQ(max_frequency(), 80000);
    // The fixture does not reset engine_state, so 80000 would otherwise stay for later tests in
    // the same process.
    engine_state.max_frequency = 40000;
    // The results table is the run's.
    EXPECT_EQ(g_typedb_links.prepare_stat_table, &prepare_stat_table);
    EXPECT_EQ(g_typedb_links.stat_file_answer, &run_state.stat_file_answer);
    EXPECT_EQ(g_typedb_links.stat_table_refused, &run_state.stat_table_refused);
    EXPECT_EQ(g_typedb_links.open_ai_setup_table(), 0);
    // Without the Setup modes no reference unit was measured: the openers
    // that need one stay closed.
    EXPECT_EQ(g_graphcmd_links.reference_measured(), 0);
    // The slot comes from the curve operations: the running system's.
    EXPECT_EQ(active_system_slot(), 0);
    g_settings.multi_system = 1;
    // System numbers count from 1 and slots from 0, so system 3 gives slot 2; with multi_system at
    // 0 the slot above was 0.
    g_curves.system_number = 3;
    EXPECT_EQ(active_system_slot(), 2);
}

// Asserts are off in a release build: the start-up check is what stops it.
TEST_F(Links, StartUpNamesAnEntryLeftOutAndEnds) {
    install_links();
    {
        BoxScript boxes;
        EXPECT_TRUE(check_links_installed());
        EXPECT_TRUE(boxes.shown().empty());
    }
    // Both forms of an empty entry are tried, the missing_link placeholder and a null pointer.
    // They are set out of order on purpose: the box names typedb first, following the order of the
    // tables.
    g_run_links.learn_adaptive_limits = missing_link;
    g_graph_sources.r2_point = nullptr;
    g_typedb_links.max_frequency = missing_link;
    BoxScript boxes;
    // The answer is queued first because the box opens inside check_links_installed().
    boxes.answer(BoxAnswer::Ok);
    EXPECT_FALSE(check_links_installed());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Program error: link entries not installed:\ntypedb.max_frequency\n"
              "run.learn_adaptive_limits\ngraph.r2_point");
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

}  // namespace
