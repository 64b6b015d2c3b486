// A crash at any append of the result files: every record whose write
// returned is still there and readable after the start-up check, the torn
// record is gone, the change log names the file, and the next unit's record
// follows the last whole one.

#include "run/result_repair.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/ave_log.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/stat_data_file.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

namespace {

constexpr int kUnits = 3;

struct ResultFile {
    const char* name;
    std::string path;
    // Appends unit u's record; true when the writer acknowledged it.
    std::function<bool(int u)> write;
    std::function<RepairResult(const std::string&)> repair;
};

class ResultRepair : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\RES"));
        ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        std::strcpy(g_home_path, "C:\\HOME");
        std::strcpy(g_stat_path, "C:\\RES\\");
        std::strcpy(g_curve_file_path, "C:\\DATA\\");
        std::memset(g_global_settings, 0, sizeof g_global_settings);
        std::strcpy(g_global_settings[18], "ON ");
        std::strcpy(g_global_settings[19], "TXT");
        std::strcpy(g_type_name[0], "SPEAKER-12  ");
        g_setup.POINT[0] = 50;
        g_setup.group_enabled[0][0] = 1;
        g_hw_config[18] = 1;
        static double re = 6.2;
        run_state.run_links.measured_re = &re;
    }
    void TearDown() override {
        close_ave_log();
        g_hw_config[18] = 0;
        g_home_path[0] = '\0';
        RunState::TearDown();
    }
    static void stamp(int u) { std::snprintf(sys::g_date_stamp, 13, "1212261030%02d", u); }
    std::vector<ResultFile> files() {
        return {
            {"V7STAT.TXT", "C:\\RES\\V7STAT.TXT",
             [this](int u) {
                 stamp(u);
                 return write_stat_result(rec, 0);
             },
             [](const std::string& p) { return repair_text_result_file(p, true); }},
            {"V7_AVE.TXT", "C:\\RES\\V7_AVE.TXT",
             [](int u) {
                 stamp(u);
                 open_ave_log();
                 write_ave_log_line(static_cast<float>(u), u, 0);
                 close_ave_log();
                 return true;
             },
             [](const std::string& p) { return repair_text_result_file(p, false); }},
            {"V7M_STAT.DAT", "C:\\DATA\\V7M_STAT.DAT",
             [this](int u) {
                 stamp(u);
                 input_data[0] = static_cast<std::int16_t>(100 * u);
                 return write_stat_data_record(rec, 0);
             },
             repair_stat_data_file},
        };
    }
    static std::string bytes(const std::string& path) { return sys::read_all(path).value_or(""); }
    static std::string change_log() { return bytes("C:\\HOME\\LOG\\V7_LOG.TXT"); }

    sys::TempDir dir;
    UnitRecord rec;
};

TEST_F(ResultRepair, CrashAtEveryAppendLosesOnlyTheRecordInProgress) {
    for (const ResultFile& file : files()) {
        SCOPED_TRACE(file.name);
        // The writes as they return: the file after each acknowledged record.
        std::vector<std::size_t> acked{0};
        for (int u = 0; u < kUnits; ++u) {
            ASSERT_TRUE(file.write(u));
            acked.push_back(bytes(file.path).size());
        }
        const std::string whole = bytes(file.path);
        for (int n = 0; n < kUnits; ++n) {
            const std::size_t length = acked[n + 1] - acked[n];
            for (std::size_t cut :
                 {std::size_t{0}, std::size_t{1}, std::size_t{3}, length / 2, length - 1}) {
                SCOPED_TRACE(testing::Message() << "after write " << n << ", " << cut << " bytes");
                // All writes stop inside write n + 1.
                ASSERT_TRUE(sys::write_all(file.path, whole.substr(0, acked[n] + cut)));
                ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
                EXPECT_EQ(file.repair(file.path),
                          cut == 0 ? RepairResult::intact : RepairResult::repaired);
                EXPECT_EQ(bytes(file.path), whole.substr(0, acked[n]));
                EXPECT_EQ(change_log().find(repair_note(file.path)) != std::string::npos, cut > 0);
                // The program goes on: the next unit follows the last whole record.
                ASSERT_TRUE(file.write(n));
                EXPECT_EQ(bytes(file.path), whole.substr(0, acked[n + 1]));
            }
        }
        EXPECT_EQ(file.repair(file.path), RepairResult::intact);
    }
}

TEST_F(ResultRepair, ForeignDataFileIsLeftAlone) {
    // Not a record the program writes: nothing to tell where records end.
    const std::string junk = "not a statistics file";
    ASSERT_TRUE(sys::write_all("C:\\DATA\\V7M_STAT.DAT", junk));
    EXPECT_EQ(repair_stat_data_file("C:\\DATA\\V7M_STAT.DAT"), RepairResult::intact);
    EXPECT_EQ(bytes("C:\\DATA\\V7M_STAT.DAT"), junk);
    EXPECT_EQ(repair_text_result_file("C:\\RES\\MISSING.TXT", true), RepairResult::intact);
    // Lines without the empty line between them: no record of ours was cut.
    const std::string lines = "Type=A\r\nType=B\r\nType=C";
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.TXT", lines));
    EXPECT_EQ(repair_text_result_file("C:\\RES\\V7STAT.TXT", true), RepairResult::intact);
    EXPECT_EQ(bytes("C:\\RES\\V7STAT.TXT"), lines);
}

TEST_F(ResultRepair, StartUpChecksTheResultAndDataFolders) {
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.TXT", "Type=A\r\n\r\nType=B, Ch"));
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7_AVE.TXT", "\"A\",\"1\",  1.00, 1\r\n\"B"));
    ASSERT_TRUE(sys::write_all("C:\\DATA\\V7M_STAT.DAT", std::string("\x20\x00\x40", 3)));
    repair_result_files();
    EXPECT_EQ(bytes("C:\\RES\\V7STAT.TXT"), "Type=A\r\n\r\n");
    EXPECT_EQ(bytes("C:\\RES\\V7_AVE.TXT"), "\"A\",\"1\",  1.00, 1\r\n");
    EXPECT_EQ(bytes("C:\\DATA\\V7M_STAT.DAT"), "");
    for (const char* p : {"C:\\RES\\V7STAT.TXT", "C:\\RES\\V7_AVE.TXT", "C:\\DATA\\V7M_STAT.DAT"})
        EXPECT_NE(change_log().find(repair_note(p)), std::string::npos) << p;
}

}  // namespace
