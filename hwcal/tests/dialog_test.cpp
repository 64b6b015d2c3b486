// The calibration dialog on the simulated station, driven as an engineer
// uses it: the readouts against known resistors, the level tone, the factors
// kept on Ok and put back on Cancel, and the instrument's digital lines.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>

#include "app/boxes.h"
#include "app/gui/boxes_gui.h"
#include "app/testing/box_script.h"
#include "engine/control_words.h"
#include "engine/instrument_outputs.h"
#include "hwcal/gui/hw_soft_cal_dialog.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/calibration.h"
#include "station_fixture.h"

namespace {

namespace t = ui::testing;

// Two tests loop over these boxes, one to see that no mode is ticked at opening, the other that
// exactly one is. A mode box left out of the list would escape both checks.
constexpr int kModeBoxes[6] = {ids::hw_calibration::kRatio,    ids::hw_calibration::kMinus20A,
                               ids::hw_calibration::kMinus20B, ids::hw_calibration::kLoad20,
                               ids::hw_calibration::kLoad2,    ids::hw_calibration::kReadInput};

// An empty field gives -1, far from every load used here, so a readout that never came fails its
// EXPECT_NEAR instead of making std::stod throw. Other text that does not start with a number
// still throws.
double ohm(const std::string& text) {
    return text.empty() ? -1 : std::stod(text);
}

// Each test starts with 10 ohm in the fixture and hands run() its clicks. They execute inside the
// modal loop, on the dialog's own thread, while the readout workers measure in the background; a
// step that waits for a worker must therefore pump events itself, as next_reading does. What the
// dialog leaves in g_settings, in home_ and on the instrument's lines is checked after run()
// returns.
class CalibrationDialog : public CalibrationStation {
  protected:
    void SetUp() override {
        CalibrationStation::SetUp();
        // Set after the base SetUp, which resets all state. A later open() renews only the engine,
        // the setup and the settings, so tests that change the station keep this serial.
        g_app.instrument_serial = 210001;
    }
    // Runs the dialog with `steps` in it; its result.
    int run(const std::function<void(ui::Dialog&)>& steps) {
        t::Driver drv;
        drv.set_timeout_ms(60000);
        // Queued before run_modal, which returns only once the dialog has closed. Steps that leave
        // the dialog open are ended with Cancel, so a test that wants its factors kept must click
        // Ok itself. A failed ASSERT inside the steps leaves only that lambda, and Cancel still
        // follows.
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Hw Soft Calibration & Test Menu ");
            steps(*m.dialog());
            if (m.is_open()) t::click(*m.dialog(), ids::hw_calibration::kCancel);
        });
        HwSoftCalZ950 dialog(home_);
        return dialog.run_modal();
    }
    // The field's text once a readout has written `readings` more texts to
    // it (the worker's texts arrive through the event loop).
    static std::string next_reading(ui::Dialog& d, int field, int readings = 2) {
        // Two rounds by default, because the first text to arrive may come from a measurement
        // already under way when the caller stepped a factor.
        for (int i = 0; i < readings; ++i) {
            const std::string before = d.item_text(field);
            // Blanking the field is what makes a new text visible: two equal readings in a row,
            // 10.00 and 10.00, could not be told apart otherwise.
            d.set_item_text(field, "");
            EXPECT_TRUE(eventually([&] { return !d.item_text(field).empty(); },
                                   [] { t::process_events(); }))
                << "after " << before;
        }
        return d.item_text(field);
    }
    // One click per step, so the dialog handles each as it would an engineer's, limits included. A
    // step moves a factor by 0.001, a negative count goes down, and 0 does nothing.
    static void spin(ui::Dialog& d, int id, int steps) {
        for (int i = 0; i < std::abs(steps); ++i) t::spin(d, id, steps > 0 ? 1 : -1);
    }
    // Returns a copy of the switch bits at this moment; call it again after each click rather than
    // holding on to an earlier result.
    static std::array<bool, z950::kSwitchBits> lines() { return station().switch_bits(); }
};

TEST_F(CalibrationDialog, OpensWithTheFactorsAndEveryModeOff) {
    g_settings.calibration_gain = 1.2;
    // Replaces the 0.193 (1.05 / 4.32 - 0.05) that open() leaves here, and must be set before
    // run(), as the dialog shows the factors it finds on opening.
    g_settings.load_cal[0] = 0.5;
    run([](ui::Dialog& d) {
        EXPECT_EQ(d.item_text(ids::hw_calibration::kGain), "1.200");
        EXPECT_EQ(d.item_text(ids::hw_calibration::kOutputAFactor), "1.000");
        EXPECT_EQ(d.item_text(ids::hw_calibration::kLoadFactor), "0.500");
        EXPECT_EQ(d.item_text(ids::hw_calibration::kTarget), "14.0 Volt");
        EXPECT_TRUE(d.is_checked(ids::hw_calibration::kOutputA));
        EXPECT_FALSE(d.is_checked(ids::hw_calibration::kOutputB));
        EXPECT_TRUE(d.is_item_enabled(ids::hw_calibration::kMinus20A));
        EXPECT_FALSE(d.is_item_enabled(ids::hw_calibration::kMinus20B));
        // With no mode on, no factor can be stepped: a spin comes alive only with the mode whose
        // reading it adjusts.
        for (int spin : {ids::hw_calibration::kGainSpin, ids::hw_calibration::kOutputASpin,
                         ids::hw_calibration::kOutputBSpin, ids::hw_calibration::kImpedanceSpin,
                         ids::hw_calibration::kLoadSpin})
            EXPECT_FALSE(d.is_item_enabled(spin)) << spin;
        for (int box : ids::hw_calibration::kInputBoxes)
            EXPECT_FALSE(d.is_item_enabled(box)) << box;
        for (int box : kModeBoxes) EXPECT_FALSE(d.is_checked(box)) << box;
        t::key(d, ui::VK_RETURN);  // Enter does nothing
        EXPECT_TRUE(d.is_running_modal());
        EXPECT_EQ(g_typedb.loaded.setup.OUT_LEVEL2[0], 2000);
        EXPECT_EQ(g_typedb.loaded.setup.lin_log[0][2], 1);
        EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][2], 1);
    });
}

TEST_F(CalibrationDialog, ImpedanceReadoutReadsTheTenOhmLoadAndFollowsTheOutputFactor) {
    run([](ui::Dialog& d) {
        t::click(d, ids::hw_calibration::kMinus20A);
        EXPECT_TRUE(d.is_item_enabled(ids::hw_calibration::kOutputASpin));
        EXPECT_NEAR(ohm(next_reading(d, ids::hw_calibration::kImpedanceA)), 10, 0.1);
        // The reading scales with the sense resistance the factor claims.
        spin(d, ids::hw_calibration::kOutputASpin, 50);
        EXPECT_EQ(d.item_text(ids::hw_calibration::kOutputAFactor), "1.050");
        // By the formula in the factory test below, Z + 4.32 x load factor grows with the output
        // factor. At factor 1 that is 10 + 0.834 = 10.834; at 1.05 it is 11.376, less 0.834 gives
        // 10.54, inside the 0.1 allowed around 10.5.
        EXPECT_NEAR(ohm(next_reading(d, ids::hw_calibration::kImpedanceA)), 10.5, 0.1);

        // Output B ends A's readout first; B reads its own load.
        t::click(d, ids::hw_calibration::kOutputB);
        EXPECT_FALSE(d.is_checked(ids::hw_calibration::kMinus20A));
        EXPECT_EQ(g_hwcal.impedance_readout_run.load(), 0);
        // Asked of the simulated station, so it shows that the selection reached the instrument
        // and not merely the check box.
        EXPECT_TRUE(station().routing().output_b);
        t::click(d, ids::hw_calibration::kMinus20B);
        EXPECT_NEAR(ohm(next_reading(d, ids::hw_calibration::kImpedanceB)), 10, 0.1);

        // Back on A: A's stepped factor, not the one at opening.
        t::click(d, ids::hw_calibration::kOutputA);
        EXPECT_EQ(d.item_text(ids::hw_calibration::kOutputAFactor), "1.050");
        // The spin counts in thousandths of the factor, so its position has to agree with the text
        // or the next step would start from another value.
        EXPECT_EQ(d.spin_pos(ids::hw_calibration::kOutputASpin), 1050);
        EXPECT_FALSE(station().routing().output_b);
    });
}

// A factory calibration of a fresh instrument (every factor 1.000) as an
// engineer makes it through the dialog, for output A and then B, loads
// swapped in the fixture: at 10 ohm the output factor is stepped until the
// impedance reads 10.00, at 20 ohm the impedance factor until the Re reads
// 20.00, at 2 ohm the load factor until it reads 2.00, each time Ok; round
// again until a round changes no factor (the factors pull on each other's
// readings, so a few rounds stop short of the true ones). The file it leaves
// is the shipped station's calibration file.
TEST_F(CalibrationDialog, FactoryCalibrationGivesTheShippedCalibrationFile) {
    // Compared exactly, which is how the loop below sees that a round stepped nothing. A tolerance
    // of a whole step, 0.001, would end it early.
    struct Factors {
        double output = 1, impedance = 1, load = 1;
        bool operator==(const Factors&) const = default;
    };
    // Carries the factors from one load to the next, since every open() resets g_settings.
    std::array<Factors, 2> f{};
    constexpr int kOutputBox[2] = {ids::hw_calibration::kOutputA, ids::hw_calibration::kOutputB};
    // Each load in the fixture, the factors as the last Ok left them.
    auto with_load = [&](double load, const std::function<void(ui::Dialog&, int)>& step) {
        // Must come before the factors are put back: open() resets the settings and writes its own
        // load factors.
        open(resistor_station(load, 1.0, 256));
        for (int o = 0; o < 2; ++o) {
            g_settings.output_cal[o] = f[o].output;
            g_settings.impedance_cal[o] = f[o].impedance;
            g_settings.load_cal[o] = f[o].load;
        }
        run([&](ui::Dialog& d) {
            for (int o = 0; o < 2; ++o) {
                t::click(d, kOutputBox[o]);
                step(d, o);
            }
            t::click(d, ids::hw_calibration::kOk);
        });
        // Taken from the settings rather than from the computed targets, because the spins move in
        // whole thousandths and stop at their limits.
        for (int o = 0; o < 2; ++o)
            f[o] = {g_settings.output_cal[o], g_settings.impedance_cal[o], g_settings.load_cal[o]};
    };
    int round = 0;
    for (; round < 10; ++round) {
        SCOPED_TRACE(round);
        const auto before = f;
        with_load(10, [&](ui::Dialog& d, int o) {
            const int box =
                o == 0 ? ids::hw_calibration::kMinus20A : ids::hw_calibration::kMinus20B;
            const int field =
                o == 0 ? ids::hw_calibration::kImpedanceA : ids::hw_calibration::kImpedanceB;
            t::click(d, box);
            const double z = ohm(next_reading(d, field));
            // Z = o (b - 4.32 x 0.05) - 4.32 x load factor: linear in o.
            const double per_factor = (z + 4.32 * f[o].load) / f[o].output;
            // Solves the line for Z = 10. A reading of 10.54 at output factor 1.05 and load factor
            // 0.193 gives (10.54 + 0.83) / 1.05 = 10.83 per unit of factor, a target of 10.83 /
            // 10.83 = 1.000, and so 50 steps down.
            const double target = (10 + 4.32 * f[o].load) / per_factor;
            spin(d, o == 0 ? ids::hw_calibration::kOutputASpin : ids::hw_calibration::kOutputBSpin,
                 static_cast<int>(std::lround((target - f[o].output) * 1000)));
            // The second click on the box switches the mode off, ending this output's readout
            // before the next output is selected.
            t::click(d, box);
        });
        // Runs after the 10 ohm load because the formula uses the output factor that with_load has
        // just read back into f.
        with_load(20, [&](ui::Dialog& d, int o) {
            t::click(d, ids::hw_calibration::kLoad20);
            const double r = ohm(next_reading(d, ids::hw_calibration::kRe20, 1));
            // Re = 4.32 (i X - Rs - load factor): linear in the factor i.
            const double x = (r / 4.32 + 0.05 * f[o].output + f[o].load) / f[o].impedance;
            // The slope is 4.32 x per unit of impedance factor. With all factors at 1 and a
            // reading of 19.50, x is 4.514 + 0.05 + 1 = 5.564, so the target is 1 + 0.5 / 24.04 =
            // 1.021, or 21 steps up.
            const double target = f[o].impedance + (20 - r) / (4.32 * x);
            spin(d, ids::hw_calibration::kImpedanceSpin,
                 static_cast<int>(std::lround((target - f[o].impedance) * 1000)));
            t::click(d, ids::hw_calibration::kLoad20);
        });
        // Last in the round, as the load factor shifts the Re by a constant. A reading of 2.10
        // asks for 0.10 / 4.32 x 1000 = 23 steps up; one below 2 gives a negative count and steps
        // down.
        with_load(2, [&](ui::Dialog& d, int o) {
            t::click(d, ids::hw_calibration::kLoad2);
            const double r = ohm(next_reading(d, ids::hw_calibration::kRe2, 1));
            // Each step of the load factor takes 4.32 x 0.001 ohm off.
            spin(d, ids::hw_calibration::kLoadSpin,
                 static_cast<int>(std::lround((r - 2) / 4.32 * 1000)));
            (void)o;
            t::click(d, ids::hw_calibration::kLoad2);
        });
        // Leaves before round is counted up, so a round below 10 after the loop means the factors
        // settled and 10 means they did not.
        if (f == before) break;
    }
    EXPECT_LT(round, 10);
    const auto shipped =
        std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path().parent_path() /
        "station" / "Z9_0001.cfg";
    // Both files are opened in binary so that the comparison is byte for byte, line ends included.
    std::ifstream in(shipped, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), {}};
    std::ifstream made(std::filesystem::path(home_) / "Z9_0001.cfg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(made), {}), expected);
}

TEST_F(CalibrationDialog, RatioPlaysTheToneAtFullLevelScaledByTheGain) {
    // Output 1's RMS volts over the whole periods of the recorded tone (the
    // stream runs on in silence until it is finished).
    auto volts = [] {
        auto x = station().recorded(0);
        std::size_t end = x.size();
        while (end > 0 && x[end - 1] == 0) --end;
        end -= end % 96;  // 1000 Hz at 96 kHz
        double sum = 0;
        for (std::size_t i = 0; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
        // A silent recording leaves end at 0 and reads 0 volts, which fails the level check
        // without a division by zero.
        const double rms = end ? std::sqrt(sum / static_cast<double>(end)) : 0;
        // Turns the RMS of 32-bit samples into volts. A sine whose peak is kGeneratorScale of full
        // scale (2^31) has that peak divided by the square root of 2 as its RMS, and so comes out
        // as exactly 14.
        return rms * 14 * std::numbers::sqrt2 / z950::kGeneratorScale / 2147483648.0;
    };
    // One second at 96 kHz, or 1000 periods of the tone.
    constexpr std::size_t kRecorded = 96000;
    // Lets the tone play until the recording is full.
    auto listen = [] {
        const std::int64_t from = engine_state.buffer_count.load();
        // The division rounds down, so one buffer is added: 96000 samples in buffers of 128 make
        // 750, and 751 are waited for.
        const std::int64_t buffers = kRecorded / engine_state.asio_host.preferred_buffer + 1;
        EXPECT_TRUE(eventually([&] { return engine_state.buffer_count.load() >= from + buffers; }));
    };
    double full = 0, stepped = 0;
    run([&](ui::Dialog& d) {
        // Armed before the tone starts, so the recording takes it in from its beginning.
        ASSERT_TRUE(station().record_outputs(kRecorded));
        t::click(d, ids::hw_calibration::kRatio);
        EXPECT_TRUE(d.is_item_enabled(ids::hw_calibration::kGainSpin));
        listen();
        t::click(d, ids::hw_calibration::kRatio);
        EXPECT_FALSE(d.is_item_enabled(ids::hw_calibration::kGainSpin));
        full = volts();

        // Ratio goes on here only because the gain spin works in no other state. It goes off again
        // before the next recording is armed, which keeps tone at any earlier gain out of the
        // measurement.
        t::click(d, ids::hw_calibration::kRatio);
        spin(d, ids::hw_calibration::kGainSpin, -100);
        EXPECT_EQ(d.item_text(ids::hw_calibration::kGain), "0.900");
        // A step writes straight through to the settings while the dialog is still open; Ok and
        // Cancel decide only whether it stays.
        EXPECT_DOUBLE_EQ(g_settings.calibration_gain, 0.9);
        t::click(d, ids::hw_calibration::kRatio);
        ASSERT_TRUE(station().record_outputs(kRecorded));
        t::click(d, ids::hw_calibration::kRatio);
        listen();
        t::click(d, ids::hw_calibration::kRatio);
        stepped = volts();
    });
    EXPECT_NEAR(full, 14, 0.01);
    EXPECT_NEAR(stepped, 14 * 0.9, 0.01);
    EXPECT_DOUBLE_EQ(g_settings.calibration_gain, 1.0);  // Cancel put it back
}

TEST_F(CalibrationDialog, OkKeepsEverySteppedFactorAndCancelPutsThemBack) {
    // Cancel, Escape, Ok.
    for (int close : {ids::hw_calibration::kCancel, static_cast<int>(ui::VK_ESCAPE),
                      ids::hw_calibration::kOk}) {
        // Ok has to stay last in the list. It writes Z9_0001.cfg, and the Cancel and Escape passes
        // check that no such file exists.
        SCOPED_TRACE(close);
        const bool ok = close == ids::hw_calibration::kOk;
        g_settings.calibration_gain = 1.0;
        g_settings.output_cal[0] = g_settings.output_cal[1] = g_settings.impedance_cal[0] =
            g_settings.impedance_cal[1] = 1.0;
        // Set on each pass, since the fixture starts the load factors at 0.193 and the expected
        // texts below count their steps from 1.000.
        g_settings.load_cal[0] = g_settings.load_cal[1] = 1.0;
        const int result = run([close](ui::Dialog& d) {
            t::click(d, ids::hw_calibration::kRatio);
            spin(d, ids::hw_calibration::kGainSpin, 5);
            t::click(d, ids::hw_calibration::kOutputB);
            t::click(d, ids::hw_calibration::kMinus20B);
            spin(d, ids::hw_calibration::kOutputBSpin, -3);
            t::click(d, ids::hw_calibration::kLoad20);
            spin(d, ids::hw_calibration::kImpedanceSpin, 7);
            t::click(d, ids::hw_calibration::kLoad2);
            spin(d, ids::hw_calibration::kLoadSpin, 4);
            EXPECT_EQ(d.item_text(ids::hw_calibration::kLoadFactor), "1.004");
            // The load and impedance fields are shared by both outputs and show the factor of the
            // selected one: A is still at 1.000 while B keeps its four steps.
            t::click(d, ids::hw_calibration::kOutputA);
            EXPECT_EQ(d.item_text(ids::hw_calibration::kLoadFactor), "1.000");
            t::click(d, ids::hw_calibration::kOutputB);
            EXPECT_EQ(d.item_text(ids::hw_calibration::kLoadFactor), "1.004");
            EXPECT_EQ(d.item_text(ids::hw_calibration::kImpedanceFactor), "1.007");
            if (close == ui::VK_ESCAPE)
                t::key(d, ui::VK_ESCAPE);
            else
                t::click(d, close);
        });
        EXPECT_EQ(result, ok ? ui::IDOK : ui::IDCANCEL);
        // Both run flags must be down once run() is back, whichever button closed the dialog with
        // the Re readout still on.
        EXPECT_EQ(g_hwcal.re_readout_run.load() + g_hwcal.impedance_readout_run.load(), 0);
        if (ok) read_calibration_file(home_);  // the next start
        // Same order as got below: gain, then output, impedance and load factor, each for A and B.
        // Only the gain and B's factors were stepped, by +5, -3, +7 and +4 thousandths.
        const double expected[7] = {ok ? 1.005 : 1.0, 1.0, ok ? 0.997 : 1.0, 1.0,
                                    ok ? 1.007 : 1.0, 1.0, ok ? 1.004 : 1.0};
        const double got[7] = {g_settings.calibration_gain, g_settings.output_cal[0],
                               g_settings.output_cal[1],    g_settings.impedance_cal[0],
                               g_settings.impedance_cal[1], g_settings.load_cal[0],
                               g_settings.load_cal[1]};
        for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(got[i], expected[i]) << "p0" << i;
        if (!ok) {
            EXPECT_FALSE(std::filesystem::exists(dir_ / "Z9_0001.cfg"));  // nothing written
        }
    }
}

TEST_F(CalibrationDialog, SpinsStopWhereTheCalibrationFileReaderKeepsTheFactor) {
    // Each start lies fewer than 20 steps from a limit, so the spin has to stop short: 1.405 would
    // reach 1.425 but ends at 1.410, and 0.71 would reach 0.690 but ends at 0.708.
    struct Case {
        double* global;
        double start;
        int mode, spin, text, steps;
        const char* shown;
    } cases[] = {
        {&g_settings.calibration_gain, 1.405, ids::hw_calibration::kRatio,
         ids::hw_calibration::kGainSpin, ids::hw_calibration::kGain, 20, "1.410"},
        {&g_settings.calibration_gain, 0.71, ids::hw_calibration::kRatio,
         ids::hw_calibration::kGainSpin, ids::hw_calibration::kGain, -20, "0.708"},
        {&g_settings.output_cal[0], 1.495, ids::hw_calibration::kMinus20A,
         ids::hw_calibration::kOutputASpin, ids::hw_calibration::kOutputAFactor, 20, "1.500"},
        {&g_settings.output_cal[0], 0.705, ids::hw_calibration::kMinus20A,
         ids::hw_calibration::kOutputASpin, ids::hw_calibration::kOutputAFactor, -20, "0.700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        *c.global = c.start;
        run([&](ui::Dialog& d) {
            t::click(d, c.mode);
            spin(d, c.spin, c.steps);
            EXPECT_EQ(d.item_text(c.text), c.shown);
            t::click(d, ids::hw_calibration::kOk);
        });
        const double kept = *c.global;
        read_calibration_file(home_);
        EXPECT_DOUBLE_EQ(*c.global, kept);  // what was stepped is what the next start reads
        EXPECT_DOUBLE_EQ(kept, std::stod(c.shown));
        // Keeps one case's limit value from being carried into the next, which may step the other
        // factor.
        g_settings.calibration_gain = g_settings.output_cal[0] = 1.0;
    }
}

TEST_F(CalibrationDialog, ModesRunOneAtATime) {
    run([](ui::Dialog& d) {
        t::click(d, ids::hw_calibration::kMinus20A);
        // Read straight after the click, with no wait: the run flag is already up when the click
        // returns, and down again once another mode is clicked.
        EXPECT_EQ(g_hwcal.impedance_readout_run.load(), 1);
        t::click(d, ids::hw_calibration::kLoad20);
        EXPECT_EQ(g_hwcal.impedance_readout_run.load(), 0);
        EXPECT_EQ(g_hwcal.re_readout_run.load(), 1);
        EXPECT_FALSE(d.is_item_enabled(ids::hw_calibration::kOutputASpin));
        t::click(d, ids::hw_calibration::kReadInput);
        EXPECT_EQ(g_hwcal.re_readout_run.load(), 0);  // before the first poll
        t::click(d, ids::hw_calibration::kRatio);
        EXPECT_FALSE(d.has_timer(kCalInputTimer));
        for (int box : kModeBoxes)
            EXPECT_EQ(d.is_checked(box), box == ids::hw_calibration::kRatio) << box;
    });
}

TEST_F(CalibrationDialog, OutputLinesReachTheInstrumentAndAreRestoredAfterwards) {
    for (int button : {ids::hw_calibration::kOk, ids::hw_calibration::kCancel}) {
        SCOPED_TRACE(button);
        // Puts a line on that the dialog did not set itself, so that the check after it closes
        // tells restoring the lines from merely clearing them.
        switch_output_on();  // the measuring line, as a run leaves it
        ASSERT_TRUE(lines()[z950::kMeasuringLine]);
        run([button](ui::Dialog& d) {
            EXPECT_FALSE(lines()[z950::kMeasuringLine]);  // the I/O block starts off
            t::click(d, ids::hw_calibration::kOutBits[3]);
            t::click(d, ids::hw_calibration::kOutBits[7]);
            EXPECT_TRUE(lines()[71 - 3]);
            EXPECT_TRUE(lines()[64]);
            t::click(d, ids::hw_calibration::kOutBits[7]);
            EXPECT_FALSE(lines()[64]);
            t::click(d, ids::hw_calibration::kOutBits[6]);
            t::click(d, button);
        });
        const auto after = lines();
        EXPECT_TRUE(after[z950::kMeasuringLine]);
        for (int w = 64; w < 71; ++w) EXPECT_FALSE(after[w]) << w;
        switch_output_off();
    }
}

TEST_F(CalibrationDialog, InputPollShowsTheStartInputsAndTheAmplifierBit) {
    struct Case {
        // One bit per start input: 0x5 ticks Bit 0 and Bit 2, 0xA ticks Bit 1 and Bit 3. The
        // external amplifier shows separately, in the fifth box.
        unsigned pressed;
        bool ext_amplifier;
        std::array<bool, 5> shown;  // Bit 0, 1, 2, 3, 7
    } cases[] = {
        {0x0, false, {false, false, false, false, false}},
        {0x5, false, {true, false, true, false, false}},
        {0xA, true, {false, true, false, true, true}},
    };
    for (const Case& c : cases) {
        auto s = resistor_station(10);
        s.ext_amplifier = c.ext_amplifier;
        s.start_inputs = c.pressed;
        // The fault, inputs and amplifier are handed to the station when it is configured, so they
        // are set in s before open(), which also closes the station SetUp opened.
        open(s);
        run([&](ui::Dialog& d) {
            t::click(d, ids::hw_calibration::kReadInput);
            // Runs the poll at once instead of waiting for the timer, so the boxes can be checked
            // on the next line.
            ASSERT_TRUE(t::fire_timer(d, kCalInputTimer));
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(d.is_checked(ids::hw_calibration::kInputBoxes[i]), c.shown[i])
                    << c.pressed << " " << i;
            // Unlike an impedance readout, which a change of output ends.
            t::click(d, ids::hw_calibration::kOutputB);  // the poll goes on
            EXPECT_TRUE(d.is_checked(ids::hw_calibration::kReadInput));
            EXPECT_TRUE(d.has_timer(kCalInputTimer));
            t::click(d, ids::hw_calibration::kReadInput);
            EXPECT_FALSE(d.has_timer(kCalInputTimer));
        });
    }
}

TEST_F(CalibrationDialog, AMissedStatusWordEndsTheProgramWithTheTimeoutBox) {
    auto s = resistor_station(10);
    s.fault = audio::sim::Fault::no_status;
    open(s);
    // Stands in for the message boxes before the dialog runs: it answers the one expected box with
    // Ok and records its text, caption and icon for the checks below.
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    run([](ui::Dialog& d) {
        t::click(d, ids::hw_calibration::kReadInput);
        ASSERT_TRUE(t::fire_timer(d, kCalInputTimer));
        // The poll meets the missing status word inside fire_timer, so by now the timer must
        // already be gone, or it would raise the box again.
        EXPECT_FALSE(d.has_timer(kCalInputTimer));
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Z950 I/O Timeout");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Error);
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

// At namespace scope so that the exit handler, a lambda without captures, can store the code; -1
// means it has not been called.
int g_exit_code = -1;

// The worker's box comes to the dialog's thread while that thread waits for
// the worker to end: the wait serves it, so neither waits for the other.
TEST_F(CalibrationDialog, ABrokenLinkInAReadoutShowsItsBoxWhileTheStopWaits) {
    auto s = resistor_station(10);
    // In real time a transfer ends within a few dozen buffers; the 0.2 s run
    // needs 150.
    s.pacing = audio::sim::Pacing::realtime;
    s.fault = audio::sim::Fault::stalls;
    // Between the two figures above: the transfer gets through and the link stalls during the run.
    // At 96 kHz 0.2 s is 19200 samples, or 150 buffers of 128.
    s.stall_after = 100;
    open(s);
    // After open(), which sets the slack to 3000 ms itself.
    set_link_wait_slack_ms(1000);
    // Real boxes instead of BoxScript, because the box has to be served by the dialog's thread
    // during its wait, and a scripted answer would not show that.
    install_gui_boxes();
    g_exit_code = -1;
    // Takes the place of the real exit, so the fatal error leaves the test running and its code
    // can be checked.
    const FatalExit previous = set_fatal_exit([](int code) { g_exit_code = code; });
    t::Driver drv;
    drv.set_timeout_ms(60000);
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::click(d, ids::hw_calibration::kMinus20A);
        t::click(d, ids::hw_calibration::kMinus20A);  // the stop waits out the stalled run
        EXPECT_EQ(g_hwcal.impedance_readout_run.load(), 0);
        // The box was shown, answered by the second handler and followed by the exit call, all
        // within the click that stopped the readout.
        EXPECT_EQ(g_exit_code, 1);
        t::click(d, ids::hw_calibration::kCancel);
    });
    // The handlers serve the modals in the order they open: the dialog first, then the error box,
    // which opens while the first handler is still in its second click.
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Error Message");
        EXPECT_EQ(m.text(), "USB Audio Stream Timeout");
        m.click(ui::IDOK);
    });
    {
        // In a block of its own so that the dialog is destroyed while the test's exit handler and
        // boxes are still installed.
        HwSoftCalZ950 dialog(home_);
        dialog.run_modal();
    }
    // The exit handler and the box backend outlive the test, so both are put back for the tests
    // that follow.
    set_fatal_exit(previous);
    set_box_backend(nullptr);
}

}  // namespace
