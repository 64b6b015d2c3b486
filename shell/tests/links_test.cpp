#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curves/curves_state.h"
#include "graphcmd/links.h"
#include "settings/settings_state.h"
#include "shell/links.h"
#include "typedb/globals.h"
#include "typedb/tables.h"

namespace {

class Links : public ::testing::Test {
  protected:
    void SetUp() override {
        g_typedb_links = TypeDbLinks{};
        g_curve_links = CurveLinks{};
        g_graphcmd_links = GraphCmdLinks{};
    }
    void TearDown() override {
        g_multi_system = 0;
        g_system_number = 0;
    }
};

TEST_F(Links, ShellInstallsEveryEntryOfEveryTable) {
    const std::vector<std::string> before = missing_links();
    EXPECT_EQ(before.size(), 37u);  // the check sees every entry of an empty table
    EXPECT_EQ(before.front(), "typedb.max_frequency");
    EXPECT_EQ(before[20], "curves.c2_point_to_current_db");
    EXPECT_EQ(before.back(), "graphcmd.ask_user_key_code");
    install_links();
    EXPECT_EQ(missing_links(), std::vector<std::string>{});
}

TEST_F(Links, InstalledEntriesAnswerAsTheProgramDid) {
    install_links();
    EXPECT_EQ(max_frequency(), 0);  // the rules below 192 kHz
    EXPECT_EQ(g_typedb_links.prepare_stat_table(), 0);
    EXPECT_EQ(g_typedb_links.open_ai_setup_table(), 0);
    EXPECT_EQ(*g_typedb_links.stat_file_answer, 0);
    EXPECT_EQ(g_curve_links.c2_point_to_current_db(2047, 0), 0.0);
    // Without the Setup modes no reference unit was measured: the openers
    // that need one stay closed.
    EXPECT_EQ(g_graphcmd_links.reference_measured(), 0);
    EXPECT_EQ(g_graphcmd_links.fb_monitor_on->load(), 0);
    // The slot comes from the curve operations: the running system's.
    EXPECT_EQ(active_system_slot(), 0);
    g_multi_system = 1;
    g_system_number = 3;
    EXPECT_EQ(active_system_slot(), 2);
}

}  // namespace
