// The Thiele & Small methods: the worked example of the three methods in
// turn, the guards that zero or keep fields, and what the methods read of
// the last measurement.

#include <gtest/gtest.h>

#include <cmath>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "curves/units.h"
#include "engine/engine_state.h"
#include "modes/modes_state.h"
#include "modes/thiele_small.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "typedb/tests/fixture.h"

namespace {

// Builds a measurement by hand with only the resonance fields set, so the methods can be tested
// without curves or engine state. An empty z_res stands for an impedance that was not measured.
TsMeasurement at(double fres, std::optional<double> z_res, double q) {
    TsMeasurement m;
    m.fres = fres;
    m.z_res = z_res;
    m.q = q;
    return m;
}

struct Expect {
    const char* name;
    double got, want, tolerance;
};

// Non-fatal checks, so one run reports every row that is off. A tolerance of 0 demands the exact
// value, used for fields that are copied from the input.
void check(std::initializer_list<Expect> rows) {
    for (const Expect& e : rows) EXPECT_NEAR(e.got, e.want, e.tolerance) << e.name;
}

// The example's free-air and added-mass runs on a fresh record.
ThieleSmallParams free_air_and_mass() {
    // The order matters: the mass method works from the Fs that the free-air method leaves in the
    // record, and it needs the diameter and the added mass entered before it runs.
    ThieleSmallParams p;
    ts_free_air(p, 6, at(50, 40, 3.0));
    p.diameter = 200;
    p.delta_mass = 10;
    ts_mass_method(p, at(40, std::nullopt, 0));
    return p;
}

TEST(ThieleSmall, WorkedExampleOfTheThreeMethods) {
    // Free air, with Re 6, Z 40 and Q 3: Res = 40 - 6 = 34, Qes = 3 x 6 / 34 = 0.5294 and Qts = 3
    // x 0.5294 / 3.5294 = 0.45. Added mass, 10 g lowering 50 Hz to 40 Hz: Mmd = 10 / ((50 / 40)^2
    // - 1) = 17.778 g. The air load of 566 x Sd^1.5 = 3.152 g makes it Mms = 20.930 g.
    ThieleSmallParams p = free_air_and_mass();
    check({{"Fs", p.Fs, 50, 0},
           {"Qes", p.Qes, 0.529412, 5e-7},
           {"Qts", p.Qts, 0.45, 5e-7},
           {"Res", p.Res, 34, 5e-5},
           {"Cmes", p.Cmes, 280.8617, 5e-5},
           {"Lces", p.Lces, 36.0751, 5e-5},
           {"Sd", p.Sd, 0.03141592, 5e-9},
           {"Mmd_mass", p.Mmd_mass, 17.7778, 5e-5},
           {"Mms_mass", p.Mms_mass, 20.9295, 5e-5},
           {"Cms_mass", p.Cms_mass, 0.4841, 5e-5},
           {"Bl_mass", p.Bl_mass, 8.6324, 5e-5},
           {"Vas_mass", p.Vas_mass, 66.7300, 5e-5},
           {"eta0_mass", p.eta0_mass, 1.5353, 5e-5},
           {"dBspl_mass", p.dBspl_mass, 94.0421, 5e-5},
           {"Rms_mass", p.Rms_mass, 2.1917, 5e-5},
           {"Ras_mass shown", p.Ras_mass * 0.001, 2.2207, 5e-5},
           {"Rat_mass shown", p.Rat_mass * 0.001, 14.8046, 5e-5},
           {"Cas_mass shown", p.Cas_mass * 1e9, 477.7956, 5e-5},
           {"Mas_mass", p.Mas_mass, 21.2060, 5e-5},
           {"Rmt_mass", p.Rmt_mass, 14.6115, 5e-5}});

    p.box_volume = 20;
    // The box run continues on the same record, so it has Re, Fs, Qes and the cone area at hand.
    // Here Qec = 4 x 6 / (30 - 6) = 1, and Mmd_box is Mms_box less the same 3.152 g of air load.
    ts_volume_method(p, at(80, 30, 4.0));
    check({{"Fc", p.Fc, 80, 0},
           {"Zc", p.Zc, 30, 0},
           {"Qec", p.Qec, 1.0, 5e-5},
           {"Vas_box", p.Vas_box, 62.8176, 5e-5},
           {"Cms_box", p.Cms_box, 0.4557, 5e-5},
           {"Mms_box", p.Mms_box, 22.2330, 5e-5},
           {"Mmd_box", p.Mmd_box, 19.0813, 5e-5},
           {"Bl_box", p.Bl_box, 8.8972, 5e-5}});
    EXPECT_EQ(p.Rg, 0);
}

TEST(ThieleSmall, ImpedanceAtOrBelowReZeroesWhatFollowsFromQes) {
    ThieleSmallParams p;
    // An impedance of 5 ohm at resonance lies below the Re of 6, which would make Res -1 and Qes
    // negative. The fields are set to 0 instead, and the mass method passes that zero on without
    // dividing by it.
    ts_free_air(p, 6, at(50, 5, 3.0));
    EXPECT_EQ(p.Res, 0);
    EXPECT_EQ(p.Qes, 0);
    EXPECT_EQ(p.Qts, 0);
    p.diameter = 200, p.delta_mass = 10;
    ts_mass_method(p, at(40, std::nullopt, 0));
    for (double v : {p.Bl_mass, p.Bl2_mass, p.eta0_mass, p.Rms_mass, p.Ras_mass, p.Rat_mass,
                     p.Rmt_mass, p.dBspl_mass})
        EXPECT_EQ(v, 0);
    // The mass and the compliance do not need Qes.
    EXPECT_GT(p.Cms_mass, 0);
}

TEST(ThieleSmall, MassAtOrAboveFsLeavesTheAirLoadAlone) {
    ThieleSmallParams p;
    ts_free_air(p, 6, at(50, 40, 3.0));
    p.diameter = 200, p.delta_mass = 10;
    // A resonance that rises with added mass, 55 against 50 Hz, would give (50 / 55)^2 - 1 = -0.17
    // and so a negative mass. Mmd is set to 0, and Mms keeps only the air load of about 3.15 g.
    ts_mass_method(p, at(55, std::nullopt, 0));
    EXPECT_EQ(p.Mmd_mass, 0);
    EXPECT_NEAR(p.Mms_mass, 566 * std::pow(0.03141592, 1.5), 1e-9);
}

TEST(ThieleSmall, BoxWithFsQesAtMostOneHasNoVolumeAndNothingFromIt) {
    ThieleSmallParams p = free_air_and_mass();
    // Written over after both methods have run: the volume method reads Qes from the record and
    // does not work it out again from the free-air values.
    p.Qes = 0.02;  // Fs x Qes = 1
    p.box_volume = 20;
    ts_volume_method(p, at(80, 30, 4.0));
    for (double v : {p.Vas_box, p.Cms_box, p.Mms_box, p.Mmd_box, p.Bl_box, p.eta0_box})
        EXPECT_EQ(v, 0);
}

TEST(ThieleSmall, BoxBeforeAnyAddedMassWorksWithoutCone) {
    ThieleSmallParams p;
    // No diameter has been entered, so there is no cone area. The volume needs none, while the
    // fields that do depend on the area stay 0 and do not become infinite.
    ts_free_air(p, 6, at(50, 40, 3.0));
    p.box_volume = 20;
    ts_volume_method(p, at(80, 30, 4.0));
    EXPECT_GT(p.Vas_box, 0);
    for (double v :
         {p.Cms_box, p.Mms_box, p.Mmd_box, p.Bl_box, p.Ras_box, p.Rat_box, p.Cas_box, p.Mas_box})
        EXPECT_EQ(v, 0);
}

TEST(ThieleSmall, ZcEqualToReDividesByZeroWithoutTrap) {
    ThieleSmallParams p = free_air_and_mass();
    p.box_volume = 20;
    // Zc - Re is 0, so Qec = 4 x 6 / 0. In IEEE floating point that gives infinity and no
    // exception, and the test holds the method to letting it through.
    ts_volume_method(p, at(80, 6, 4.0));
    EXPECT_TRUE(std::isinf(p.Qec));
}

// What the methods read of the last measurement of system 0.
class TsMeasure : public TypeDbState {
  protected:
    const float (*saved_table)[MAX_POINTS] = nullptr;
    // Static, so the global link never points into a fixture that has been destroyed. Only row 0,
    // for system 0, is filled.
    static inline float table[3][MAX_POINTS];

    void SetUp() override {
        TypeDbState::SetUp();
        // Has to come before curve_c() is used, since that points into the input buffer allocated
        // here.
        alloc_curve_buffers();
        install_quiet_run_links();
        g_typedb.loaded.setup.POINT[0] = 100;
        // 100 points from 100 Hz to 10 kHz, one per 1/50 decade.
        for (int i = 0; i < 100; ++i) {
            // The exponent reaches 99 / 49.5 = 2 at the last point, so the table ends at 10 kHz.
            // The step frequencies get the same values, as for an upward sweep.
            table[0][i] = static_cast<float>(100 * std::pow(10.0, i / 49.5));
            engine_state.step_frequencies[0][i] = table[0][i];
        }
        saved_table = g_curve_links.point_frequency_table;
        g_curve_links.point_frequency_table = table;
        // The sweep limits are kept apart from the frequency table, so a test can narrow the sweep
        // and leave the points as they are.
        engine_state.slot_start_freq[0] = 100;
        engine_state.slot_end_freq[0] = 10000;
    }
    void TearDown() override {
        g_curve_links.point_frequency_table = saved_table;
        install_quiet_run_links();
        TypeDbState::TearDown();
    }
    static std::int16_t* curve_c() {
        return g_typedb.loaded.curves.input_data + GROUP_C * INPUT_BLOCK;
    }
};

TEST_F(TsMeasure, ResonanceIsThePointFrequencyAndItsImpedanceInOhm) {
    run_state.res_point = 20;
    // 4096 codes over 50 dB are 81.92 codes per dB, so 1638 reads 19.995 dB, or 9.994 ohm.
    run_state.res_level = 1638;  // 20 dB on the 50 dB scale
    const TsMeasurement m = ts_measure(g_typedb.loaded, 6);
    EXPECT_FLOAT_EQ(m.fres, table[0][20]);
    ASSERT_TRUE(m.z_res);
    EXPECT_NEAR(*m.z_res, std::pow(10.0, 1638 / 81.92 / 20), 1e-9);
}

// On the ohm scale the impedances are read by the scale's one conversion,
// 50 ohm x v / 4096, whatever the display shows.
TEST_F(TsMeasure, OhmScaleReadsOhmAndZeroCodeKeepsTheField) {
    run_state.res_level = 2000;
    run_state.zmin_level = 500;
    g_typedb.loaded.setup.lin_log[0][GROUP_C] = 1;
    // A display range and offset other than 0 would shift the results if the conversion took them
    // into account.
    g_typedb.loaded.setup.display_range[0][GROUP_C] = 2;
    g_typedb.loaded.setup.display_offset[0][GROUP_C] = 1;
    // Half the points at 1000 and half at 3000 average to code 2000, which reads 50 x 2000 / 4096
    // = 24.41 ohm. That is the same as the resonance level, while the minimum of 500 reads 6.10
    // ohm.
    for (int i = 0; i < 100; ++i) curve_c()[i] = static_cast<std::int16_t>(i < 50 ? 1000 : 3000);
    const TsMeasurement m = ts_measure(g_typedb.loaded, 6);
    ASSERT_TRUE(m.z_res && m.z_min && m.z_avg);
    EXPECT_DOUBLE_EQ(*m.z_res, 50.0 * 2000 / 4096);
    EXPECT_DOUBLE_EQ(*m.z_min, 50.0 * 500 / 4096);
    EXPECT_DOUBLE_EQ(*m.z_avg, 50.0 * 2000 / 4096);
    g_typedb.loaded.setup.display_range[0][GROUP_C] = 0;
    g_typedb.loaded.setup.display_offset[0][GROUP_C] = 0;

    g_typedb.loaded.setup.lin_log[0][GROUP_C] = 0;
    // Level 0 means that no impedance was measured. The free-air method must then leave Zmax as it
    // was, so the record is given 12.5 beforehand to show that it is not overwritten.
    run_state.res_level = 0;
    ThieleSmallParams p;
    p.Zmax = 12.5;
    ts_free_air(p, 6, ts_measure(g_typedb.loaded, 6));
    EXPECT_EQ(p.Zmax, 12.5);
}

TEST_F(TsMeasure, InductanceTakesTheNearestPointAndOnlyInsideTheSweep) {
    for (int i = 0; i < 100; ++i) curve_c()[i] = 1638;
    const TsMeasurement up = ts_measure(g_typedb.loaded, 6);
    ASSERT_TRUE(up.l1k.in_sweep);
    // No point falls exactly on 1 kHz: point 49 is at 977 Hz and point 50 at 1023.5 Hz. Either is
    // within 3 %.
    EXPECT_NEAR(up.l1k.f, 1000, 0.03 * 1000);
    EXPECT_GT(up.l10k.f, 9000);

    ThieleSmallParams p;
    ts_free_air(p, 6, up);
    const double v = curve_value_to_unit(g_typedb.loaded, 2, 1638, 0, 0);
    const double z = v > 0 ? std::pow(10.0, v / 20) : v / 20;
    // The sum of the squares, as the method has it.
    EXPECT_NEAR(p.L1k, 1000 * std::sqrt(z * z + 36) / (6.283184 * up.l1k.f), 1e-9);

    // With the sweep ending at 9 kHz, 10 kHz is outside it although the table still has a point
    // there. The earlier L10k must survive, and so must L1k once the sweep starts at 1100 Hz.
    engine_state.slot_end_freq[0] = 9000;
    p.L10k = 7.5;
    ts_free_air(p, 6, ts_measure(g_typedb.loaded, 6));
    EXPECT_EQ(p.L10k, 7.5);
    engine_state.slot_start_freq[0] = 1100;
    p.L1k = 2.5;
    ts_free_air(p, 6, ts_measure(g_typedb.loaded, 6));
    EXPECT_EQ(p.L1k, 2.5);
}

TEST_F(TsMeasure, DownwardSweepReadsTheCurveFromItsOtherEnd) {
    g_typedb.loaded.setup.SWEEP_REV[0] = 1;
    for (int i = 0; i < 100; ++i) {
        engine_state.step_frequencies[0][i] = table[0][99 - i];
        // The curve climbs 10 codes per point, so reading it at the wrong index gives a different
        // impedance. On a flat curve the two directions would agree whatever the index.
        curve_c()[i] = static_cast<std::int16_t>(1000 + 10 * i);
    }
    const TsMeasurement down = ts_measure(g_typedb.loaded, 6);
    g_typedb.loaded.setup.SWEEP_REV[0] = 0;
    // Only the direction and the step order are turned back. The curve is the same for both
    // measurements, so equal results show that it is indexed by rising frequency, whichever way
    // the sweep ran.
    for (int i = 0; i < 100; ++i) engine_state.step_frequencies[0][i] = table[0][i];
    const TsMeasurement up = ts_measure(g_typedb.loaded, 6);
    EXPECT_FLOAT_EQ(down.l1k.f, up.l1k.f);
    EXPECT_DOUBLE_EQ(down.l1k.z, up.l1k.z);
}

}  // namespace
