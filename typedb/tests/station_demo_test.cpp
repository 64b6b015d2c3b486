// The demo type of the ready station folder (scripts/make-demo-type learns
// it on the simulated production): the station's own tables open as a mode's
// group, load the type with limits that judge, and Z950-DEF.CFG names it.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sys/paths.h"
#include "platform/sys/testing/build_paths.h"
#include "table_fixture.h"
#include "typedb/current_type.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDemoType = "SPEAKER-DEMO";
const char* const kTables[] = {"V7SETUP", "V7CURVE", "V7F_AVE", "V7S_AVE", "PH_SETUP", "PH_CURVE"};

fs::path station_dir() {
    return (fs::path(Z950_TEST_DATA) / ".." / ".." / ".." / "station").lexically_normal();
}

class StationDemoType : public TablesTest {};

TEST_F(StationDemoType, TablesHoldTheDemoTypeWithLimitsThatJudge) {
    std::ifstream def(station_dir() / "Z950-DEF.CFG", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(def), {}),
              "SPEAKER-DEMO\r\nSPEAKER-DEMO\r\nSPEAKER-DEMO\r\n");

    // A copy: opening a group may write to its tables.
    const fs::path ref_dir = station_dir() / "drives" / "c" / "V7" / "REF";
    for (const char* table : kTables)
        for (const char* ext : {".DBF", ".MDX"})
            fs::copy_file(ref_dir / (std::string(table) + ext),
                          sys::to_native(ref(std::string(table) + ext)),
                          fs::copy_options::overwrite_existing);
    BoxScript boxes;
    ASSERT_EQ(open_ref_tables_with_stat(), 0);
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(kDemoType));
    EXPECT_EQ(read_setup_of_type(g_typedb.loaded.type_name[0], 1, 0), 0);
    EXPECT_EQ(read_curves_of_type(g_typedb.loaded.type_name[0], 1, 0, 0), 0);
    EXPECT_EQ(read_ph_setup_record(g_typedb.loaded.type_name[0], 1, 0), 0);
    EXPECT_EQ(read_ph_curves(g_typedb.loaded.type_name[0], 1), 0);
    EXPECT_TRUE(boxes.shown().empty());
    close_ref_tables_with_stat();

    const TypeSetup& t = g_typedb.loaded.setup;
    EXPECT_EQ(t.POINT[1], 500);
    EXPECT_EQ(t.PULS_ON[0][1], 1);
    EXPECT_EQ(t.T_ON[0][1], 1);
    // A unit rejected by a test shows why: every test that is on is shown
    // over a channel that is on.
    struct Test {
        const char* name;
        const StepInt& on;
        const StepInt& channel;
    };
    for (const Test& x : {Test{"phase", t.P_ON, t.P_CH}, Test{"THD", t.T_ON, t.T_CH},
                          Test{"noise check", t.N_ON, t.N_CH}, Test{"Bl", t.B_ON, t.B_CH},
                          Test{"Hi-2", t.H_ON, t.H_CH}, Test{"R-23", t.R23_ON, t.R23_CH}})
        if (x.on[0][1] == 1) {
            EXPECT_EQ(t.group_enabled[1][x.channel[0][1]], 1) << x.name;
        }
    // Every point of the judged curves has a band that a unit can miss on
    // both sides (distortion: above only).
    for (int c : {GROUP_A, GROUP_B, GROUP_C}) {
        EXPECT_EQ(t.group_enabled[1][c], 1);
        for (int i = 0; i < 500; ++i) {
            const int at = limit_channel_offset(1, c) + i;
            ASSERT_LT(
                g_typedb.loaded.curves.upper_limit_x[at] - g_typedb.loaded.curves.lower_limit_x[at],
                40 * 4096 / 80)
                << c << " " << i;
            ASSERT_GT(g_typedb.loaded.curves.upper_limit_x[at],
                      g_typedb.loaded.curves.lower_limit_x[at])
                << c << " " << i;
        }
    }
    for (int i = 0; i < 500; ++i)
        ASSERT_LT(g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_THD, 1) + i],
                  CURVE_MAX)
            << i;
}

}  // namespace
