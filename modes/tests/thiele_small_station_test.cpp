// The Thiele & Small methods on units of the simulated station whose
// parameters are known: free air, then with a mass on the cone, then in a
// closed box, each measured in the Reference mode.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "modes/modes_state.h"
#include "modes/reference.h"
#include "modes/thiele_small.h"
#include "run/tests/station_fixture.h"
#include "settings/calibration.h"

namespace {

constexpr double kPi = std::numbers::pi;
// The simulator's air.
constexpr double kRhoC2 = 1.204 * 343 * 343;

class TsStation : public SimStation {
  protected:
    audio::sim::Settings settings;
    audio::sim::UnitSettings& unit = settings.systems[0];

    void SetUp() override {
        settings = speaker_station();
        // A heavy cone of small area: the air load the added-mass method
        // counts on top of the measured mass stays small.
        unit.re = 6.2, unit.fs = 55, unit.qms = 10, unit.mms = 30, unit.bl = 10, unit.sd = 50;
        open(settings);
        // The shipped calibration's load factor: the fixture's wiring comes off.
        g_settings.load_cal[0] = g_settings.load_cal[1] = 0.193;
        set_speaker_type(500);
        // Points 0.36 % apart around the resonances, each long enough for
        // the unit to settle.
        g_typedb.loaded.setup.START_FREQ[0] = 25;
        g_typedb.loaded.setup.END_FREQ[0] = 150;
        g_typedb.loaded.setup.SWEEP_TIME[0] = 300;
        g_typedb.loaded.setup.lin_log[0][GROUP_C] = 0;
        // The current range the setup editor chooses for the output level.
        choose_channel_c_range(g_typedb.loaded, 0);
        plan_system_0_sweep();
    }
    void TearDown() override {
        g_settings.load_cal[0] = g_settings.load_cal[1] = 1.0;
        SimStation::TearDown();
    }
    void measure_with(double added_mass, double box_volume) {
        unit.added_mass = added_mass;
        unit.box_volume = box_volume;
        station().configure(settings);
        prepare_reference_mode(g_typedb.loaded);
        open_reference_state();
        reference_prepare_instrument(g_typedb.loaded);
        reference_measure_and_evaluate(g_typedb.loaded);
        reference_measured(g_typedb.loaded);
    }
    double mms() const { return unit.mms * 1e-3; }
    double sd() const { return unit.sd * 1e-4; }
    double qes() const { return 2 * kPi * unit.fs * mms() * unit.re / (unit.bl * unit.bl); }
    double vas_litres() const {
        const double cms = 1 / (std::pow(2 * kPi * unit.fs, 2) * mms());
        return kRhoC2 * sd() * sd() * cms * 1e3;
    }
};

void expect_within_3_percent(double got, double known, const char* what) {
    EXPECT_NEAR(got, known, 0.03 * std::abs(known)) << what;
}

TEST_F(TsStation, FreeAirAndAddedMassFindTheUnitsParameters) {
    measure_with(0, 0);
    ASSERT_EQ(modes_state.reference_mode.tsmall_on, 1);
    ts_calc_free_air(g_typedb.loaded, unit.re);
    const ThieleSmallParams& p = modes_state.ts_params;
    const double qts = qes() * unit.qms / (qes() + unit.qms);
    expect_within_3_percent(p.Fs, unit.fs, "Fs");
    expect_within_3_percent(p.Qms, unit.qms, "Qms");
    expect_within_3_percent(p.Qes, qes(), "Qes");
    expect_within_3_percent(p.Qts, qts, "Qts");

    measure_with(30, 0);
    modes_state.ts_params.diameter = std::sqrt(4 * sd() / kPi) * 1e3;
    modes_state.ts_params.delta_mass = 30;
    ts_calc_mass_method(g_typedb.loaded);
    expect_within_3_percent(p.Fm, unit.fs / std::sqrt(2.0), "Fm");
    expect_within_3_percent(p.Vas_mass, vas_litres(), "Vas");
    expect_within_3_percent(p.Bl_mass, unit.bl, "Bl");
    expect_within_3_percent(p.Mms_mass, unit.mms, "Mms");
}

TEST_F(TsStation, ClosedBoxRaisesTheResonanceAsTheBoxStiffensTheCone) {
    measure_with(0, 0);
    ts_calc_free_air(g_typedb.loaded, unit.re);
    measure_with(30, 0);
    modes_state.ts_params.diameter = std::sqrt(4 * sd() / kPi) * 1e3;
    modes_state.ts_params.delta_mass = 30;
    ts_calc_mass_method(g_typedb.loaded);

    const double box = vas_litres();
    measure_with(0, box);
    modes_state.ts_params.box_volume = box;
    ts_calc_volume_method(g_typedb.loaded);
    const ThieleSmallParams& p = modes_state.ts_params;
    const double fc = unit.fs * std::sqrt(1 + vas_litres() / box);
    expect_within_3_percent(p.Fc, fc, "Fc");
    expect_within_3_percent(p.Qec, qes() * fc / unit.fs, "Qec");
    // The box's Vas follows the method's own formula from what it measured.
    EXPECT_NEAR(p.Vas_box, box * p.Fc * p.Qec / (p.Fs * p.Qes - 1), 1e-9);
}

}  // namespace
