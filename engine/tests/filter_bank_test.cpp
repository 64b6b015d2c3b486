/*
 * Checks the filter bank from two sides: the records that setup designs from the channel settings,
 * and the samples the block filters make with those records. Each test writes the rate, point
 * frequencies and setup fields straight into the global state, runs a setup function, then looks
 * at the outcome or filters a sine. Setup has to come after those writes because it takes its
 * corners from them. Expected records use the same design routine with corners given as plain
 * numbers, so the tests cover the choice of corner, cap and order, not the design arithmetic.
 */
#include "engine/filter_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tests/analysis_fixture.h"
#include "platform/filters/butterworth.h"

namespace {

// Lays the record out as the bank does: the gain in c[0], the section coefficients from c[1] on. A
// failed design fails the test but still returns a record, with gain 0.
FilterCoefs expected(const char* name, int coefs, int rate, double f0, double f1 = 0) {
    FilterCoefs r;
    auto g = filters::fid_design_coef(std::span<double>(r.c + 1, coefs), name, rate, f0, f1);
    EXPECT_TRUE(g.has_value()) << name << " " << f0;
    r.c[0] = g.value_or(0);
    return r;
}

// All 13 elements count, the gain and up to twelve coefficients, so a shorter design must also
// match in the elements it does not use.
void expect_same(const FilterCoefs& a, const FilterCoefs& b) {
    for (int i = 0; i < 13; ++i) EXPECT_DOUBLE_EQ(a.c[i], b.c[i]) << "element " << i;
}

std::vector<std::int32_t> sine(int n, double f, int rate, double amplitude) {
    std::vector<std::int32_t> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<std::int32_t>(amplitude * std::sin(2 * std::numbers::pi * f * i / rate));
    return x;
}

// Leaves out the first `from` samples so that the filter's settling does not count. `from` must be
// smaller than the length, otherwise the mean divides by zero.
double rms(const std::vector<std::int32_t>& x, int from) {
    double s = 0;
    for (std::size_t i = from; i < x.size(); ++i) s += double(x[i]) * x[i];
    return std::sqrt(s / (x.size() - from));
}

class FilterBankTest : public EngineTest {
  protected:
    void one_point(float f, int rate) { points({f}, rate); }
    // Fills system 0 only and designs nothing; call it before the setup function under test.
    void points(std::vector<float> f, int rate) {
        engine_state.sample_rate = rate;
        std::copy(f.begin(), f.end(), engine_state.point_frequencies[0]);
        g_typedb.loaded.setup.POINT[0] = static_cast<short>(f.size());
    }
};

// Corners of the channel filters by type, with their lower bounds and the
// caps of the rate.
TEST_F(FilterBankTest, ChannelCornersFollowTypeBoundsAndCaps) {
    // Tracking types place the high-pass at har times f: type 2 with har 4 at 1000 Hz gives 4000,
    // and fbw 2 puts the low-pass at 8000. For type 1, har 0 moves the edges 10 and 50 down by 20
    // Hz to -10 and 30, and the lower one is raised to 2.5. Types 3 and 8 take fbw itself as the
    // corner in Hz.
    struct Case {
        int type, har;
        double fbw, f;
        int rate;
        const char* hp_name;
        double hp;
        double lp;  // 0: no low-pass record
    } cases[] = {
        {1, 1, 2, 20, 48000, "HpBu8", 10, 50},           // TRK-BP
        {1, 0, 2, 20, 48000, "HpBu8", 2.5, 30},          // computed -10 Hz
        {2, 4, 2, 1000, 48000, "HpBu12", 4000, 8000},    // TRK-HP, HAR below 5: 12th order
        {2, 5, 3, 1000, 96000, "HpBu8", 5000, 20000},    // FBW 3 takes the next multiple, 4
        {2, 2, 25, 1000, 96000, "HpBu12", 2000, 42500},  // " oo": 45056 capped
        {2, 11, 2, 2000, 48000, "HpBu8", 20480, 21250},  // both capped at 48 kHz
        {3, 0, 25000, 100, 48000, "HpBu8", 20480, 0},    // FIX-HP capped
        {8, 0, 300, 100, 192000, "HpBu8", 300, 0},       // MOD-HP plain record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " har " << c.har << " f " << c.f);
        one_point(static_cast<float>(c.f), c.rate);
        g_typedb.loaded.setup.filter_type[0][1] = static_cast<short>(c.type);
        g_typedb.loaded.setup.filter_har[0][1] = static_cast<short>(c.har);
        g_typedb.loaded.setup.filter_fbw[0][1] = c.fbw;
        // Cleared for each row, so a low-pass left by the row before cannot pass for this one's,
        // and rows without a low-pass can show that setup leaves the record alone.
        engine_state.filter_bank.chan_lp_coefs[0][1][0] = FilterCoefs{};
        setup_main_filters(g_typedb.loaded, 0, 0);
        const int n = std::string_view(c.hp_name) == "HpBu12" ? 12 : 8;
        expect_same(engine_state.filter_bank.chan_hp_coefs[0][1][0],
                    expected(c.hp_name, n, c.rate, c.hp));
        if (c.lp > 0)
            expect_same(engine_state.filter_bank.chan_lp_coefs[0][1][0],
                        expected("LpBu8", 8, c.rate, c.lp));
        else
            expect_same(engine_state.filter_bank.chan_lp_coefs[0][1][0], FilterCoefs{});
    }
}

TEST_F(FilterBankTest, ThdHi2AndModHpRecords) {
    one_point(1000, 48000);
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_HAR[0][0] = 4;
    g_typedb.loaded.setup.H_ON[0][0] = 1;
    g_typedb.loaded.setup.filter_type[0][3] = 8;
    g_typedb.loaded.setup.filter_fbw[0][3] = 2000;
    setup_main_filters(g_typedb.loaded, 0, 0);
    setup_tracking_filters(g_typedb.loaded, 0, 0);
    // The fundamental is 1000 Hz, so a corner at 1500 lies between it and the second harmonic.
    expect_same(engine_state.filter_bank.thd_hp_coefs[0][0], expected("HpBu12", 12, 48000, 1500));
    expect_same(engine_state.filter_bank.thd_lp_coefs[0][0],
                expected("LpBu8", 8, 48000, 22000));  // 45056 capped
    expect_same(engine_state.filter_bank.hi2_weight_coefs[0][0],
                expected("HpBu2", 2, 48000, 10000));
    expect_same(engine_state.filter_bank.hi2_lp_coefs[0][0], expected("LpBu8", 8, 48000, 11000));
    // The index counts steps of 25 from 125, so 250 is slot 5. Its corner is 2.5 times the 2000
    // set in filter_fbw, which gives 5000.
    expect_same(engine_state.filter_bank.mod_hp_coefs[(250 - 125) / 25][0][3],
                expected("HpBu8", 8, 48000, 5000));
}

// Every rate has a working wide input low-pass; at 44.1 and 48 kHz it sits
// just below half the rate instead of turning the signal into zeros.
TEST_F(FilterBankTest, WideInputLowPassPassesTheBandAtEveryRate) {
    for (int rate : {44100, 48000, 96000, 192000}) {
        SCOPED_TRACE(rate);
        one_point(1000, rate);
        setup_main_filters(g_typedb.loaded, 0, 0);
        // A tenth of a second, filtered in place. The first 20 ms are skipped as settling, which
        // leaves 80 ms or 80 whole periods at every rate, so the rms of an untouched sine is
        // amplitude / sqrt(2).
        auto x = sine(rate / 10, 1000, rate, 1e6);
        filter_input_lp_wide_block(0, 1, x.data(), static_cast<int>(x.size()), x.data());
        EXPECT_NEAR(rms(x, rate / 50), 1e6 / std::sqrt(2), 1e6 * 0.01);
    }
}

// The phase band of a point above 29.4 kHz lies wholly above half of
// 44.1 kHz: no design, the point is marked as not measurable.
TEST_F(FilterBankTest, PhaseBandAboveNyquistIsMarkedNotMeasured) {
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    // The limit of 29.4 kHz against 22.05 kHz puts the band's lower edge at three quarters of the
    // point: 15 kHz for the first case, 22.5 kHz for the second.
    for (auto [f, valid] : {std::pair{20000.0f, true}, std::pair{30000.0f, false}}) {
        one_point(f, 44100);
        setup_subharmonic_filters(g_typedb.loaded, 0, 0);
        EXPECT_EQ(engine_state.filter_bank.phase_band_valid[0][0], valid) << f;
    }
}

TEST_F(FilterBankTest, BlockStateCarriesFromPointToPointAndResetsAtPointZero) {
    // Two points of equal frequency get equal records, so a difference between the whole and the
    // split run can only come from the state.
    points({500, 500}, 48000);
    g_typedb.loaded.setup.filter_type[0][1] = 3;
    g_typedb.loaded.setup.filter_fbw[0][1] = 200;
    setup_main_filters(g_typedb.loaded, 0, 0);
    auto x = sine(2000, 400, 48000, 1e6);
    std::vector<std::int32_t> whole(2000), split(2000);
    filter_chan_hp_block(g_typedb.loaded, 0, 1, 0, x.data(), 2000, whole.data(), 0);
    filter_chan_hp_block(g_typedb.loaded, 0, 1, 0, x.data(), 1000, split.data(), 0);
    // Point index 1 continues with the state the previous call left; a reset here would start a
    // new transient at sample 1000.
    filter_chan_hp_block(g_typedb.loaded, 1, 1, 0, x.data() + 1000, 1000, split.data() + 1000, 0);
    EXPECT_EQ(whole, split);
    std::vector<std::int32_t> again(1000);
    // Index 0 again, with the state of the split run still in place: the output must match the
    // start of the first run, so the old state has to be dropped.
    filter_chan_hp_block(g_typedb.loaded, 0, 1, 0, x.data(), 1000, again.data(), 0);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));
}

TEST_F(FilterBankTest, TwentyDecibelStageClampsToFullScale) {
    one_point(1000, 48000);
    g_typedb.loaded.setup.filter_type[0][1] = 3;
    g_typedb.loaded.setup.filter_fbw[0][1] = 10;
    g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
    setup_main_filters(g_typedb.loaded, 0, 0);
    // Ten times 900000 is 9000000, above the limit of 8388607, so both peaks must clip. The 10 Hz
    // corner leaves the 1 kHz tone almost unchanged before the gain.
    auto x = sine(4800, 1000, 48000, 900000);
    filter_chan_hp_block(g_typedb.loaded, 0, 1, 0, x.data(), 4800, x.data(), 0);
    EXPECT_EQ(*std::max_element(x.begin(), x.end()), 8388607);
    EXPECT_EQ(*std::min_element(x.begin(), x.end()), -8388607);
}

// The monitor's chain keeps the records latched at its last reset.
TEST_F(FilterBankTest, MonitorFilterKeepsRecordsOfItsReset) {
    std::vector<float> f;
    for (int k = 0; k < 10; ++k) f.push_back(100.0f * (k + 1));
    points(f, 48000);
    g_typedb.loaded.setup.filter_type[0][1] = 1;
    g_typedb.loaded.setup.filter_har[0][1] = 1;
    g_typedb.loaded.setup.filter_fbw[0][1] = 1;
    g_typedb.loaded.setup.F_LIMIT[0] = 1;
    setup_main_filters(g_typedb.loaded, 0, 0);
    auto x = sine(500, 400, 48000, 1e6);
    std::vector<std::int32_t> a, b;
    // The first run resets on point 3 (400 Hz) and then passes point 7 (800 Hz); the second passes
    // 3 throughout. Equal outputs mean the index counts only on the call that resets.
    for (int i = 0; i < 500; ++i)
        a.push_back(filter_point_block(g_typedb.loaded, i == 0, i == 0 ? 3 : 7, 1, x[i], 0));
    for (int i = 0; i < 500; ++i)
        b.push_back(filter_point_block(g_typedb.loaded, i == 0, 3, 1, x[i], 0));
    EXPECT_EQ(a, b);
    // Guards against two silent outputs comparing equal.
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 500000);  // 400 Hz lies in point 3's band
}

}  // namespace
