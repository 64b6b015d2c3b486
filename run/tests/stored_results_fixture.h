#pragma once
// A station whose units are stored as the run stores them: data records in
// C:\DATA, result lines in C:\RES (p07 and p18 ON, text form), type
// SPEAKER-12 in system 1 with channel A.

#include <cstring>
#include <string>

#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/serial_numbers.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

class StoredResults : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
        ASSERT_TRUE(sys::make_dirs("C:\\RES"));
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        std::strcpy(g_settings.global_settings[7], "ON ");
        std::strcpy(g_settings.global_settings[11], "OFF");
        std::strcpy(g_settings.global_settings[18], "ON ");
        std::strcpy(g_settings.global_settings[19], "TXT");
        std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
        std::strcpy(g_settings.stat_path, "C:\\RES\\");
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        std::strcpy(sys::g_date_stamp, "121226103059");
        g_typedb.loaded.setup.POINT[0] = 4;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        std::memset(run_state.unit_serials, 0, sizeof run_state.unit_serials);
        std::memset(run_state.last_serial_text, 0, sizeof run_state.last_serial_text);
        std::memset(run_state.serial_step_flags, 0, sizeof run_state.serial_step_flags);
        clear_unit_serial_marks();
    }
    void TearDown() override {
        close_stat_table();
        RunState::TearDown();
    }
    static std::string file(const std::string& p) { return sys::read_all(p).value_or(""); }
    // The unit's stored results at step k, as the loop writes them.
    void store(int k) {
        ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, k));
        write_stat_dbf(g_typedb.loaded, rec, k);
    }
    sys::TempDir dir;
    UnitRecord rec;
};
