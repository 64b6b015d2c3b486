#pragma once
// The reference folder of a station with the adaptive tables opened through
// the type database's groups, and system 0 holding a type of a few points.

#include <algorithm>
#include <cstring>
#include <string>

#include "adaptive/engine.h"
#include "adaptive/services.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "changelog/change_log.h"
#include "changelog/links.h"
#include "typedb/links.h"
#include "typedb/tests/table_fixture.h"

// The type database's entries for the adaptive tables, as the shell
// installs them.
inline void install_ai_table_links() {
    TypeDbLinks& l = g_typedb_links;
    l.open_ai_setup_table = check_ai_setup_table;
    l.open_ai_curve_table = check_ai_curve_table;
    l.open_log_ai_setup_table = open_log_ai_setup_table;
    l.open_log_ai_curve_table = open_log_ai_curve_table;
    l.reindex_ai_setup_table = open_ai_setup_table_for_use;
    l.reindex_ai_curve_table = open_ai_curve_table_for_use;
    l.open_existing_log_ai_setup_table = open_existing_log_ai_setup_table;
    l.open_existing_log_ai_curve_table = open_existing_log_ai_curve_table;
    l.close_log_ai_setup_table = close_log_ai_setup_table;
    l.close_log_ai_curve_table = close_log_ai_curve_table;
    l.close_ai_tables = close_ai_tables;
    l.ai_setup_table = &g_adaptive.ai_setup_table;
    l.ai_curve_table = &g_adaptive.ai_curve_table;
    l.log_ai_setup_table = &g_adaptive.log_ai_setup_table;
    l.log_ai_curve_table = &g_adaptive.log_ai_curve_table;
    l.ai_setup_fields = ai_setup_fields;
}

// The change log's entries for the adaptive lines, backups and readers.
inline void install_ai_change_log_links() {
    changelog::ChangeLogLinks& l = changelog::g_change_log_links;
    l.log_ai_changes = log_ai_changes;
    l.backup_ai_records = backup_ai_records;
    l.restore_ai_records = restore_ai_records;
    l.delete_ai_backups_up_to = delete_ai_backups_up_to;
    l.read_ai_setup_record = read_ai_setup_record;
    l.read_ai_curves = read_ai_curves;
}

class AdaptiveTest : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        install_adaptive_table_links();
    }
    void TearDown() override {
        close_ai_tables();
        close_log_ai_setup_table();
        close_log_ai_curve_table();
        TablesTest::TearDown();
    }

    static void install_adaptive_table_links() { install_ai_table_links(); }

    // The Setup group on an empty folder: V7SETUP, PH_SETUP and AI_SETUP are
    // each created after their question.
    void open_new_group() {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
        EXPECT_TRUE(boxes.done());
    }

    // System s measures channels A..D with `points` points.
    static void set_type(int s, const char* name, int points) {
        std::strcpy(g_typedb.loaded.type_name[s], padded_type_name(name).c_str());
        g_typedb.loaded.setup.POINT[s] = static_cast<std::int16_t>(points);
        for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[s][g] = 1;
        // Channels A, B and D each on an input of their own, as a new type.
        const std::int16_t inputs[4] = {11, 12, 0, 13};
        std::copy_n(inputs, 4, g_typedb.loaded.setup.channel_options.MUX[s]);
    }

    static std::int16_t* run_avg(int s, int k) {
        return g_typedb.loaded.curves.ai_ave_R_data[s] + k * AI_POINTS;
    }
    static std::int16_t* ref_avg(int s, int k) {
        return g_typedb.loaded.curves.ai_ave_U_data[s] + k * AI_POINTS;
    }
};
