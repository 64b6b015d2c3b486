/*
 * Tests the steps that turn measured curves, held as codes up to 4095, into relative, impedance or
 * shifted curves. The steps work in place, so a test loads the codes of a group, sets the options,
 * runs one step and reads the same block back. On the dB scale of the measured codes 51.2 codes
 * make 1 dB, so a difference of 512 codes is 10 dB.
 */
#include "run/curve_preparation.h"

#include "run/links.h"
#include "run/run_state.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

namespace {

class CurvePreparation : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        g_typedb.loaded.setup.POINT[0] = 3;
        for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
        // All channels start with the same MUX as A; one that differs from A's is left absolute by
        // make_relative_curves.
        for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.channel_options.MUX[0][g] = 11;
        g_settings.ext_amplifier = 0;
        g_settings.output_cal[0] = 1.0;
        g_settings.impedance_cal[0] = 1.0;
        g_settings.load_cal[0] = 0.0;
    }
    // Fills the group's block from its first point; points not listed keep their values.
    static void set(int group, std::initializer_list<int> v,
                    std::int16_t* buffer = g_typedb.loaded.curves.input_data) {
        int i = 0;
        for (int x : v) buffer[group * INPUT_BLOCK + i++] = static_cast<std::int16_t>(x);
    }
    static std::vector<int> get(int group,
                                std::int16_t* buffer = g_typedb.loaded.curves.input_data) {
        // Three points, to match the POINT set in SetUp.
        return {buffer + group * INPUT_BLOCK, buffer + group * INPUT_BLOCK + 3};
    }
};

TEST_F(CurvePreparation, ChannelsRelativeToA) {
    set(0, {3000, 2000, 1000});
    set(3, {3000, 1488, 4000});  // equal, 10 dB below, above A
    set(1, {100, 200, 300});
    g_typedb.loaded.setup.F4_DISP[0] = 1;
    g_typedb.loaded.setup.F2_DISP[0] = 2;
    g_typedb.loaded.setup.channel_options.MUX[0][1] = 12;  // B measured elsewhere: stays absolute
    // The result is 4095 + channel - A, clipped at 4095: 4095 + 1488 - 2000 = 3583, while 4095 +
    // 4000 - 1000 = 7095 is held at 4095.
    make_relative_curves(g_typedb.loaded, 0, 0);
    EXPECT_EQ(get(3), (std::vector<int>{4095, 3583, 4095}));
    EXPECT_EQ(get(1), (std::vector<int>{100, 200, 300}));

    // Pass 1 only for a smoothed channel, against the smoothed A when A is.
    set(3, {10, 20, 30}, g_typedb.loaded.curves.input_data_2);
    set(0, {0, 10, 20}, g_typedb.loaded.curves.input_data_2);
    // No smoothing has been set for group 3 yet, so pass 1 must leave its block in input_data_2
    // alone.
    make_relative_curves(g_typedb.loaded, 1, 0);
    EXPECT_EQ(get(3, g_typedb.loaded.curves.input_data_2), (std::vector<int>{10, 20, 30}));
    g_typedb.loaded.setup.smooth_d[0][0][3] = 2;
    g_typedb.loaded.setup.smooth_d[0][0][0] = 1;
    // Against the unsmoothed A the first point would be 4095 + 10 - 3000 = 1105; reading 4095
    // shows that A came from input_data_2.
    make_relative_curves(g_typedb.loaded, 1, 0);
    EXPECT_EQ(get(3, g_typedb.loaded.curves.input_data_2), (std::vector<int>{4095, 4095, 4095}));
}

TEST_F(CurvePreparation, C2Hi2AndThd) {
    set(2, {2000, 2000, 2000});
    set(4, {2000, 1500, 2500});
    g_typedb.loaded.setup.F3_DISP[0] = 1;
    g_typedb.loaded.setup.F3_GAIN[0][0] = 1;
    // With F3_GAIN at 1 equal levels sit at 3071, 20 dB below the top, which leaves room above:
    // 3071 + 1500 - 2000 = 2571.
    make_c2_relative_curve(g_typedb.loaded, 0);
    EXPECT_EQ(get(4), (std::vector<int>{3071, 2571, 3571}));
    g_typedb.loaded.setup.F3_GAIN[0][0] = 0;
    const double c[3] = {1000.25, 500, 0}, c2[3] = {1000.25, 400, 0};
    g_run_links.c_level_exact = c;
    g_run_links.c2_level_exact = c2;
    // With F3_GAIN at 0 equal levels sit at 4095 and the exact levels are used: 4095 + 400 - 500 =
    // 3995. The codes left by the first call would have clipped to 4095.
    make_c2_relative_curve(g_typedb.loaded, 0);
    EXPECT_EQ(get(4), (std::vector<int>{4095, 3995, 4095}));

    set(0, {3000, 3000, 3000});
    set(9, {3000, 2488, 100});
    g_typedb.loaded.setup.H_ON[0][0] = 1;
    // Equal levels sit at 3583, 10 dB below the top: 3583 + 2488 - 3000 = 3071. The result is also
    // copied to demo_data from DEMO_HI2 on.
    make_hi2_relative_curve(g_typedb.loaded, 0, 0);
    EXPECT_EQ(get(9), (std::vector<int>{3583, 3071, 683}));
    EXPECT_EQ(g_typedb.loaded.curves.demo_data[DEMO_HI2 + 1], 3071);

    set(6, {2000, 2100, 2200});
    set(2, {3000, 3000, 3000});
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_IN[0][0] = 2;
    g_typedb.loaded.setup.T_DISP[0][0] = 2;
    // Equal levels sit at the top here: 4095 + 2000 - 3000 = 3095.
    make_thd_relative_curve(g_typedb.loaded, 0, 0);
    EXPECT_EQ(get(6), (std::vector<int>{3095, 3195, 3295}));
}

TEST_F(CurvePreparation, ImpedanceOfChannelC) {
    // 14 V over 0.05 ohm at full scale 1 V: K = 0.7. A code of 3072 is 20 dB
    // down (u = 0.1): 6.95 ohm less the sense resistance. The curve also
    // takes off the wiring production's Re takes off: 4.32 x (0.05 + load
    // factor) - 0.05 ohm, 0.166 ohm with the load factor 0.
    g_typedb.loaded.setup.channel_gain[0][2] = 8;
    set(2, {3072, 4095, 0});
    g_typedb.loaded.setup.lin_log[0][2] = 1;  // ohm scale: 4095 at 50 ohm; u = v / 4095
    convert_c_to_impedance(g_typedb.loaded, 0, 2);
    EXPECT_EQ(get(2)[1], 39);    // 4095 x (0.7 - 0.05 - 0.166) / 50
    EXPECT_EQ(get(2)[2], 4095);  // no signal
    g_typedb.loaded.setup.lin_log[0][2] = 0;
    set(2, {3072, 4095, 0});
    // The conversion overwrites the codes, so they are loaded again before each call. Fractions
    // are cut, not rounded: 39.6 gave 39 above, and 1089.6 gives 1089 below.
    convert_c_to_impedance(g_typedb.loaded, 0, 2);
    EXPECT_EQ(get(2)[0], 1362);    // 20 log10(6.784) dB at 81.92 codes per dB
    EXPECT_EQ(get(2)[1], 0);       // below 1 ohm
    g_settings.load_cal[0] = 0.5;  // 2.326 ohm off
    set(2, {3072, 4095, 0});
    convert_c_to_impedance(g_typedb.loaded, 0, 2);
    EXPECT_EQ(get(2)[0], 1089);  // 20 log10(4.624) dB
    g_settings.load_cal[0] = 0.0;

    double re = 0;
    g_run_links.measured_re = &re;
    // With 2 as the second argument the single value behind measured_re is converted in place; 0
    // stays 0 instead of being divided by.
    convert_c_to_impedance(g_typedb.loaded, 2, 2);
    EXPECT_EQ(re, 0.0);
    re = 3072;
    convert_c_to_impedance(g_typedb.loaded, 2, 2);
    // The 6.95 ohm of code 3072, times 4.32; the 0.166 ohm of wiring is not taken off here.
    EXPECT_NEAR(re, 6.95 * 4.32, 1e-9);
}

TEST_F(CurvePreparation, OffsetsOnlyOnPlainDbChannels) {
    set(0, {100, 4090, 0});
    set(1, {100, 100, 100});
    set(2, {100, 100, 100});
    g_typedb.loaded.setup.channel_options.MOVE_CUR[0][0] = 10;
    g_typedb.loaded.setup.channel_options.MOVE_CUR[0][1] = 10;
    g_typedb.loaded.setup.spl_scale[0][1] = 1;  // SPL-scaled: not moved
    g_typedb.loaded.setup.channel_options.MOVE_CUR[0][2] = -200;
    g_typedb.loaded.curves.input_bak_a[0][0] = 4090;
    // MOVE_CUR is added in codes and the sum held within 0 to 4095: 4090 + 10 gives 4095, 100 -
    // 200 gives 0. The copy of A in input_bak_a moves with it.
    apply_input_offsets(g_typedb.loaded, 0);
    EXPECT_EQ(get(0), (std::vector<int>{110, 4095, 10}));
    EXPECT_EQ(get(1), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(get(2), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(g_typedb.loaded.curves.input_bak_a[0][0], 4095);
}

}  // namespace
