// The demo type of the ready station folder is what the program's writers
// make of it. With Z950_WRITE_STATION=1 in the environment the test writes the
// tables and Z950-DEF.CFG into station/ instead.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sys/paths.h"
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

// A type that a fresh station can run: the defaults, with the channel limits
// of A..D wide open, so every unit passes until an engineer sets real ones.
void make_demo_type() {
    set_setup_defaults();
    copy_text(g_setup.MEMO[0], MEMO_SIZE, "Demo type, limits wide open");
    for (int c = 0; c < 4; ++c) {
        std::fill_n(upper_limit_x + limit_channel_offset(0, c), MAX_POINTS,
                    std::int16_t{CURVE_MAX});
        std::fill_n(lower_limit_x + limit_channel_offset(0, c), MAX_POINTS, std::int16_t{0});
    }
    for (auto& name : g_type_name) copy_text(name, NAME_SIZE, padded_type_name(kDemoType));
    write_type_tables(g_type_name[0]);
}

// Every record of a table as its fields' texts.
std::vector<std::vector<std::string>> contents(const std::string& path) {
    dbase::Context context;
    context.settings.auto_open = false;
    std::vector<std::vector<std::string>> rows;
    dbase::Table* t = context.open(path);
    EXPECT_NE(t, nullptr) << path;
    if (!t) return rows;
    for (long n = 1; t->go(n) == dbase::Code::ok; ++n) {
        std::vector<std::string> row{t->deleted() ? "*" : " "};
        for (int f = 1; f <= t->field_count(); ++f)
            row.push_back(t->field(f)->name() + "=" + t->field(f)->text());
        rows.push_back(row);
    }
    context.close_all();
    return rows;
}

class StationDemoType : public TablesTest {};

TEST_F(StationDemoType, TablesHoldTheDemoTypeAndDefaultsNameIt) {
    copy_text(g_home_path, sizeof g_home_path, sys::current_dir().string());
    ASSERT_TRUE(sys::make_dirs(std::string(g_home_path) + "\\LOG"));
    open_new_setup_group();
    make_demo_type();
    ASSERT_EQ(close_setup_tables(), 0);

    const fs::path ref_dir = station_dir() / "drives" / "c" / "V7" / "REF";
    if (std::getenv("Z950_WRITE_STATION")) {
        fs::create_directories(ref_dir);
        for (const char* table : kTables) {
            for (const char* ext : {".DBF", ".MDX"}) {
                fs::copy_file(sys::to_native(ref(std::string(table) + ext)),
                              ref_dir / (std::string(table) + ext),
                              fs::copy_options::overwrite_existing);
            }
        }
        fs::copy_file(dir / "Z950-DEF.CFG", station_dir() / "Z950-DEF.CFG",
                      fs::copy_options::overwrite_existing);
        return;
    }

    for (const char* table : kTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(contents((ref_dir / table).string()), contents(ref(table)));
    }
    std::ifstream def(station_dir() / "Z950-DEF.CFG", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(def), {}),
              "SPEAKER-DEMO\r\nSPEAKER-DEMO\r\nSPEAKER-DEMO\r\n");

    // The station's own tables open as a mode's group and load the type.
    sys::map_drive('C', station_dir() / "drives" / "c");
    copy_text(g_home_path, sizeof g_home_path, "C:\\HOME");
    BoxScript boxes;
    ASSERT_EQ(open_ref_tables_with_stat(), 0);
    EXPECT_EQ(read_setup_of_type(g_type_name[0], 1, 0), 0);
    EXPECT_EQ(read_curves_of_type(g_type_name[0], 1, 0, 0), 0);
    EXPECT_EQ(upper_limit_x[limit_channel_offset(1, 3) + 499], CURVE_MAX);
    EXPECT_EQ(read_ph_setup_record(g_type_name[0], 1, 0), 0);
    EXPECT_EQ(read_ph_curves(g_type_name[0], 1), 0);
    EXPECT_TRUE(boxes.shown().empty());
    close_ref_tables_with_stat();
}

}  // namespace
