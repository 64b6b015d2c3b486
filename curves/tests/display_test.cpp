/*
 * Tests two things the display does with curves: copying a curve into gfx_old_x scaled to its
 * panel, and moving curves so that their full scale lands on a 10 dB step. The tests write a few
 * points into the global loaded type, call the operation and read the curves back. The tables run
 * SetUp again before each case, because the test framework calls it once per test and a leftover
 * switch would change later results. Values are steps from 0 to 4095, and the expected moves
 * correspond to 51.2 steps per dB.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "curves/curves_state.h"
#include "curves/display.h"
#include "curves/units.h"
#include "fixture.h"

namespace {

// Gives the first system two points and fills the whole buffer with 99, a value that the tests
// look for afterwards: where it survives, nothing was copied.
class ScaledCopyTest : public CurvesTest {
  protected:
    void SetUp() override {
        CurvesTest::SetUp();
        g_typedb.loaded.setup.POINT[0] = 2;
        std::fill_n(g_typedb.loaded.curves.gfx_old_x, MAX_POINTS, std::int16_t{99});
    }
};

// One row of the scaling table: setup adjusts the panel, source returns the curve to write to, and
// value goes into its point 0. Both are plain function pointers, so a row's lambda cannot capture
// and has to reach the type through the global.
struct ScaleCase {
    const char* name;
    void (*setup)();
    std::int16_t* (*source)();
    int code, ch, value, expected;
};

std::int16_t* upper_a() {
    return g_typedb.loaded.curves.upper_limit_x;
}
std::int16_t* lower_a() {
    return g_typedb.loaded.curves.lower_limit_x;
}
std::int16_t* upper_c() {
    return g_typedb.loaded.curves.upper_limit_x + 1000;
}
std::int16_t* data_d() {
    return g_typedb.loaded.curves.input_data + 3 * INPUT_BLOCK;
}
std::int16_t* data_of(int g) {
    return g_typedb.loaded.curves.input_data + g * INPUT_BLOCK;
}

TEST_F(ScaledCopyTest, ScalesEachCurveByItsPanel) {
    // The expected results fit a panel that starts at step 2048 and doubles what lies above: 4095
    // gives 2047 x 2 = 4094, 3000 gives 952 x 2 = 1904, and 1000 lies below the bottom and clamps
    // to 0.
    auto level_40db = [] { g_typedb.loaded.setup.display_range[0][0] = 4; };
    const ScaleCase cases[] = {
        {"40 dB panel, middle", level_40db, upper_a, 1, 0, 2048, 0},
        {"40 dB panel, top", level_40db, upper_a, 1, 0, 4095, 4094},
        {"40 dB panel, clamped", level_40db, lower_a, 2, 0, 1000, 0},
        {"60 dB panel, offset 1",
         [] {
             // The expected 650 fits (1000 - 512) x 4 / 3 = 650.67 with the fraction dropped: 60
             // dB cover three quarters of the scale and start 512 steps up at this offset.
             g_typedb.loaded.setup.display_range[0][0] = 2;
             g_typedb.loaded.setup.display_offset[0][0] = 1;
         },
         lower_a, 2, 0, 1000, 650},
        {"linear channel unscaled",
         [] {
             // Scaled to this panel 1234 would clamp to 0, so getting it back shows that lin_log
             // overrides the range.
             g_typedb.loaded.setup.display_range[0][0] = 4;
             g_typedb.loaded.setup.lin_log[0][0] = 1;
         },
         upper_a, 1, 0, 1234, 1234},
        {"codes 7 and 8 as 1 and 2", level_40db, lower_a, 8, 0, 3000, 1904},
        {"data of channel D", [] { g_typedb.loaded.setup.display_range[0][3] = 7; }, data_d, 6, 3,
         4000, 3328},
        {"channel C in dB", [] { g_typedb.loaded.setup.display_range[0][2] = 2; }, upper_c, 1, 2,
         2000, 603},
        {"channel C in ohm",
         [] {
             g_typedb.loaded.setup.display_range[0][2] = 2;
             g_typedb.loaded.setup.lin_log[0][2] = 1;
         },
         upper_c, 1, 2, 2000, 602},
        {"C2 with channel C in dB", [] { g_typedb.loaded.setup.display_range[0][4] = 1; },
         [] { return data_of(4); }, 37, 2, 1024, 585},
        {"C2 with channel C in ohm",
         [] {
             g_typedb.loaded.setup.display_range[0][4] = 1;
             g_typedb.loaded.setup.lin_log[0][2] = 1;
         },
         [] { return data_of(4); }, 37, 2, 1024, 234},
        {"phase unscaled", [] { g_typedb.loaded.setup.display_range[0][5] = 4; },
         [] { return data_of(5); }, 45, 0, 4000, 4000},
        {"THD limit",
         [] {
             // Range 7 alone fits a start at step 3584 and a factor of 8, as the channel D row
             // shows with (4000 - 3584) x 8 = 3328; offset 7 brings the start down to 0, so 100
             // becomes 800.
             g_typedb.loaded.setup.display_range[0][6] = 7;
             g_typedb.loaded.setup.display_offset[0][6] = 7;
         },
         [] { return g_typedb.loaded.curves.upper_limit_x + LIMIT_THD; }, 51, 0, 100, 800},
        {"noise data", [] { g_typedb.loaded.setup.display_range[0][7] = 4; },
         [] { return data_of(7); }, 59, 0, 3000, 1904},
        {"Bl lower", [] { g_typedb.loaded.setup.display_range[0][8] = 4; },
         [] { return g_typedb.loaded.curves.lower_limit_x + LIMIT_BL; }, 62, 0, 3000, 1904},
        {"R-23 data", [] { g_typedb.loaded.setup.display_range[0][10] = 4; },
         [] { return data_of(10); }, 75, 0, 3000, 1904},
        {"band limits without bands: channel limits", level_40db, upper_a, 22, 0, 3000, 1904},
        {"band limits with bands",
         [] {
             // The band curves are read only while extra_limits_on is set; the row before this one
             // leaves it off and gets the channel's own limits from a band code.
             g_typedb.loaded.setup.display_range[0][0] = 4;
             g_typedb.loaded.extra_limits_on[0][0] = 1;
         },
         [] { return g_typedb.loaded.curves.lower_limit_x + 6000; }, 21, 0, 3000, 1904},
        {"display range beyond the table", [] { g_typedb.loaded.setup.display_range[0][0] = 12; },
         upper_a, 1, 0, 3600, 128},
    };
    for (const ScaleCase& c : cases) {
        SetUp();
        c.setup();
        c.source()[0] = static_cast<std::int16_t>(c.value);
        scale_curve_to_buffer(g_typedb.loaded, c.code, c.ch);
        EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], c.expected) << c.name;
        EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[2], 99) << c.name << ": beyond POINT";
    }
}

TEST_F(ScaledCopyTest, CodesWithoutACopyLeaveTheBuffer) {
    for (int code : {3, 4, 5, 9, 12, 34, 71, 72, 80}) {
        scale_curve_to_buffer(g_typedb.loaded, code, 0);
        EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], 99) << code;
    }
    // Channel codes given a group that is no channel: no block, no scaling.
    const int no_channel[][2] = {{1, 4}, {2, 9}, {6, 10}, {7, -1}, {20, 8}, {23, -3}};
    for (auto [code, group] : no_channel) {
        g_typedb.loaded.extra_limits_on[0][0] = 1;
        scale_curve_to_buffer(g_typedb.loaded, code, group);
        EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], 99) << code << "/" << group;
    }
}

TEST_F(ScaledCopyTest, CopiesTheActiveSystem) {
    g_settings.multi_system = 1;
    g_curves.system_number = 2;
    g_typedb.loaded.setup.POINT[1] = 3;
    // Each system has 2000 limit points, so 2000 + 500 + 2 is point 2 of channel B in the second
    // system. The call names no system, so it has to take it from system_number, which counts from
    // 1.
    g_typedb.loaded.curves.upper_limit_x[2000 + 500 + 2] = 1500;
    scale_curve_to_buffer(g_typedb.loaded, 1, 1);
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[2], 1500);
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[3], 99);
}

// A view showing groups at full scale must read and draw them exactly as a
// type whose first system has range and offset 0, while the type keeps its own.
TEST_F(ScaledCopyTest, AGroupShownAtFullScaleIsDrawnAndReadAsAtScaleZero) {
    auto& su = g_typedb.loaded.setup;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        su.display_range[0][g] = 3, su.display_offset[0][g] = 1;
        su.display_range[1][g] = 2;
    }
    std::fill_n(g_typedb.loaded.curves.upper_limit_x, 2 * INPUT_BLOCK, std::int16_t{1500});
    struct Seen {
        int range, offset;
        std::int16_t scaled;
        double unit[4];
    };
    // Collects everything one view yields. The system argument selects the range, offset and unit
    // values, while the scaled copy follows the active system.
    const auto seen = [&](int system, int group) {
        Seen r{shown_range(g_typedb.loaded, system, group),
               shown_offset(g_typedb.loaded, system, group),
               0,
               {}};
        scale_curve_to_buffer(g_typedb.loaded, 1, 0);
        r.scaled = g_typedb.loaded.curves.gfx_old_x[0];
        for (int g = 0; g < 4; ++g)
            r.unit[g] = curve_value_to_unit(g_typedb.loaded, static_cast<short>(g), 1500,
                                            static_cast<short>(system), 0);
        return r;
    };

    std::fill(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), 1);
    const Seen full = seen(0, 0), second = seen(1, 0);
    EXPECT_EQ(su.display_range[0][0], 3);
    EXPECT_EQ(su.display_offset[0][0], 1);
    EXPECT_EQ(second.range, 2) << "only the first system is shown at full scale";

    std::fill(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), 0);
    EXPECT_EQ(seen(0, 0).range, 3);
    // The stored values become zero only now, after the full-scale view was taken over range 3 and
    // offset 1; the two views must then agree.
    for (int g = 0; g < GROUP_COUNT; ++g) su.display_range[0][g] = su.display_offset[0][g] = 0;
    const Seen zero = seen(0, 0);
    EXPECT_EQ(full.range, zero.range);
    EXPECT_EQ(full.offset, zero.offset);
    EXPECT_EQ(full.scaled, zero.scaled);
    for (int g = 0; g < 4; ++g) EXPECT_DOUBLE_EQ(full.unit[g], zero.unit[g]) << "group " << g;
}

// Each channel starts with three points at upper 3000, lower 1000 and data 2000. Channel A is
// shown in SPL with gain 8 and input 11, so mic_sensitivity[0] is what a test varies to set its
// level.
class AutoRangeTest : public CurvesTest {
  protected:
    static constexpr int N = 3;
    void SetUp() override {
        CurvesTest::SetUp();
        for (int s = 0; s < SYSTEM_COUNT; ++s) g_typedb.loaded.setup.POINT[s] = N;
        for (int ch = 0; ch < 4; ++ch) fill_channel(0, ch);
        g_typedb.loaded.setup.spl_scale[0][0] = 1;
        g_typedb.loaded.setup.channel_gain[0][0] = 8;  // 0 dBV full scale
        g_typedb.loaded.setup.channel_options.MUX[0][0] = 11;
    }
    static void fill_channel(int s, int ch) {
        std::fill_n(g_typedb.loaded.curves.upper_limit_x + s * 2000 + ch * 500, N,
                    std::int16_t{3000});
        std::fill_n(g_typedb.loaded.curves.lower_limit_x + s * 2000 + ch * 500, N,
                    std::int16_t{1000});
        std::fill_n(g_typedb.loaded.curves.input_data + ch * INPUT_BLOCK, N, std::int16_t{2000});
    }
    // Upper, lower and data of channel ch at point 0.
    static std::vector<int> channel(int s, int ch) {
        return {g_typedb.loaded.curves.upper_limit_x[s * 2000 + ch * 500],
                g_typedb.loaded.curves.lower_limit_x[s * 2000 + ch * 500],
                g_typedb.loaded.curves.input_data[ch * INPUT_BLOCK]};
    }
};

// The table fits a level of 94 dB plus the sensitivity, plus 40 dB more at gain 0. Range r tops
// out at 210 - 10 r, and the lowest top at or above the level is taken. Sensitivity 6.5 gives
// 100.5 dB, so range 10 with its top at 110; the shift is 110 - 100.5 = 9.5 dB, and 9.5 x 51.2 =
// 486.4 moves the curves down 486 steps. Beyond 60 or 210 dB the end range stays and the shift
// takes up the rest.
TEST_F(AutoRangeTest, RangeFromTheLevelAtFullScale) {
    struct Case {
        const char* name;
        double mic;
        int gain;
        int range;
        double shift;
        int steps;  // curves move down
    } const cases[] = {
        {"100 dB SPL", 6.0, 8, 11, 0.0, 0},
        {"100.5 dB SPL", 6.5, 8, 10, 9.5, 486},
        {"above 210", 100.0, 0, 0, -24.0, -1228},
        {"below 60", -40.0, 8, 15, 6.0, 307},
        // The ends of the range, and shifts whose steps truncate towards zero.
        {"210 dB SPL, the top range", 76.0, 0, 0, 0.0, 0},
        {"210.5 dB SPL", 76.5, 0, 0, -0.5, -25},
        {"211 dB SPL", 77.0, 0, 0, -1.0, -51},
        {"60 dB SPL, the bottom range", -34.0, 8, 15, 0.0, 0},
        {"59.5 dB SPL", -34.5, 8, 15, 0.5, 25},
        {"50 dB SPL", -44.0, 8, 15, 10.0, 512},
    };
    for (const Case& c : cases) {
        SetUp();
        g_settings.mic_sensitivity[0] = c.mic;
        g_typedb.loaded.setup.channel_gain[0][0] = static_cast<std::int16_t>(c.gain);
        auto_range_channels(g_typedb.loaded, 0, 0);
        EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][0], c.range) << c.name;
        EXPECT_NEAR(g_typedb.loaded.setup.spl_shift[0][0], c.shift, 1e-9) << c.name;
        const auto down = [&](int v) { return std::clamp(v - c.steps, 0, CURVE_MAX); };
        EXPECT_EQ(channel(0, 0), (std::vector<int>{down(3000), down(1000), down(2000)})) << c.name;
        apply_channel_offsets(g_typedb.loaded, 0);
        // Undoing the move does not restore points that hit a bound: at -1228 steps 3000 is held
        // at 4095 and comes back as 4095 - 1228 = 2867.
        const auto back = [&](int v) { return std::clamp(down(v) + c.steps, 0, CURVE_MAX); };
        EXPECT_EQ(channel(0, 0), (std::vector<int>{back(3000), back(1000), back(2000)})) << c.name;
    }
}

TEST_F(AutoRangeTest, OnlyChannelsShownInSplMove) {
    // Channel A has its SPL display off but carries an old range and shift, which must be cleared
    // without moving its curves.
    g_typedb.loaded.setup.spl_scale[0][0] = 0;
    g_typedb.loaded.setup.spl_range[0][0] = 5;
    g_typedb.loaded.setup.spl_shift[0][0] = 2.0;
    g_typedb.loaded.setup.spl_scale[0][2] = 1;  // channel C is never ranged
    g_typedb.loaded.setup.spl_range[0][2] = 4;
    g_typedb.loaded.setup.spl_scale[0][1] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][1] = 22;
    g_typedb.loaded.setup.channel_gain[0][1] = 8;
    g_settings.mic_sensitivity[4] = 6.5;
    auto_range_channels(g_typedb.loaded, 0, 1);  // limits only
    EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.spl_shift[0][0], 0.0);
    EXPECT_EQ(channel(0, 0), (std::vector<int>{3000, 1000, 2000}));
    EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][2], 0);
    EXPECT_EQ(channel(0, 2), (std::vector<int>{3000, 1000, 2000}));
    EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][1], 10);
    EXPECT_EQ(channel(0, 1), (std::vector<int>{3000 - 486, 1000 - 486, 2000}));
}

TEST_F(AutoRangeTest, MicrophoneOfTheChannelsInput) {
    // Pairs of input number and index into mic_sensitivity: 11..13 take 0..2, 21..23 take 3..5,
    // and 10, outside both groups, falls back to 0.
    const std::pair<int, int> inputs[] = {{11, 0}, {12, 1}, {13, 2}, {21, 3},
                                          {22, 4}, {23, 5}, {10, 0}};
    for (auto [mux, place] : inputs) {
        SetUp();
        g_typedb.loaded.setup.channel_options.MUX[0][0] = static_cast<std::int16_t>(mux);
        g_settings.mic_sensitivity[place] = 6.5;
        auto_range_channels(g_typedb.loaded, 0, 0);
        EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][0], 10) << mux;
    }
}

// The first half leaves the flags of the extra curves off and expects them to stay at 3000
// although channel A moves by 486; the second sets the flags and expects each curve to move with
// it, then to return on the undo.
TEST_F(AutoRangeTest, ChannelACarriesItsBandsAndReferenceCurves) {
    g_settings.mic_sensitivity[0] = 6.5;  // 486 steps
    const auto fill = [] {
        for (int band : {6000, 6500}) {
            g_typedb.loaded.curves.upper_limit_x[band] = 3000;
            g_typedb.loaded.curves.lower_limit_x[band] = 3000;
        }
        g_typedb.loaded.curves.co_curve[0] = g_typedb.loaded.curves.master_ref_curve[0] =
            g_typedb.loaded.curves.master_ref_test[0] =
                g_typedb.loaded.curves.best_fit_ref_curve[0] = 3000;
    };
    fill();
    auto_range_channels(g_typedb.loaded, 0, 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[6000], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[0], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.master_ref_curve[0], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.master_ref_test[0], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.best_fit_ref_curve[0], 3000);

    SetUp();
    fill();
    g_settings.mic_sensitivity[0] = 6.5;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    g_typedb.loaded.has_master_curve[0][0] = 1;
    g_typedb.loaded.has_master_test[0][0] = 1;
    g_typedb.loaded.has_best_fit = 1;
    auto_range_channels(g_typedb.loaded, 0, 0);
    for (int band : {6000, 6500}) {
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[band], 3000 - 486);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[band], 3000 - 486);
    }
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[0], 3000 - 486);
    EXPECT_EQ(g_typedb.loaded.curves.master_ref_curve[0], 3000 - 486);
    EXPECT_EQ(g_typedb.loaded.curves.master_ref_test[0], 3000 - 486);
    EXPECT_EQ(g_typedb.loaded.curves.best_fit_ref_curve[0], 3000 - 486);

    apply_channel_offsets(g_typedb.loaded, 0);
    EXPECT_EQ(channel(0, 0), (std::vector<int>{3000, 1000, 2000}));
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[6500], 3000);
    EXPECT_EQ(g_typedb.loaded.curves.best_fit_ref_curve[0], 3000);
    EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][0], 10);  // the undo keeps the range
}

// Limits of the second system start at 2000, and its compensation curve at 500; the first system's
// curve and range must not change.
TEST_F(AutoRangeTest, SecondSystemMovesItsOwnCurves) {
    fill_channel(1, 0);
    g_typedb.loaded.setup.spl_scale[1][0] = 1;
    g_typedb.loaded.setup.channel_gain[1][0] = 8;
    g_settings.mic_sensitivity[0] = 6.5;
    g_typedb.loaded.has_comp_curve[0][1] = 1;
    g_typedb.loaded.curves.co_curve[500] = 3000;
    auto_range_channels(g_typedb.loaded, 1, 1);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[2000], 3000 - 486);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[2000], 1000 - 486);
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[500], 3000 - 486);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3000);
    EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][0], 0);
}

// Mode -1 moves the data alone, 1 the limits alone and 0 both, while the range is set in each.
// T_IN names channel D as the source, so its input 13 and gain 8 decide the level, not those of
// channel A.
TEST_F(AutoRangeTest, ThdRangeByMode) {
    struct Case {
        int mode;
        bool data, limits;
    } const cases[] = {{-1, true, false}, {0, true, true}, {1, false, true}};
    for (const Case& c : cases) {
        SetUp();
        g_typedb.loaded.setup.spl_scale[0][6] = 1;
        g_typedb.loaded.setup.T_IN[0][0] = 3;
        g_typedb.loaded.setup.channel_options.MUX[0][3] = 13;
        g_typedb.loaded.setup.channel_gain[0][3] = 8;
        g_settings.mic_sensitivity[2] = 6.5;
        g_typedb.loaded.curves.upper_limit_x[LIMIT_THD] = 3000;
        g_typedb.loaded.curves.lower_limit_x[LIMIT_THD] = 1000;
        g_typedb.loaded.curves.input_data[6 * INPUT_BLOCK] = 2000;
        auto_range_thd(g_typedb.loaded, 0, c.mode);
        EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][6], 10) << c.mode;
        EXPECT_EQ(g_typedb.loaded.curves.input_data[6 * INPUT_BLOCK], c.data ? 2000 - 486 : 2000)
            << c.mode;
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_THD], c.limits ? 3000 - 486 : 3000)
            << c.mode;
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[LIMIT_THD], c.limits ? 1000 - 486 : 1000)
            << c.mode;

        apply_thd_offset(g_typedb.loaded, 0);
        // apply_thd_offset moves the limits up by the stored shift whether or not they were moved
        // before, so after mode -1 they end at 3486, and it leaves the data where it is.
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_THD], c.limits ? 3000 : 3000 + 486)
            << c.mode;
        EXPECT_EQ(g_typedb.loaded.curves.input_data[6 * INPUT_BLOCK], c.data ? 2000 - 486 : 2000)
            << c.mode;
    }
    // Not shown in SPL: range cleared, nothing moves.
    g_typedb.loaded.setup.spl_scale[0][6] = 0;
    // Follows on from mode 1, the last case: its data never moved and its limits are already back
    // at 3000.
    auto_range_thd(g_typedb.loaded, 0, 0);
    EXPECT_EQ(g_typedb.loaded.setup.spl_range[0][6], 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[6 * INPUT_BLOCK], 2000);
    apply_thd_offset(g_typedb.loaded, 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_THD], 3000);
}

}  // namespace
