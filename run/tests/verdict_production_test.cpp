// A production of the simulated station judged twice: by the station, unit
// by unit through the run's loop on the simulated instrument, and by a second
// reading of what it stored (run/testing/verdict_checker.h), which knows only
// the rules, the type and the stored files. Every stored verdict character,
// value text and the approval agree, on the shipped type and on types whose
// limits stand at the edges the rules draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/links.h"
#include "engine/audio_engine.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "platform/audio/sim/settings.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/testing/build_paths.h"
#include "run/links.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/testing/verdict_checker.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "settings/calibration.h"
#include "settings/hw_config.h"
#include "settings/settings_state.h"
#include "typedb/tests/table_fixture.h"

namespace {

namespace fs = std::filesystem;
using verdict_check::StoredUnit;

fs::path shipped_station() {
    return (fs::path(Z950_TEST_DATA) / ".." / ".." / ".." / "station").lexically_normal();
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class VerdictProduction : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        for (const char* f : {"Z950-HW.CFG", "Z9_0001.cfg"})
            fs::copy_file(shipped_station() / f, sys::to_native(std::string("C:\\HOME\\") + f),
                          fs::copy_options::overwrite_existing);
        production_ = audio::sim::parse_settings(read_file(shipped_station() / "simulator.txt"));
        production_.pacing = audio::sim::Pacing::fast;
        open_station(production_);
        for (const char* table :
             {"V7SETUP", "V7CURVE", "V7F_AVE", "V7S_AVE", "PH_SETUP", "PH_CURVE"})
            for (const char* ext : {".DBF", ".MDX"})
                fs::copy_file(
                    shipped_station() / "drives" / "c" / "V7" / "REF" / (std::string(table) + ext),
                    sys::to_native(ref(std::string(table) + ext)),
                    fs::copy_options::overwrite_existing);
        ASSERT_EQ(open_run_tables(), 0);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name("SPEAKER-DEMO"));
        ASSERT_EQ(load_run_type(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0, 0), 1);
        run_state.run_system_loaded[0] = 1;
        engine_state.capture_view.sample_rate = engine_state.sample_rate;
        for (int s = 0; s < SYSTEM_COUNT; ++s)
            engine_state.capture_view.point_frequencies[s] = engine_state.point_frequencies[s];
    }
    void TearDown() override {
        close_run_tables();
        g_curve_links.point_frequency_table = kZero;
        install_quiet_run_links();
        for (auto& v : g_settings.hw_config) v = 0;
        close_sim_engine();
        TablesTest::TearDown();
    }

    // The station as it ships, on the production `s`; every unit's result
    // line and data record stored.
    void open_station(const audio::sim::Settings& s) {
        ASSERT_TRUE(open_sim_engine(dir, s));
        g_app.instrument_serial = s.serial;
        ASSERT_EQ(read_hw_config_file(g_app.home_path), 0);
        read_calibration_file(g_app.home_path);
        link_engine_values();
        engine_state.measurement_engine = audio_engine_operations();
        g_curve_links.point_frequency_table = engine_state.point_frequencies;
        init_instrument_outputs();
        store_results_as_text();
        std::strcpy(g_settings.global_settings[16], "ON ");
        std::strcpy(g_settings.global_settings[17], "ALL");
        g_settings.chain_on = 0;
    }

    // The production from its first unit again: the same units in turn.
    void restart_production() { audio::sim::station().configure(production_); }

    // `count` units tested; what they left in the result and data files.
    std::vector<StoredUnit> test_units(int count) {
        for (const char* f : {"C:\\DATA\\V7M_STAT.DAT", "C:\\RES\\V7STAT.TXT"})
            fs::remove(sys::to_native(f));
        std::vector<bool> approved;
        std::vector<int> shifts;
        std::vector<double> res;
        for (int u = 0; u < count; ++u) {
            g_curves.fit_shift = 0;
            const UnitOutcome out =
                run_test(g_typedb.loaded, 0, instrument_station(g_typedb.loaded));
            EXPECT_TRUE(out.measured) << "unit " << u;
            approved.push_back(!out.rejected);
            shifts.push_back(g_curves.fit_shift);
            res.push_back(measured_re());
        }
        std::vector<StoredUnit> units = verdict_check::files::data_records(
            sys::read_all("C:\\DATA\\V7M_STAT.DAT").value_or(""));
        verdict_check::files::text_records(sys::read_all("C:\\RES\\V7STAT.TXT").value_or(""),
                                           units);
        EXPECT_EQ(units.size(), static_cast<std::size_t>(count));
        for (std::size_t u = 0; u < units.size() && u < approved.size(); ++u) {
            units[u].approved = approved[u];
            units[u].fit_shift = shifts[u];
            units[u].measured_re = res[u];
        }
        return units;
    }

    // The type with its limits as the tables store them: the working
    // limits, unless a channel is held on a dB SPL range (stored_limits).
    verdict_check::Type type() const {
        return {&g_typedb.loaded.setup,
                stored_upper_.empty() ? g_typedb.loaded.curves.upper_limit_x : stored_upper_.data(),
                stored_lower_.empty() ? g_typedb.loaded.curves.lower_limit_x : stored_lower_.data(),
                g_typedb.loaded.extra_limits_on[0][0] == 1,
                0,
                0};
    }
    // Channel A shown on `lin_log` 0 dB (with `spl` in dB SPL on its range)
    // or 1 volts, its curves moved as the setup editor moves them; its limits
    // as stored kept for the second reading.
    void show_channel_a(int lin_log, bool spl) {
        apply_channel_offsets(g_typedb.loaded, 0);
        auto& c = g_typedb.loaded.curves;
        stored_upper_.assign(c.upper_limit_x, c.upper_limit_x + LIMIT_BUFFER_POINTS);
        stored_lower_.assign(c.lower_limit_x, c.lower_limit_x + LIMIT_BUFFER_POINTS);
        TypeSetup& t = g_typedb.loaded.setup;
        t.lin_log[0][0] = static_cast<std::int16_t>(lin_log);
        t.spl_scale[0][0] = spl ? 1 : 0;
        auto_range_channels(g_typedb.loaded, 0, 0);
    }

    // Every difference the second reading finds, unit by unit; and how many
    // units the station approved.
    int expect_agreement(const std::vector<StoredUnit>& units, const char* what) {
        int approved = 0, reported = 0;
        for (std::size_t u = 0; u < units.size(); ++u) {
            approved += units[u].approved.value_or(false);
            // A rejected unit shows why in its record.
            if (!units[u].approved.value_or(true) &&
                units[u].verdicts.find('1') == std::string::npos)
                ADD_FAILURE() << what << ", unit " << u + 1 << ": rejected with every test passed";
            for (const std::string& d : verdict_check::check(type(), units[u]))
                if (reported++ < 12) ADD_FAILURE() << what << ", unit " << u + 1 << ": " << d;
        }
        return approved;
    }

    audio::sim::Settings production_;
    std::vector<std::int16_t> stored_upper_, stored_lower_;
    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};
};

// Counts the units whose stored record holds `c` for test `test`.
int count_stored(const std::vector<StoredUnit>& units, int test, char c) {
    int n = 0;
    for (const StoredUnit& u : units) n += u.verdicts.size() == 30 && u.verdicts[test] == c;
    return n;
}
constexpr int kChA = 0, kRes = 6, kF = 7, kQ = 9, kChA2 = 11, kAve = 13, kAve1 = 14, kSen1 = 16,
              kEbp = 23, kSlope = 25, kR = 27, kQr = 29;

// The resonance window set on channel C.
void set_resonance_window(TypeSetup& t) {
    t.RES_START[0][0] = 20, t.RES_END[0][0] = 150;  // 32 .. 160 Hz
    t.R_START[0][0] = 20, t.R_END[0][0] = 150;
}

TEST_F(VerdictProduction, TheShippedType) {
    const auto units = test_units(60);
    const int approved = expect_agreement(units, "shipped type");
    // The production's faulty units are rejected, the others approved.
    EXPECT_GT(approved, 40);
    EXPECT_LT(approved, 60);
}

// Q as Qts from the impedance minimum and the EBP from it, each with limits
// inside the production's spread: where the minimum's level is reached at
// several points, apart or in a row, the minimum moves by the count of all.
TEST_F(VerdictProduction, ResonanceQAndEbpFromTheMinimumWithItsTies) {
    TypeSetup& t = g_typedb.loaded.setup;
    set_resonance_window(t);
    t.Q_TYPE[0][0] = 4, t.EBP_TYPE[0][0] = 1;
    t.Q_LOW[0][0] = 42, t.Q_HIGH[0][0] = 46;
    t.EBP_LOW[0][0] = 8500, t.EBP_HIGH[0][0] = 9500;
    t.F_LOW[0][0] = 950, t.F_HIGH[0][0] = 1050;
    t.QR_LOW[0][0] = 55, t.QR_HIGH[0][0] = 75;
    const auto units = test_units(40);
    expect_agreement(units, "resonance");
    int apart = 0;
    for (const StoredUnit& u : units) {
        const std::vector<int>& c = u.curves.at(3);
        const int m = *std::min_element(c.begin(), c.end());
        const auto first = std::find(c.begin(), c.end(), m) - c.begin();
        const auto last = std::find(c.rbegin(), c.rend(), m).base() - c.begin() - 1;
        apart += std::count(c.begin(), c.end(), m) < last - first + 1;
    }
    EXPECT_GT(apart, 0) << "no unit's minimum level stands at points apart";
    for (int test : {kQ, kEbp, kF, kQr}) {
        EXPECT_GT(count_stored(units, test, '0'), 0) << verdict_check::kTests[test];
        EXPECT_GT(count_stored(units, test, '1'), 0) << verdict_check::kTests[test];
    }
}

// The R frequency limits (0.1 Hz) below, around, inside and above the R
// point the R search finds, at its maximum and at its minimum.
TEST_F(VerdictProduction, RFrequencyLimitsAroundTheRPoint) {
    TypeSetup& t = g_typedb.loaded.setup;
    set_resonance_window(t);
    struct Case {
        const char* what;
        int mode, start, end, low, high;
        bool none_approved;
    } cases[] = {
        {"limits below the R point", 0, 20, 150, 10, 20, true},
        {"limits above the R point", 0, 20, 150, 8000, 9000, true},
        {"limits around the R point", 0, 20, 150, 300, 900, false},
        {"limits through the production", 0, 20, 150, 440, 460, false},
        {"at the minimum", 1, 150, 300, 4000, 4400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.R_MODE[0][0] = c.mode;
        t.R_START[0][0] = static_cast<std::int16_t>(c.start);
        t.R_END[0][0] = static_cast<std::int16_t>(c.end);
        t.R_LOW[0][0] = c.low, t.R_HIGH[0][0] = c.high;
        const auto units = test_units(15);
        const int approved = expect_agreement(units, c.what);
        if (c.none_approved) {
            EXPECT_EQ(approved, 0);
            EXPECT_EQ(count_stored(units, kR, '1'), 15);
        } else {
            EXPECT_GT(approved, 0);
        }
    }
}

// A band of one point, the sensitivity at 1 kHz and an average of two
// frequencies, each with limits inside the production's spread.
TEST_F(VerdictProduction, OnePointBandAndTheLevelTests) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.FAVE_START[0][0] = t.FAVE_END[0][0] = 200;  // 319 Hz
    t.AVE_LOW[0][0] = -39.6, t.AVE_HIGH[0][0] = -39.2;
    t.sen_ok[0][0][0] = t.sen_ok[0][0][5] = 1;
    t.sen_freq[0][0][0] = 1000, t.sen_freq[0][0][1] = 500;
    t.sen_lower[0][0][0] = -39.9, t.sen_upper[0][0][0] = -39.3;
    t.ave_include[0][0][0] = t.ave_include[0][0][1] = 1;
    t.sen_lower[0][0][5] = -39.8, t.sen_upper[0][0][5] = -39.2;
    const auto units = test_units(30);
    expect_agreement(units, "level tests");
    for (int test : {kAve, kSen1, kAve1}) {
        EXPECT_GT(count_stored(units, test, '0'), 0) << verdict_check::kTests[test];
        EXPECT_GT(count_stored(units, test, '1'), 0) << verdict_check::kTests[test];
    }
}

// Channel C not measured, its resonance and R windows and every limit of
// theirs left set: none of them judges a unit.
TEST_F(VerdictProduction, ChannelCOffWithItsWindowsSet) {
    TypeSetup& t = g_typedb.loaded.setup;
    set_resonance_window(t);
    t.group_enabled[0][2] = 0;
    t.Q_LOW[0][0] = 42, t.Q_HIGH[0][0] = 46;
    t.EBP_LOW[0][0] = 8500, t.EBP_HIGH[0][0] = 9500;
    t.QR_LOW[0][0] = 55, t.QR_HIGH[0][0] = 75;
    t.R_LOW[0][0] = 10, t.R_HIGH[0][0] = 20;
    const auto units = test_units(20);
    const int approved = expect_agreement(units, "channel C off");
    EXPECT_GT(approved, 10);
    for (int test : {kRes, kF, kQ, kEbp, kR, kQr})
        EXPECT_EQ(count_stored(units, test, '*'), 20) << verdict_check::kTests[test];
}

// The sensitivity fit on, with channel A's limits drawn in to 1 dB and a 2nd
// band inside them: a curve that one shift fits passes, one that no shift
// fits stays failed although its accepted band failed too.
TEST_F(VerdictProduction, SensitivityFitWithANarrowerSecondBand) {
    TypeSetup& t = g_typedb.loaded.setup;
    auto& c = g_typedb.loaded.curves;
    t.FREQ_MOVE[0][0] = 1;
    t.SEN_FREQ[0][0] = 1000;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    for (int i = 0; i < 500; ++i) {
        const int mid = (c.upper_limit_x[i] + c.lower_limit_x[i]) / 2;
        c.upper_limit_x[i] = static_cast<std::int16_t>(mid + 51);
        c.lower_limit_x[i] = static_cast<std::int16_t>(mid - 51);
        c.upper_limit_x[6000 + i] = c.upper_limit_x[6500 + i] = static_cast<std::int16_t>(mid + 41);
        c.lower_limit_x[6000 + i] = c.lower_limit_x[6500 + i] = static_cast<std::int16_t>(mid - 41);
    }
    const auto units = test_units(40);
    expect_agreement(units, "sensitivity fit");
    int fitted = 0, failed_in_both = 0;
    for (const StoredUnit& u : units) {
        fitted += u.fit_shift != 0 && u.verdicts[kChA] == '0';
        failed_in_both += u.verdicts[kChA] == '1' && u.verdicts[kChA2] == '1';
    }
    EXPECT_GT(fitted, 0);
    EXPECT_GT(failed_in_both, 0);
}

// Every limit on the values of one unit of the production: measured again,
// that unit passes each test on its limit.
TEST_F(VerdictProduction, LimitsOnAUnitsOwnValues) {
    production_.noise_floor = -200;  // the same unit measures the same again
    restart_production();
    TypeSetup& t = g_typedb.loaded.setup;
    auto& limits = g_typedb.loaded.curves;
    set_resonance_window(t);
    t.Q_TYPE[0][0] = 4;
    t.FAVE_START[0][0] = 190, t.FAVE_END[0][0] = 210;
    t.sen_ok[0][0][0] = t.sen_ok[0][0][5] = 1;
    t.sen_freq[0][0][0] = 1000, t.sen_freq[0][0][1] = 500;
    t.ave_include[0][0][0] = t.ave_include[0][0][1] = 1;
    t.AVE_LOW[0][0] = -60, t.AVE_HIGH[0][0] = -20;
    t.sen_lower[0][0][0] = t.sen_lower[0][0][5] = -60;
    t.sen_upper[0][0][0] = t.sen_upper[0][0][5] = -20;
    const auto first = test_units(6);
    expect_agreement(first, "own values, first");
    std::size_t j = 0;
    while (j < first.size() && !first[j].approved) ++j;
    ASSERT_LT(j, first.size());
    const StoredUnit& unit = first[j];

    // Its levels, as the rules take them from its stored curves.
    using namespace verdict_check::detail;
    const std::vector<float> f = point_frequencies(t, 0);
    auto level = [&](int p) {
        return channel_a_level(t, 0, unit.curves.at(1)[static_cast<std::size_t>(p)]);
    };
    auto point_of = [&](double freq, bool nearest) {
        int p = 0;
        for (int i = 0; i < 500 && f[static_cast<std::size_t>(i)] <= freq; ++i) p = i;
        if (nearest && freq >= (static_cast<double>(f[static_cast<std::size_t>(p)]) +
                                f[static_cast<std::size_t>(p + 1)]) /
                                   2)
            ++p;
        return p;
    };
    long band = 0;
    for (int i = 190; i <= 210; ++i) band += unit.curves.at(1)[static_cast<std::size_t>(i)];
    t.AVE_LOW[0][0] = t.AVE_HIGH[0][0] = channel_a_level(t, 0, static_cast<int>(band / 21));
    t.sen_lower[0][0][0] = t.sen_upper[0][0][0] = level(point_of(1000, false));
    t.sen_lower[0][0][5] = t.sen_upper[0][0][5] =
        (level(point_of(1000, true)) + level(point_of(500, true))) / 2;
    const Impedance z = impedance(t, 0, 0, unit.curves.at(3), 0);
    t.Q_LOW[0][0] = t.Q_HIGH[0][0] = z.q_x100;
    t.QR_LOW[0][0] = t.QR_HIGH[0][0] = ohm(unit.curves.at(3)[static_cast<std::size_t>(z.res)]);
    t.F_LOW[0][0] = static_cast<int>(f[static_cast<std::size_t>(z.res)] * 1000.0 / z.q_x100);
    t.F_HIGH[0][0] = t.F_LOW[0][0] + 1;
    // Its curves as both limits (the distortion as its upper one).
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 500; ++i)
            limits.upper_limit_x[g * 500 + i] = limits.lower_limit_x[g * 500 + i] =
                static_cast<std::int16_t>(unit.curves.at(g + 1)[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 500; ++i)
        limits.upper_limit_x[12000 + i] =
            static_cast<std::int16_t>(unit.curves.at(7)[static_cast<std::size_t>(i)]);

    restart_production();
    const auto again = test_units(6);
    expect_agreement(again, "own values");
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[j].curves, unit.curves);
    EXPECT_TRUE(again[j].approved);
    for (int test : {kChA, kQ, kF, kQr, kAve, kSen1, kAve1})
        EXPECT_EQ(again[j].verdicts[test], '0') << verdict_check::kTests[test];
}

// Limits at the edge of what the tables hold: a band average down to
// -150 dB and sensitivity limits down to -200 dB pass every unit; a slope
// span of 5..60000 Hz takes the whole sweep, in each unit, and a lower slope
// limit at the middle of the production's slopes splits it.
TEST_F(VerdictProduction, EdgeLimitsAndASlopeSpanBeyondTheSweep) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.FAVE_START[0][0] = 0, t.FAVE_END[0][0] = 600;
    t.AVE_LOW[0][0] = -150, t.AVE_HIGH[0][0] = 20;
    t.sen_ok[0][0][0] = t.sen_ok[0][0][5] = 1;
    t.sen_freq[0][0][0] = 1000;
    t.ave_include[0][0][0] = 1;
    t.sen_lower[0][0][0] = t.sen_lower[0][0][5] = -200;
    t.sen_upper[0][0][0] = t.sen_upper[0][0][5] = 20;
    const struct {
        int start, end, unit, span;
    } spans[] = {{5, 60000, 2, 0}, {5, 60000, 0, 1}, {0, 60000, 1, 0}};
    for (const auto& c : spans) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " Hz, unit " +
                     std::to_string(c.unit) + ", span " + std::to_string(c.span));
        t.SLP_START[0][0] = c.start, t.SLP_END[0][0] = c.end;
        t.SLP_HZPTS[0][0] = c.unit, t.SLP_SPAN[0][0] = c.span;
        t.SLP_LOWER[0][0] = -1e6, t.SLP_UPPER[0][0] = 1e6;
        const auto units = test_units(10);
        expect_agreement(units, "wide slope limits");
        for (int test : {kAve, kSen1, kAve1, kSlope})
            EXPECT_EQ(count_stored(units, test, '0'), 10) << verdict_check::kTests[test];

        std::vector<double> slopes;
        const std::vector<float> f = verdict_check::detail::point_frequencies(t, 0);
        for (const StoredUnit& u : units)
            slopes.push_back(verdict_check::detail::curve_slope(t, 0, 0, f, u.curves.at(1)));
        std::sort(slopes.begin(), slopes.end());
        ASSERT_LT(slopes.front(), slopes.back());
        t.SLP_LOWER[0][0] = slopes[slopes.size() / 2];
        restart_production();
        const auto split = test_units(10);
        expect_agreement(split, "a lower slope limit in the middle");
        EXPECT_GT(count_stored(split, kSlope, '0'), 0);
        EXPECT_GT(count_stored(split, kSlope, '1'), 0);
        restart_production();
    }
}

// Channel A in dB SPL on its automatic range, with every level limit the dBV
// limit's level on that scale, judges each unit of one production as in
// dBV; in volts too the records hold what the rules give.
TEST_F(VerdictProduction, ChannelAInDbSplAndInVoltsJudgedByTheirScales) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.FAVE_START[0][0] = 190, t.FAVE_END[0][0] = 210;
    t.sen_ok[0][0][0] = t.sen_ok[0][0][5] = 1;
    t.sen_freq[0][0][0] = 1000, t.sen_freq[0][0][1] = 500;
    t.ave_include[0][0][0] = t.ave_include[0][0][1] = 1;
    t.SLP_START[0][0] = 200, t.SLP_END[0][0] = 5000, t.SLP_HZPTS[0][0] = 2;
    t.SLP_LOWER[0][0] = -1e6, t.SLP_UPPER[0][0] = 1e6;
    // Ave, Sen1, Ave1: low and high, in dBV.
    const double dbv[6] = {-39.6, -39.2, -39.9, -39.3, -39.8, -39.2};
    auto set_limits = [&t](const double(&v)[6]) {
        t.AVE_LOW[0][0] = v[0], t.AVE_HIGH[0][0] = v[1];
        t.sen_lower[0][0][0] = v[2], t.sen_upper[0][0][0] = v[3];
        t.sen_lower[0][0][5] = v[4], t.sen_upper[0][0][5] = v[5];
    };
    set_limits(dbv);
    const auto in_dbv = test_units(20);
    expect_agreement(in_dbv, "dBV");
    for (int test : {kAve, kSen1, kAve1}) {
        EXPECT_GT(count_stored(in_dbv, test, '0'), 0) << verdict_check::kTests[test];
        EXPECT_GT(count_stored(in_dbv, test, '1'), 0) << verdict_check::kTests[test];
    }

    // The same levels in dB SPL: the range's top above the dBV top, less the
    // codes the curves are held below it.
    show_channel_a(0, true);
    const double top_dbv[18] = {40, 34,  30,  26,  20,  14,  10,  6,   0,
                                -6, -10, -14, -20, -26, -30, -34, -40, -50};
    const double to_spl = 210 - 10 * t.spl_range[0][0] - top_dbv[t.channel_gain[0][0]] -
                          std::trunc(t.spl_shift[0][0] * 4096 / 80) / 51.2;
    double spl[6];
    for (int i = 0; i < 6; ++i) spl[i] = dbv[i] + to_spl;
    set_limits(spl);
    restart_production();
    const auto in_spl = test_units(20);
    expect_agreement(in_spl, "dB SPL");
    ASSERT_EQ(in_spl.size(), in_dbv.size());
    for (std::size_t u = 0; u < in_spl.size(); ++u)
        EXPECT_EQ(in_spl[u].verdicts, in_dbv[u].verdicts) << "unit " << u + 1;

    // Volts: the curves and the level values by the volt scale.
    show_channel_a(1, false);
    double volts[6];
    for (int i = 0; i < 6; ++i) volts[i] = std::pow(10.0, dbv[i] / 20);
    set_limits(volts);
    restart_production();
    expect_agreement(test_units(12), "volts");
}

// Channel C on the ohm scale, for every Q method and every source of the
// EBP's Re, with limits at the middle of the production's values: the stored
// Q, EBP, resonance and minimum impedances and their verdicts are those the
// rules recompute from the stored curve by the scale's one conversion.
TEST_F(VerdictProduction, OhmScaleQAndEbpOfEveryMethod) {
    TypeSetup& t = g_typedb.loaded.setup;
    set_resonance_window(t);
    t.lin_log[0][2] = 1;
    using namespace verdict_check::detail;
    for (int q = 0; q <= 6; ++q) {
        SCOPED_TRACE("Q_TYPE " + std::to_string(q));
        t.Q_TYPE[0][0] = static_cast<std::int16_t>(q);
        t.EBP_TYPE[0][0] = q % 3;
        t.Q_LOW[0][0] = 1, t.Q_HIGH[0][0] = 30000;
        t.EBP_LOW[0][0] = 1, t.EBP_HIGH[0][0] = 100000;
        restart_production();
        const auto wide = test_units(5);
        expect_agreement(wide, "wide limits");
        std::vector<int> qs, ebps;
        for (const StoredUnit& u : wide) {
            ASSERT_NE(u.values[1].find(" Ohm"), std::string::npos) << u.values[1];
            const Impedance z = impedance(t, 0, 0, u.curves.at(3), *u.measured_re);
            qs.push_back(z.q_x100);
            ebps.push_back(static_cast<int>(z.ebp * 100));
        }
        std::sort(qs.begin(), qs.end());
        std::sort(ebps.begin(), ebps.end());
        t.Q_LOW[0][0] = t.Q_HIGH[0][0] = static_cast<std::int16_t>(std::max(1, qs[2]));
        t.EBP_LOW[0][0] = t.EBP_HIGH[0][0] = std::max(1, ebps[2]);
        restart_production();
        expect_agreement(test_units(5), "limits at the middle");
    }
}

}  // namespace
