/*
 * Checks the texts shown for a unit's frequencies, impedances, Q, EBP and bandwidth, and the
 * numbers kept beside some of them. The tests put points and levels straight into run_state and
 * limits into g_typedb.loaded, then call the formatters for system 0, step 1, so nothing has to be
 * measured. Digits are cut off, not rounded, and a value that was not measured gives an asterisk.
 */
#include "run/value_texts.h"

#include <string>

#include "run/run_state.h"
#include "run/tests/run_fixture.h"

namespace {

class ValueTexts : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        g_typedb.loaded.setup.POINT[0] = 100;
        g_typedb.loaded.setup.group_enabled[0][2] = 1;
        // The first index is the step, the second the system. Points 30 and 12 both lie inside
        // 5..80, so their texts show values until a test closes the window.
        g_typedb.loaded.setup.RES_START[1][0] = 5;
        g_typedb.loaded.setup.RES_END[1][0] = 80;
        g_typedb.loaded.setup.R_START[1][0] = 10;
        g_typedb.loaded.setup.R_END[1][0] = 40;
        // Rounding would show here: 85.37 would become 85.4 and 1234.56 would become 1234.6.
        freqs_[0][30] = 85.37f;
        freqs_[0][12] = 1234.56f;
        run_state.res_point = 30;
        run_state.zmin_point = 12;
        std::memset(run_state.last_unit_values, 0, sizeof run_state.last_unit_values);
    }
};

TEST_F(ValueTexts, FrequenciesAndImpedancesTruncated) {
    run_state.res_level = 1011;  // 12.341 dBR
    run_state.zmin_level = 578;  // 7.055 dBR
    EXPECT_STREQ(format_res_freq_text(g_typedb.loaded, 0, 0, 1), "85.3 Hz");
    EXPECT_STREQ(format_res_freq_text(g_typedb.loaded, 1, 0, 1), "1234.5 Hz");
    EXPECT_STREQ(format_zvalue_text(g_typedb.loaded, 0, 0, 1), "12.34 dBR");
    // The number kept is the full quotient, about 12.3413; only the text is cut.
    EXPECT_NEAR(run_state.last_unit_values[1][2], 1011 / 81.92, 1e-12);
    EXPECT_STREQ(format_zvalue_text(g_typedb.loaded, 1, 0, 1), "7.05 dBR");
    EXPECT_NEAR(run_state.last_unit_values[1][4], 578 / 81.92, 1e-12);

    // The ohm scale shows the impedance, 50 ohm x v / 4096, truncated.
    g_typedb.loaded.setup.lin_log[0][2] = 1;
    run_state.res_level = 2000;  // 24.414 ohm
    EXPECT_STREQ(format_zvalue_text(g_typedb.loaded, 0, 0, 1), "24.41 Ohm");
    run_state.res_level = 4095;  // 49.988 ohm, not full scale
    EXPECT_STREQ(format_zvalue_text(g_typedb.loaded, 0, 0, 1), "49.98 Ohm");

    // Not measured: "*", and nothing stored.
    g_typedb.loaded.setup.RES_END[1][0] = 0;
    // No level gives -1, so finding it again proves the entry was neither written nor cleared.
    run_state.last_unit_values[1][2] = -1;
    EXPECT_STREQ(format_res_freq_text(g_typedb.loaded, 0, 0, 1), "*");
    EXPECT_STREQ(format_zvalue_text(g_typedb.loaded, 0, 0, 1), "*");
    EXPECT_EQ(run_state.last_unit_values[1][2], -1);
}

TEST_F(ValueTexts, R2TextsOnlyStrictlyInsideTheWindow) {
    freqs_[0][25] = 85.37f;
    run_state.r2_level = 1011;
    struct Case {
        int point;
        const char *freq, *bare, *level;
    };
    const Case cases[] = {
        {25, "85.3 Hz", "85.3", "12.34 dBR"},
        {10, "*", "*", "*"},  // on R_START
        {40, "*", "*", "*"},  // on R_END
    };
    for (const Case& c : cases) {
        run_state.r2_point = static_cast<std::int16_t>(c.point);
        EXPECT_STREQ(format_freq_at_point_text(g_typedb.loaded, 0, 0, 1), c.freq) << c.point;
        EXPECT_STREQ(format_freq_at_point_text(g_typedb.loaded, 0, 1, 1), c.bare) << c.point;
        EXPECT_STREQ(format_zlevel_text(g_typedb.loaded, 0, 1), c.level) << c.point;
    }
}

TEST_F(ValueTexts, QEbpAndBandwidthDigits) {
    struct Q {
        int x100;
        const char* text;
    };
    // Two decimals show below 1000 hundredths, one from there on. 305 must keep its inner zero,
    // and 32767 is the largest 16-bit value.
    for (Q q : {Q{345, "3.45"}, Q{305, "3.05"}, Q{999, "9.99"}, Q{1000, "10.0"}, Q{1234, "12.3"},
                Q{32767, "327.6"}}) {
        run_state.q_x100 = static_cast<std::int16_t>(q.x100);
        EXPECT_STREQ(format_hundredths_text(g_typedb.loaded, 0, 1), q.text) << q.x100;
    }
    struct Ebp {
        double value;
        const char* text;
    };
    for (Ebp e :
         {Ebp{5.07, "5.07"}, Ebp{9.999, "9.99"}, Ebp{123.45, "123.4"}, Ebp{999.9, "999.9"}}) {
        run_state.ebp_value = e.value;
        EXPECT_STREQ(format_ebp_text(g_typedb.loaded, 0, 1), e.text) << e.value;
    }

    freqs_[0][30] = 85.3f;
    // Bandwidth is resonance frequency over Q: 85.3 / 2.50 = 34.12.
    run_state.q_bw_x100 = 250;
    EXPECT_STREQ(format_bandwidth_text(g_typedb.loaded, 0, 1), "34.12");
    EXPECT_DOUBLE_EQ(run_state.last_unit_values[1][6], 34.12);
    // 85.3 / 0.02 = 4265, whose hundredths no longer fit 16 bits.
    run_state.q_bw_x100 = 2;
    EXPECT_STREQ(format_bandwidth_text(g_typedb.loaded, 0, 1), "4265.0");  // 426500 hundredths
    run_state.last_unit_values[1][6] = -1;
    // A Q of 0 cannot divide, so the kept value stays too.
    run_state.q_bw_x100 = 0;
    EXPECT_STREQ(format_bandwidth_text(g_typedb.loaded, 0, 1), "*");
    EXPECT_EQ(run_state.last_unit_values[1][6], -1);
}

}  // namespace
