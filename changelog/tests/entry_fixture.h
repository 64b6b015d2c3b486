#pragma once
// A station with every reference table and LOG copy created, a fixed clock
// and a type "SPEAKER" stored with limits, phase-family curves and averages.

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "changelog/change_log.h"
#include "changelog/links.h"
#include "changelog/stamp.h"
#include "changelog/state.h"
#include "platform/sys/date_stamp.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/tests/table_fixture.h"

inline std::tm g_entry_clock{};
inline std::tm entry_clock() {
    return g_entry_clock;
}

class EntryTest : public TablesTest {
  protected:
    static constexpr const char* kType = "SPEAKER     ";

    void SetUp() override {
        TablesTest::SetUp();
        previous_clock_ = sys::set_local_time_source(&entry_clock);
        set_clock(2026, 3, 5, 9, 7, 3);  // "030526090703"
        changelog::reset_entry_stamps();
        changelog::g_change_log_links = quiet_change_log_links();
        std::memset(changelog::g_ai_limits_changed, 0, sizeof changelog::g_ai_limits_changed);
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        std::strcpy(g_settings.change_author, "****");
        std::strcpy(g_settings.adjust_author, "*****");
        std::strcpy(g_settings.operator_id, "4711");
        open_new_setup_group();
    }
    void TearDown() override {
        sys::set_local_time_source(previous_clock_);
        TablesTest::TearDown();
    }

    // A station without adaptive limits: no adaptive lines, records or curves.
    static changelog::ChangeLogLinks quiet_change_log_links() {
        changelog::ChangeLogLinks l;
        l.log_ai_changes = [](const LoadedType&, std::int16_t*, changelog::EntryWriter&,
                              const char*, int) {};
        l.backup_ai_records = [](const char*, const char*) { return true; };
        l.restore_ai_records = [](const char*, const char*) { return true; };
        l.delete_ai_backups_up_to = [](long) { return true; };
        l.read_ai_setup_record = [](LoadedType&, const char*, int) { return std::int16_t{7}; };
        l.read_ai_curves = [](LoadedType&, const char*, int) { return std::int16_t{0}; };
        return l;
    }

    static void set_clock(int year, int month, int day, int hour, int minute, int second) {
        g_entry_clock = {};
        g_entry_clock.tm_year = year - 1900;
        g_entry_clock.tm_mon = month - 1;
        g_entry_clock.tm_mday = day;
        g_entry_clock.tm_hour = hour;
        g_entry_clock.tm_min = minute;
        g_entry_clock.tm_sec = second;
    }

    // Stores system 0 under kType in every table of a type.
    static void store_type() {
        std::strcpy(g_typedb.loaded.type_name[0], kType);
        write_setup_record(kType);
        write_limit_curves(kType);
        data_base_curve(kType, 0, 0, 1);  // dc: channel A's upper limit
        g_typedb.tables.curve.table->flush();
        write_fave_record(kType);
        write_s_ave_record(kType);
        write_ph_setup_record(kType);
        write_ph_curves(kType);
    }

    // A type whose curves and values are all distinct, stored and loaded.
    void make_stored_type() {
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 200;
        preset_ph_setup(g_typedb.loaded, 0, 0);  // its end points follow POINT
        // As a read holds it: the preset's 0 reads back as channel B.
        g_typedb.loaded.setup.N_CH[0][0] = 1;
        g_typedb.loaded.setup.group_enabled[0][GROUP_A] =
            g_typedb.loaded.setup.group_enabled[0][GROUP_B] = 1;
        g_typedb.loaded.setup.group_enabled[0][GROUP_C] =
            g_typedb.loaded.setup.group_enabled[0][GROUP_D] = 1;
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i) {
            g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(2000 + i % 700);
            g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(1000 + i % 300);
        }
        // dc is stored from channel A's upper limit.
        for (int i = 0; i < 500; ++i)
            g_typedb.loaded.curves.co_curve[i] = g_typedb.loaded.curves.upper_limit_x[i];
        g_typedb.loaded.setup.SLP_HZPTS[0][0] = 0;
        g_typedb.loaded.setup.sen_freq[0][0][3] = 1000.0;
        g_typedb.loaded.setup.sen_upper[0][0][6] = 1.5;
        store_type();
        g_typedb.loaded.has_comp_curve[0][0] = 1;
    }

    std::string log_text() const {
        std::ifstream in(dir.path() / "drives/c/HOME/LOG/V7_LOG.TXT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool work_file_left() const { return sys::file_exists("V7_TMP1.TXT"); }

  private:
    sys::LocalTimeSource previous_clock_ = nullptr;
};

// The text of one entry as the log holds it: CR LF line ends.
inline std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

inline const std::string kStars(77, '*');

// The Setup key code is granted (its list needs no code).
class GrantedEntryTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        g_settings.code_list_disabled[kSetupList] = 1;
        set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
    }
    void TearDown() override {
        set_code_entry({});
        g_settings.code_list_disabled[kSetupList] = 0;
        EntryTest::TearDown();
    }
};
