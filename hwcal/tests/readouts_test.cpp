// The readouts measured on the simulated station: known resistors read true,
// the Re mean over the last five cycles, and the no-signal and no-sample ends.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "hwcal/calibration_steps.h"
#include "hwcal/readouts.h"
#include "platform/sys/testing/build_paths.h"
#include "settings/calibration.h"
#include "station_fixture.h"

namespace {

// The texts a readout showed, by field, as the worker handed them over.
class Shown {
  public:
    Shown() {
        set_readout_display([this](int control, const std::string& text) {
            std::lock_guard lock(mutex_);
            texts_.push_back({control, text});
        });
    }
    ~Shown() { set_readout_display({}); }
    std::vector<std::string> of(int control) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> v;
        for (const auto& [c, t] : texts_)
            if (c == control) v.push_back(t);
        return v;
    }
    std::size_t count(int control) const { return of(control).size(); }
    void clear() {
        std::lock_guard lock(mutex_);
        texts_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::string>> texts_;
};

class Readouts : public CalibrationStation {
  protected:
    void TearDown() override {
        impedance_.stop();
        re_.stop();
        CalibrationStation::TearDown();
    }
    // The last text of `control` once `cycles` readings have come.
    std::string reading(int control, std::size_t cycles = 1) {
        EXPECT_TRUE(eventually([&] { return shown_.count(control) >= cycles; }));
        return shown_.of(control).back();
    }
    void start_re(int output, int field) {
        prepare_re_readout(g_typedb.loaded, output);
        start_re_readout(g_typedb.loaded, re_, field);
    }

    Shown shown_;
    ReadoutThread impedance_{g_hwcal.impedance_readout_stop, g_hwcal.impedance_readout_run};
    ReadoutThread re_{g_hwcal.re_readout_stop, g_hwcal.re_readout_run};
};

double ohm(const std::string& text) {
    return std::stod(text);
}

TEST_F(Readouts, ImpedanceReadsTheTenOhmLoadOnEitherOutput) {
    for (int output : {0, 1}) {
        SCOPED_TRACE(output);
        open_calibration_instrument(g_typedb.loaded);
        send_output_selection(g_typedb.loaded, output);
        start_impedance_readout(g_typedb.loaded, impedance_, output);
        const int field =
            output == 0 ? ids::hw_calibration::kImpedanceA : ids::hw_calibration::kImpedanceB;
        EXPECT_NEAR(ohm(reading(field, 2)), 10, 10 * 0.01);
        impedance_.stop();
        EXPECT_EQ(g_hwcal.impedance_readout_text[output], shown_.of(field).back());
    }
}

// With the factors of the shipped calibration file, both readouts read a
// known resistor behind the fixture's wiring true at every rate and buffer
// size: their windows follow the loop latency.
TEST_F(Readouts, ShippedCalibrationReadsEveryLoadAtEveryRateAndBufferSize) {
    const std::string shipped =
        (std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path().parent_path() /
         "station")
            .string();
    for (int rate_key : {1, 0, 2}) {
        for (int buffer : {128, 256}) {
            for (double load : {2.0, 10.0, 20.0}) {
                SCOPED_TRACE(std::to_string(rate_key) + " " + std::to_string(buffer) + " " +
                             std::to_string(load));
                open(resistor_station(load, 1.0, buffer), rate_key);
                g_app.instrument_serial = 210001;
                read_calibration_file(shipped);
                g_app.instrument_serial = 0;
                shown_.clear();
                open_calibration_instrument(g_typedb.loaded);
                // Within 1 %, and half the last digit the field shows.
                const double bound = load * 0.01 + 0.005;
                start_re(0, 0);
                EXPECT_NEAR(ohm(reading(ids::hw_calibration::kRe20, 1)), load, bound);
                re_.stop();
                start_impedance_readout(g_typedb.loaded, impedance_, 0);
                EXPECT_NEAR(ohm(reading(ids::hw_calibration::kImpedanceA, 1)), load, bound);
                impedance_.stop();
            }
        }
    }
}

TEST_F(Readouts, ReversedSweepHasNoPulseTrainAndReadsZero) {
    g_typedb.loaded.setup.SWEEP_REV[0] = 1;
    open_calibration_instrument(g_typedb.loaded);
    start_re(0, 0);
    EXPECT_EQ(reading(ids::hw_calibration::kRe20), "0.00");
}

TEST(ReadoutValues, ReMeanIsTheFirstValueThenTheLastFive) {
    ReAverage a;
    EXPECT_EQ(a.mean(), 0);  // no cycle yet: nothing divided by a count of 0
    EXPECT_EQ(readout_text(a.mean()), "0.00");
    a.add(4);
    EXPECT_EQ(a.mean(), 4);
    for (double v : {6, 8, 10, 12}) a.add(v);
    EXPECT_EQ(a.mean(), 8);
    a.add(100);  // 4 drops out
    EXPECT_EQ(a.count(), 5);
    EXPECT_DOUBLE_EQ(a.mean(), (6 + 8 + 10 + 12 + 100) / 5.0);
    a.add(100);
    a.add(100);
    EXPECT_DOUBLE_EQ(a.mean(), (10 + 12 + 300) / 5.0);
    EXPECT_EQ(readout_text(a.mean()), "50.00");
}

// The train as the capture holds it, wherever the loop latency puts it: the
// level is the same, as it is over whole periods.
TEST(ReadoutValues, PulseLevelDoesNotDependOnWhereTheTrainArrives) {
    constexpr int kPeriod = 960, kTrain = 9600, kA = 100000;
    double first = -1;
    for (int s0 : {0, 152, 242, 370, 410, 1000}) {
        SCOPED_TRACE(s0);
        std::vector<std::int32_t> w(kTrain, 0);
        for (int i = 0; i + s0 < kTrain; ++i) w[i + s0] = i % kPeriod <= 240 ? kA : -kA;
        const double level = pulse_level_ratio(w.data(), kTrain, s0, kPeriod);
        if (first < 0) first = level;
        EXPECT_DOUBLE_EQ(level, first);
    }
    // Two whole periods: 241 samples up, 719 down in each.
    EXPECT_DOUBLE_EQ(first, pulse_level_ratio(std::vector<std::int32_t>(kTrain, -kA).data(), kTrain,
                                              0, kPeriod) *
                                (719.0 - 241.0) / 960.0);
}

TEST(ReadoutValues, EmptyOrLateWindowsReadNoSignal) {
    std::vector<std::int32_t> w(9600, 1000);
    EXPECT_GT(pulse_level_ratio(w.data(), 9600, 0, 960), 0);
    // The latency leaves less than the train's first three periods.
    for (int s0 : {6721, 9600, 20000})
        EXPECT_EQ(pulse_level_ratio(w.data(), 9600, s0, 960), 0) << s0;
    EXPECT_EQ(pulse_level_ratio(nullptr, 0, 0, 960), 0);
    EXPECT_EQ(pulse_level_ratio(w.data(), 9600, 0, 0), 0);
    set_setup_start_values();
    g_typedb.loaded.setup.lin_log[0][2] = 1;
    EXPECT_EQ(re_from_level(g_typedb.loaded, 0), 0);
    EXPECT_EQ(re_from_level(g_typedb.loaded, -0.5), 0);
    EXPECT_EQ(impedance_from_level(g_typedb.loaded, 0, 0), 50);
    EXPECT_EQ(readout_text(impedance_from_level(g_typedb.loaded, 1e-9, 1)), "50.00");
}

}  // namespace
