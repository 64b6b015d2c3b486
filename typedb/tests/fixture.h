#pragma once
// Every state object back to its start around each test, the type database's
// links answering as the program does when nothing above it acts.

#include <gtest/gtest.h>

#include <cstring>

#include "app/state_resets.h"
#include "typedb/curve_buffers.h"
#include "typedb/links.h"
#include "typedb/record.h"
#include "typedb/typedb_state.h"

class TypeDbState : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_all_state();
        reset();
    }
    void TearDown() override {
        free_curve_buffers();
        reset_all_state();
        reset();
    }
    // The type database alone, for a test that starts over within itself.
    static void reset() {
        g_typedb.reset();
        set_setup_start_values();
        g_typedb_links = quiet_links();
    }

  public:
    // Entries that answer as the program does when nothing above the type
    // database acts: every step succeeds, nothing is sent, system 0. Tests
    // replace the ones they watch.
    static TypeDbLinks quiet_links() {
        static std::int16_t no_answer;
        using Step = std::int16_t (*)();
        const Step succeed = [] { return std::int16_t{0}; };
        no_answer = 0;
        TypeDbLinks l;
        l.max_frequency = [] { return 0; };
        l.set_system_select_outputs = [](const LoadedType&) {};
        l.active_system_slot = [] { return 0; };
        l.auto_range_channels = [](LoadedType&, int, int) {};
        l.reset_type_state_for_new_type = [] {};
        l.prepare_stat_table = l.open_stat_table = l.close_stat_table = succeed;
        l.stat_file_answer = &no_answer;
        static const bool usable = false;
        l.stat_table_refused = &usable;
        for (Step* step :
             {&l.open_ai_setup_table, &l.open_ai_curve_table, &l.open_log_ai_setup_table,
              &l.open_log_ai_curve_table, &l.reindex_ai_setup_table, &l.reindex_ai_curve_table,
              &l.open_existing_log_ai_setup_table, &l.open_existing_log_ai_curve_table,
              &l.close_log_ai_setup_table, &l.close_log_ai_curve_table})
            *step = succeed;
        l.close_ai_tables = [] {};
        static dbase::Table* no_table = nullptr;
        l.ai_setup_table = l.ai_curve_table = &no_table;
        l.ai_setup_fields = [] { return std::span<const FieldDef>(); };
        return l;
    }
};
