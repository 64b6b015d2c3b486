/*
 * Tests the log by reading V7_AVE.TXT back from a temporary station: hw_config[18] switches it on,
 * open_ave_log appends to what is there, and a written line must be readable while the log is
 * still open.
 */
#include "run/ave_log.h"

#include <cstring>

#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

namespace {

class AveLog : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\RES"));
        std::strcpy(g_settings.stat_path, "C:\\RES\\");
        std::strcpy(g_typedb.loaded.type_name[1], "WOOFER      ");
        std::strcpy(sys::g_date_stamp, "010226081500");
    }
    void TearDown() override {
        // LinesAsLaidOut ends with the log open, so it is closed here, before the dir member is
        // destroyed.
        close_ave_log();
        g_settings.hw_config[18] = 0;
        RunState::TearDown();
    }
    sys::TempDir dir;
};

TEST_F(AveLog, LinesAsLaidOut) {
    g_settings.hw_config[18] = 1;
    open_ave_log();
    write_ave_log_line(g_typedb.loaded, -3.456f, 12, 1);
    write_ave_log_line(g_typedb.loaded, 104.5f, 3, 1);
    // On the disk before the log is closed.
    EXPECT_EQ(sys::read_all("C:\\RES\\V7_AVE.TXT").value_or(""),
              "\"WOOFER      \",\"010226081500\", -3.46,12\r\n"
              "\"WOOFER      \",\"010226081500\",104.50, 3\r\n");
    close_ave_log();
    open_ave_log();  // appends
    write_ave_log_line(g_typedb.loaded, 0.0f, 0, 1);
    // A line is 41 bytes: two quoted 12-character fields (28), a value 6 wide, a number 2 wide,
    // three commas and CR LF.
    EXPECT_EQ(sys::read_all("C:\\RES\\V7_AVE.TXT").value_or("").size(), 3 * 41u);
}

TEST_F(AveLog, OffWritesNothing) {
    g_settings.hw_config[18] = 0;
    open_ave_log();
    write_ave_log_line(g_typedb.loaded, 1.0f, 8, 1);
    close_ave_log();
    EXPECT_FALSE(sys::file_exists("C:\\RES\\V7_AVE.TXT"));
}

}  // namespace
