#pragma once
// The verdicts the station stored for its units, read a second time by the
// rules alone (run/testing/verdict_checker.h) with the shipped type as the
// station's tables hold it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "program_run.h"
#include "run/testing/verdict_checker.h"
#include "settings/settings_state.h"
#include "shell/links.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

// Reads the station's type SPEAKER-DEMO as its tables hold it into system 0
// (the limits on their stored scale), hands it to `judge` with the stored
// units, and resets the state again. `stored` sets the values a test stored
// as the design reads them, so that a read that moves one is seen.
inline void judge_stored_units(
    StationCopy& st, int count, const std::function<void(TypeSetup&)>& stored,
    const std::function<void(const verdict_check::Type&,
                             const std::vector<verdict_check::StoredUnit>&)>& judge) {
    std::vector<verdict_check::StoredUnit> units =
        verdict_check::files::data_records(st.get("drives/c/V7/DATA/V7M_STAT.DAT"));
    verdict_check::files::table_records(st.get("drives/c/V7/DATA/V7STAT.DBF"), units);
    EXPECT_EQ(units.size(), static_cast<std::size_t>(count));

    // The type as the station's tables hold it, read here.
    install_links();
    reset_all_state();
    copy_text(g_settings.ref_path, sizeof g_settings.ref_path, "C:\\V7\\REF\\");
    alloc_curve_buffers();
    BoxScript boxes;
    EXPECT_EQ(open_setup_table(), 0);
    EXPECT_EQ(open_curve_table(), 0);
    EXPECT_EQ(open_s_ave_table(), 0);
    EXPECT_EQ(open_ph_setup_table(), 0);
    EXPECT_EQ(open_ph_curve_table(), 0);
    char name[NAME_SIZE];
    copy_text(name, NAME_SIZE, padded_type_name("SPEAKER-DEMO"));
    EXPECT_EQ(read_setup_of_type(name, 0, 0), 0);
    EXPECT_EQ(read_curves_of_type(name, 0, 0, 0), 0);
    // The limits as stored: the read above holds a channel shown in dB SPL
    // moved to its range.
    for (int index : {4, 5, 6, 7, 8, 9, 10, 11, 28, 29, 30, 31})
        read_curve_record(name, 0, index, 0);
    EXPECT_EQ(read_s_ave_record(name, 0, 0), 0);
    EXPECT_EQ(read_ph_setup_record(name, 0, 0), 0);
    EXPECT_EQ(read_ph_curves(name, 0), 0);
    close_ref_tables();
    if (stored) stored(g_typedb.loaded.setup);
    const LoadedType& loaded = g_typedb.loaded;
    judge({&loaded.setup, loaded.curves.upper_limit_x, loaded.curves.lower_limit_x,
           loaded.extra_limits_on[0][0] == 1, 0, 0},
          units);
    free_curve_buffers();
    reset_all_state();
}

// Each stored verdict or value of the `count` units that the rules would not
// give, "unit N: what".
inline std::vector<std::string> verdicts_the_rules_deny(
    StationCopy& st, int count, const std::function<void(TypeSetup&)>& stored = nullptr) {
    std::vector<std::string> denied;
    judge_stored_units(st, count, stored, [&](const auto& type, const auto& units) {
        for (std::size_t u = 0; u < units.size(); ++u)
            for (const std::string& d : verdict_check::check(type, units[u]))
                denied.push_back("unit " + std::to_string(u + 1) + ": " + d);
    });
    return denied;
}

// The same for a type whose adaptive limits were `ai` before the units were
// tested: the units judged in turn, each approved one moving the limits of
// the next. `running` receives the running averages of channels A..D the
// rules end with.
inline std::vector<std::string> adaptive_verdicts_the_rules_deny(
    StationCopy& st, int count, const verdict_check::AdaptiveStart& ai,
    std::vector<std::vector<int>>* running = nullptr) {
    std::vector<std::string> denied;
    judge_stored_units(st, count, nullptr, [&](const auto& type, const auto& units) {
        verdict_check::Production production(type, ai);
        for (std::size_t u = 0; u < units.size(); ++u)
            for (const std::string& d : production.check(units[u]))
                denied.push_back("unit " + std::to_string(u + 1) + ": " + d);
        if (running)
            for (int g = 0; g < 4; ++g) running->push_back(production.running(g));
    });
    return denied;
}
