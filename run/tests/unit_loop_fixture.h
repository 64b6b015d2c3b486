/*
 * Drives the unit loop over type tables written to disk while the measuring itself is scripted.
 * SetUp writes and opens the tables, clears the counters and loads the first type. A test then
 * gives unit() a list of Pass values; the station takes one off the front per measurement and
 * turns it into the mask, flags and globals that the verdict reads. The other callbacks record
 * what reached them, and the tests compare that with the files, counters and display flags. Much
 * of the state is global, so it carries over from one unit to the next within a test.
 */
#pragma once
// System 1 holds type ALPHA, whose chain goes on to BETA and GAMMA and back to
// ALPHA; data records in C:\DATA, result lines in C:\RES (p07, p14, p16 and
// p18 ON, text form), automatic serial numbers. Each unit runs through
// run_test with the station scripted pass by pass.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/measurement.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/evaluate.h"
#include "run/result_records.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "run/unit_verdict.h"
#include "rundisplay/run_screen.h"
#include "settings/settings_state.h"
#include "typedb/defaults.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/tests/table_fixture.h"

// One measured pass as the evaluation leaves it.
struct Pass {
    // Copied to rec.fail_mask. The constants below and the tests fill this struct by position, so
    // the order of the fields must stay.
    std::int32_t mask = 0;
    short polarity = 0;
    short noise = 0;  // run_state.test_fail_flags[27]
    short band2_accepted = 0;
    bool lost_buffer = false;  // the driver lost a buffer: no curves of the unit
};
inline const Pass kGood{};
inline const Pass kChannelA{FAIL_A};
// The mask stays empty: this unit is rejected through engine_state.polarity_failed alone.
inline const Pass kReversed{0, 1};
inline const Pass kC2{FAIL_C2};
inline const Pass kLostBuffer{0, 0, 0, 0, true};

class UnitLoop : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        install_quiet_run_links();
        for (auto& v : g_settings.hw_config) v = 0;
        store_results_as_text();
        std::strcpy(g_settings.global_settings[16], "ON ");
        std::strcpy(g_settings.global_settings[17], "ALL");
        std::strcpy(sys::g_date_stamp, "121226103059");
        g_settings.multi_system = g_settings.third_system = g_settings.chain_on =
            g_settings.chain_break = g_settings.chain_delay = 0;
        g_settings.noise_repeat_count = 0;
        // The types are written while the setup tables are open; these are closed before the run
        // tables open, and load() comes last because it reads a type back.
        open_new_setup_group();
        make_type("ALPHA", "BETA");
        make_type("BETA", "GAMMA");
        make_type("GAMMA", "ALPHA");  // back to the first: the chain must still end
        ASSERT_EQ(close_setup_tables(), 0);
        ASSERT_EQ(open_run_tables(), 0);
        std::memset(&run_state.run_stats, 0, sizeof run_state.run_stats);
        std::memset(run_state.unit_serials, 0, sizeof run_state.unit_serials);
        std::memset(run_state.serial_step_flags, 0, sizeof run_state.serial_step_flags);
        std::memset(run_state.stat_type_names, 0, sizeof run_state.stat_type_names);
        engine_state.run_record = UnitRecord{};
        load("ALPHA");
        // Sixteen digits, the same width that unit_serial_in_data() cuts out of the record.
        std::strcpy(run_state.unit_serials[0][0], "0000000000000007");
        run_state.serial_auto[0] = 1;
    }
    void TearDown() override {
        close_stat_table();
        close_run_tables();
        g_settings.multi_system = g_settings.third_system = g_settings.chain_on =
            g_settings.chain_break = 0;
        run_state.serial_auto[0] = 0;
        TablesTest::TearDown();
    }
    // Starts from the defaults, so a type differs from the others only in its name and its
    // successor. The 20 points come back in the chain test as each step's layout.
    static void make_type(const char* name, const char* chain) {
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 20;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        copy_text(g_typedb.loaded.setup.CHAIN[0], NAME_SIZE, chain);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(name));
        write_type_tables(g_typedb.loaded.type_name[0]);
    }
    // Makes the type both the current and the first one of system 0. Without run_system_loaded the
    // unit loop measures nothing.
    static void load(const char* name) {
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(name));
        copy_text(run_state.chain_first_types[0], NAME_SIZE, g_typedb.loaded.type_name[0]);
        ASSERT_EQ(load_run_type(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0, 0), 1);
        run_state.run_system_loaded[0] = 1;
    }

    // The by-value parameter is the copy that the station consumes, and it lives until run_test
    // has returned. Leftover passes fail here and missing ones in the station, so a script also
    // fixes the number of measurements.
    UnitOutcome unit(std::deque<Pass> script) {
        const UnitOutcome out = run_test(g_typedb.loaded, 0, scripted_station(script));
        EXPECT_TRUE(script.empty()) << "scripted passes left unmeasured";
        return out;
    }
    // Each pass measures the next of `script`, which must outlive the station.
    UnitLoopStation scripted_station(std::deque<Pass>& script) {
        UnitLoopStation st;
        st.prepare = [this](int, int k) { prepared.push_back(k); };
        st.measure_and_evaluate = [this, &script](UnitRecord& rec, int, int k) {
            ASSERT_FALSE(script.empty()) << "measured more often than scripted";
            const Pass p = script.front();
            script.pop_front();
            measured_steps.push_back(k);
            // Written on every pass, so a pass after a lost buffer clears the failure again.
            engine_state.measurement_failed = p.lost_buffer ? kMeasurementDisturbed : 0;
            if (p.lost_buffer) return;
            // The record may still hold the characters of an earlier pass, so they are put back to
            // their defaults first.
            const UnitRecord clean;
            std::memcpy(rec.sen_char, clean.sen_char, sizeof rec.sen_char);
            rec.fail_mask = p.mask;
            rec.resonance_verdict = 0;
            std::memset(run_state.test_fail_flags, 0, sizeof run_state.test_fail_flags);
            if (p.mask & FAIL_A) run_state.test_fail_flags[1] = 1;
            if (p.mask & FAIL_BAND2) run_state.test_fail_flags[2] = 1;
            run_state.test_fail_flags[27] = p.noise;
            engine_state.polarity_failed = p.polarity;
            run_state.band2_accepted = p.band2_accepted;
            run_state.band3_accepted = 0;
        };
        st.result_outputs = [this](const UnitRecord& f, int, int) {
            // Polarity has no bit in the mask, so it is added as 0x10000: kReversed is recorded as
            // 0x10000 and a good pass as 0.
            outputs.push_back(f.fail_mask | (engine_state.polarity_failed ? 0x10000 : 0));
        };
        st.measuring_line_off = [this](int, int) { ++line_off; };
        st.beep = [this](int, int) { ++beeps; };
        return st;
    }
    // A file that cannot be read counts as empty text, so result_types() then finds no lines.
    static std::string file(const std::string& p) { return sys::read_all(p).value_or(""); }
    // The types of the result lines, in order.
    static std::vector<std::string> result_types() {
        std::vector<std::string> types;
        const std::string txt = file("C:\\RES\\V7STAT.TXT");
        for (auto at = txt.find("Type="); at != std::string::npos; at = txt.find("Type=", at + 1))
            types.push_back(txt.substr(at + 5, 12));
        return types;
    }
    // The serial in the data record this unit wrote at step 0.
    static std::string unit_serial_in_data() {
        const std::string dat = file("C:\\DATA\\V7M_STAT.DAT");
        const auto at = static_cast<std::size_t>(run_state.dat_serial_offset[0]);
        // The serial begins one character after the stored offset. With offset 40 it takes
        // characters 41 to 56, so the file needs 57 bytes; a shorter one gives an empty string.
        return at + 17 > dat.size() ? "" : dat.substr(at + 1, 16);
    }
    static const rundisplay::RunDisplayFlags& flags() { return g_rundisplay.flags; }
    // k is the chain step; a unit without a chain counts at step 0.
    static int approved(int k) { return run_state.run_stats.approved_count[k][0][0]; }
    static int rejected(int k) { return run_state.run_stats.rejected_count[k][0][0]; }

    std::vector<int> prepared, measured_steps;
    std::vector<std::int32_t> outputs;
    int line_off = 0, beeps = 0;
};
