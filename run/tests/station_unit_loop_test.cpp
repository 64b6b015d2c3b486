// Units through run_test on the simulated station, the types read from the
// station's tables: the real measurement, the limits of a good unit, the
// instrument's result lines, the stored files, the running statistics and
// the serial numbers of each unit.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/analysis_state.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/files.h"
#include "run/evaluate.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_entry.h"
#include "run/run_screen_source.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/stat_data_file.h"
#include "run/tests/run_fixture.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "run/unit_verdict.h"
#include "typedb/defaults.h"
#include "typedb/tests/table_fixture.h"

namespace {

using audio::sim::Socket;

enum class Unit { good, reversed, low_re };
// Options of a case: the noise check, software p67 and p68, the chain function.
enum : unsigned { kNoiseCheck = 1, kRepeat = 2, kC2Stop = 4, kChain = 8 };

// The failure classes each result line carries (hardware keys p00..).
constexpr int kLineChannelA = 0, kLinePolarity = 1, kLineC2 = 2;

class StationUnitLoop : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        ASSERT_TRUE(open_sim_engine(dir, settings_for(Unit::good, 0), 1));  // 48 kHz
        store_results_as_text();
        std::strcpy(g_settings.global_settings[16], "ON ");
        std::strcpy(g_settings.global_settings[17], "ALL");
        g_settings.chain_on = g_settings.chain_break = g_settings.chain_delay = 0;
        g_settings.noise_repeat_count = 0;
        link_engine_values();
        for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 20, 23, 24, 25, 26})
            g_settings.hw_config[c] = -1;
        g_settings.hw_config[0] = kLineChannelA;
        g_settings.hw_config[4] = kLinePolarity;
        g_settings.hw_config[16] = kLineC2;
        set_speaker_type(200);
        set_noise_check_and_c2();
        learn_limits_from_good_unit();
        open_new_setup_group();
        store_type("ALPHA", "BETA");
        store_type("BETA", "GAMMA");
        store_type("GAMMA", "");
        ASSERT_EQ(close_setup_tables(), 0);
        ASSERT_EQ(open_run_tables(), 0);

        std::memset(&run_state.run_stats, 0, sizeof run_state.run_stats);
        std::memset(run_state.unit_serials, 0, sizeof run_state.unit_serials);
        std::memset(run_state.stat_type_names, 0, sizeof run_state.stat_type_names);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name("ALPHA"));
        copy_text(run_state.chain_first_types[0], NAME_SIZE, g_typedb.loaded.type_name[0]);
        ASSERT_EQ(load_run_type(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0, 0), 1);
        run_state.run_system_loaded[0] = 1;
        run_state.serial_auto[0] = 1;
        std::strcpy(run_state.unit_serials[0][0], "0000000000000007");
        engine_state.run_record = UnitRecord{};
    }
    void TearDown() override {
        close_stat_table();
        close_run_tables();
        g_curve_links.point_frequency_table = kZero;
        install_quiet_run_links();
        g_settings.chain_on = 0;
        run_state.serial_auto[0] = 0;
        for (auto& v : g_settings.hw_config) v = 0;
        close_sim_engine();
        TablesTest::TearDown();
    }

    // The 8 ohm unit, a room microphone on input 13 for the noise check.
    static audio::sim::Settings settings_for(Unit unit, int noisy_runs) {
        auto s = speaker_station(unit == Unit::reversed);
        s.wiring[2] = Socket::room;
        auto& u = s.systems[0];
        if (unit == Unit::low_re) u.re = 3.5;
        u.ambient_level = 110;
        u.ambient_runs = noisy_runs;
        return s;
    }

    // C2 the current's band around each point; channel D the room
    // microphone, the source of the noise check.
    static void set_noise_check_and_c2() {
        auto& t = g_typedb.loaded.setup;
        t.filter_type[0][2] = 1;
        t.filter_har[0][2] = 1;
        t.filter_fbw[0][2] = 0.4;
        t.group_enabled[0][3] = 1;
        t.channel_options.MUX[0][3] = 13;
        t.channel_gain[0][3] = 10;
        t.N_IN[0][0] = 13;
        t.N_GAIN[0][0] = 10;
        plan_system_0_sweep();
    }

    // Channel A within 6 dB and C2 within 2 dB of a good unit; the noise
    // check's limit halfway up its scale; channels C and D unjudged.
    static void learn_limits_from_good_unit() {
        UnitRecord rec;
        instrument_station(g_typedb.loaded).prepare(0, 0);
        instrument_station(g_typedb.loaded).measure_and_evaluate(rec, 0, 0);
        switch_output_off();  // the next good unit into the fixture
        const int n = g_typedb.loaded.setup.POINT[0];
        auto around = [n](int group, int limit, int margin) {
            for (int i = 0; i < n; ++i) {
                const int v = g_typedb.loaded.curves.input_data[group * INPUT_BLOCK + i];
                g_typedb.loaded.curves.upper_limit_x[limit + i] =
                    static_cast<std::int16_t>(v + margin);
                g_typedb.loaded.curves.lower_limit_x[limit + i] =
                    static_cast<std::int16_t>(v - margin);
            }
        };
        around(GROUP_A, limit_channel_offset(0, 0), 6 * 4096 / 80);
        around(GROUP_C2, limit_block_offset(LIMIT_C2, 0), 2 * 4096 / 80);
        for (int i = 0; i < n; ++i)
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_NOISE, 0) + i] = 2048;
    }

    static void store_type(const char* name, const char* chain) {
        copy_text(g_typedb.loaded.setup.CHAIN[0], NAME_SIZE, chain);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(name));
        write_type_tables(g_typedb.loaded.type_name[0]);
    }

    static bool line(int b) {
        return audio::sim::station().switch_bits()[static_cast<std::size_t>(b)];
    }
    static std::array<bool, 4> result_lines() {
        return {line(z950::kResultLine0), line(z950::kResultLine1), line(z950::kResultLine2),
                line(z950::kResultLine3)};
    }
    // The stored result lines, oldest first.
    static std::vector<std::string> stored_lines() {
        const std::string txt = sys::read_all("C:\\RES\\V7STAT.TXT").value_or("");
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = txt.find("\r\n\r\n", at)) != std::string::npos;
             at = end + 4)
            lines.push_back(txt.substr(at, end - at));
        return lines;
    }
    static std::string field(const std::string& line, const std::string& key) {
        const auto at = line.find(", " + key + "=");
        const auto from = line.starts_with(key + "=") ? key.size() + 1
                          : at == std::string::npos   ? line.size()
                                                      : at + key.size() + 3;
        return line.substr(from, line.find(',', from) - from);
    }
    // The serial number in this unit's data record of step k.
    static std::string serial_in_data(int k) {
        const std::string dat = sys::read_all("C:\\DATA\\V7M_STAT.DAT").value_or("");
        const auto at = static_cast<std::size_t>(run_state.dat_serial_offset[k]);
        return at + 17 > dat.size() ? "" : dat.substr(at + 1, 16);
    }

    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};
};

TEST_F(StationUnitLoop, EachUnitIsMeasuredJudgedOutputStoredCountedAndNumbered) {
    // Result lines: channel A, polarity, C2, none.
    constexpr std::array<bool, 4> kPassed{}, kPolarity{false, true, false, false},
        kC2{false, false, true, false};
    const struct {
        const char* name;
        Unit unit;
        int noisy_runs;  // measurements that hear the room's noise
        unsigned options;
        int measurements;
        bool rejected;
        std::array<bool, 4> lines;
        // Per chain step reached: the type stored and 'A'pproved or 'R'ejected.
        std::vector<std::string> types;
        std::string verdicts;
    } cases[] = {
        {"good", Unit::good, 0, 0, 1, false, kPassed, {"ALPHA"}, "A"},
        {"reversed polarity", Unit::reversed, 0, 0, 1, true, kPolarity, {"ALPHA"}, "R"},
        {"noise, quiet repeat", Unit::good, 1, kNoiseCheck, 2, false, kPassed, {"ALPHA"}, "A"},
        {"noisy reject, repeat", Unit::good, 1, kRepeat, 2, false, kPassed, {"ALPHA"}, "A"},
        {"rejected twice", Unit::reversed, 0, kRepeat, 2, true, kPolarity, {"ALPHA"}, "R"},
        {"C2 stops all", Unit::low_re, 0, kRepeat | kC2Stop | kChain, 1, true, kC2, {"ALPHA"}, "R"},
        {"chain", Unit::good, 0, kChain, 3, false, kPassed, {"ALPHA", "BETA", "GAMMA"}, "AAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio::sim::station().configure(settings_for(c.unit, c.noisy_runs));
        std::strcpy(g_settings.global_settings[67], c.options & kRepeat ? "ON " : "OFF");
        std::strcpy(g_settings.global_settings[68], c.options & kC2Stop ? "ON " : "OFF");
        g_settings.chain_on = c.options & kChain ? 1 : 0;
        // In memory only: the chain cases come last, as their next unit
        // reads the first type again.
        g_typedb.loaded.setup.N_ON[0][0] = c.options & kNoiseCheck ? 1 : 0;
        const auto before_lines = stored_lines().size();
        const RunStatistics before = run_state.run_stats;
        char before_serials[CHAIN_STEPS][SYSTEM_COUNT][kSerialText];
        std::memcpy(before_serials, run_state.unit_serials, sizeof before_serials);

        const UnitOutcome out = run_test(g_typedb.loaded, 0, instrument_station(g_typedb.loaded));

        const int steps = static_cast<int>(c.types.size());
        EXPECT_TRUE(out.measured);
        EXPECT_EQ(out.measurements, c.measurements);
        EXPECT_EQ(out.rejected, c.rejected);
        EXPECT_EQ(out.last_step, steps - 1);
        EXPECT_EQ(result_lines(), c.lines);
        EXPECT_FALSE(line(z950::kMeasuringLine));

        // Each failed test counted once for the unit, repeats or not.
        auto failures = [&before](int t) {
            return run_state.run_stats.reject_count[0][0][t - 1] - before.reject_count[0][0][t - 1];
        };
        EXPECT_EQ(failures(1), 0);
        EXPECT_EQ(failures(2), c.lines[kLinePolarity] ? 1 : 0);
        EXPECT_EQ(failures(16), c.lines[kLineC2] ? 1 : 0);

        const auto lines = stored_lines();
        ASSERT_EQ(lines.size(), before_lines + c.types.size());
        for (int k = 0; k < CHAIN_STEPS; ++k) {
            SCOPED_TRACE(k);
            const int approved =
                run_state.run_stats.approved_count[k][0][0] - before.approved_count[k][0][0];
            const int rejected =
                run_state.run_stats.rejected_count[k][0][0] - before.rejected_count[k][0][0];
            const int counted =
                run_state.run_stats.unit_count[k][0][0] - before.unit_count[k][0][0];
            if (k >= steps) {
                EXPECT_EQ(approved + rejected + counted, 0);
                EXPECT_EQ(run_state.dat_record_stored[k], 0);
                continue;
            }
            EXPECT_EQ(counted, 1);
            // Every step reached is in its own totals, the middle ones too.
            const bool ok = c.verdicts[static_cast<std::size_t>(k)] == 'A';
            EXPECT_EQ(approved, ok ? 1 : 0);
            EXPECT_EQ(rejected, ok ? 0 : 1);
            const std::string& stored = lines[before_lines + static_cast<std::size_t>(k)];
            EXPECT_EQ(field(stored, "Type"),
                      padded_type_name(c.types[static_cast<std::size_t>(k)]));
            EXPECT_EQ(field(stored, "Pol"), c.lines[kLinePolarity] ? "Rej" : "Ok ");
            EXPECT_EQ(field(stored, "I"), c.lines[kLineC2] ? "Rej" : "Ok ");
            // One serial number further, in the step's data record too.
            const long was = std::atol(before_serials[k][0]);
            EXPECT_EQ(std::atol(run_state.unit_serials[k][0]), was + 1);
            EXPECT_EQ(run_state.dat_record_stored[k], 1);
            EXPECT_EQ(serial_in_data(k), std::string(run_state.unit_serials[k][0]));
            EXPECT_EQ(field(stored, "Sn"), std::string(run_state.unit_serials[k][0]));
        }
    }
}

// Every chain step a unit reaches is in that step's totals: the running
// statistics, what the Run view draws and V7S_RUN.BIN alike.
TEST_F(StationUnitLoop, ChainTotalsCountTheMiddleStepInStatisticsViewAndFile) {
    g_settings.chain_on = 1;
    for (int unit = 0; unit < 2; ++unit)
        ASSERT_EQ(run_test(g_typedb.loaded, 0, instrument_station(g_typedb.loaded)).last_step, 2);
    const auto& flags = g_rundisplay.saved_flags;
    EXPECT_EQ(flags.totals_first + flags.totals_second + flags.totals_third, 3);
    EXPECT_EQ(flags.totals_last, 0);
    const rundisplay::RunScreenState view = current_run_screen_state(g_typedb.loaded);
    ASSERT_TRUE(save_run_snapshot(g_typedb.loaded, g_app.home_path));
    clear_run_statistics();
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, g_app.home_path), 0);
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        SCOPED_TRACE(k);
        const int reached = k < 3 ? 2 : 0;
        EXPECT_EQ(run_state.run_stats.unit_count[k][0][0], reached);
        EXPECT_EQ(run_state.run_stats.approved_count[k][0][0], reached);
        EXPECT_EQ(run_state.run_stats.rejected_count[k][0][0], 0);
        EXPECT_EQ(view.stat_tested[k][0], reached);
        EXPECT_EQ(view.stat_approved[k][0], reached);
    }
}

}  // namespace

namespace {

TEST_F(StationUnitLoop, TwentyUnitsLeaveTheInstrumentWithoutAProtocolError) {
    // Approved and rejected units in turn: every transfer of a run (channel
    // state, measuring line, result lines, start inputs) reads as whole
    // words to the instrument, however soon the program stops the stream.
    const auto& seen = audio::sim::station().counters();
    const int io_before = seen.io_blocks;
    const auto lines_before = stored_lines().size();
    for (int u = 0; u < 20; ++u) {
        SCOPED_TRACE(u);
        const bool reversed = u % 4 == 3;
        audio::sim::station().configure(settings_for(reversed ? Unit::reversed : Unit::good, 0));
        const UnitOutcome out = run_test(g_typedb.loaded, 0, instrument_station(g_typedb.loaded));
        EXPECT_TRUE(out.measured);
        EXPECT_EQ(out.rejected, reversed);
    }
    EXPECT_EQ(stored_lines().size(), lines_before + 20);
    EXPECT_GE(seen.io_blocks - io_before, 40);
    EXPECT_EQ(seen.errors, 0);
    EXPECT_EQ(seen.last_error, audio::sim::ProtocolError::none);
}

// The chain with its results as V7STAT.DBF records: one per step, each with
// its type and its serial number.
TEST_F(StationUnitLoop, ChainStepsAreTableRecordsWithTheirSerials) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(open_stat_table(), 0);
    g_settings.chain_on = 1;
    EXPECT_EQ(run_test(g_typedb.loaded, 0, instrument_station(g_typedb.loaded)).last_step, 2);
    close_stat_table();

    const std::string dbf = sys::read_all("C:\\RES\\V7STAT.DBF").value_or("");
    ASSERT_GT(dbf.size(), 12u);
    EXPECT_EQ(dbf[4], 3);  // records
    const char* types[] = {"ALPHA", "BETA", "GAMMA"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string record = dbf_record(dbf, k);
        EXPECT_NE(record.find(padded_type_name(types[k])), std::string::npos);
        EXPECT_NE(record.find(run_state.unit_serials[k][0]), std::string::npos);
    }
}

}  // namespace
