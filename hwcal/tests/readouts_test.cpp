// The readouts measured on the simulated station: known resistors read true,
// the Re mean over the last five cycles, and the no-signal and no-sample ends.

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "hwcal/calibration_steps.h"
#include "hwcal/readouts.h"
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
        prepare_re_readout(output);
        start_re_readout(re_, field);
    }

    Shown shown_;
    ReadoutThread impedance_{g_impedance_readout_stop, g_impedance_readout_run};
    ReadoutThread re_{g_re_readout_stop, g_re_readout_run};
};

double ohm(const std::string& text) {
    return std::stod(text);
}

TEST_F(Readouts, ImpedanceReadsTheTenOhmLoadOnEitherOutput) {
    for (int output : {0, 1}) {
        SCOPED_TRACE(output);
        open_calibration_instrument();
        send_output_selection(output);
        start_impedance_readout(impedance_, output);
        const int field = output == 0 ? IDC_CAL_IMPEDANCE_A : IDC_CAL_IMPEDANCE_B;
        EXPECT_NEAR(ohm(reading(field, 2)), 10, 10 * 0.01);
        impedance_.stop();
        EXPECT_EQ(g_impedance_readout_text[output], shown_.of(field).back());
    }
}

// The mean pulse level stands in for the current by a factor of the pulse
// shape and the window; the impedance factor set at 20 ohm takes it up, and
// the load factor the fixture's wiring. Then 20 and 2 ohm both read true.
TEST_F(Readouts, ReReadsTwentyAndTwoOhmOnceTheImpedanceFactorIsSetAtTwenty) {
    double f = 1.0;
    auto measure = [this, &f](double load, int field, int control) {
        open(resistor_station(load, 1.0));
        shown_.clear();
        g_load_cal[0] = 1.0;  // the 1.0 ohm wiring, as the shipped file has it
        g_impedance_cal[0] = f;
        open_calibration_instrument();
        start_re(0, field);
        const double r = ohm(reading(control, 1));
        re_.stop();
        EXPECT_EQ(g_re_readout_text[field], shown_.of(control).back());
        return r;
    };
    // R = f K (wiring + load + Rs) - Rs - load factor, with K fixed by the run.
    const double raw = measure(20, 0, IDC_CAL_RE_20);
    f = std::round((20 + 1.05) / (raw + 1.05) * 1000) / 1000;
    ASSERT_GE(f, 0.5);
    ASSERT_LE(f, 1.8);
    EXPECT_NEAR(measure(20, 0, IDC_CAL_RE_20), 20, 20 * 0.01);
    EXPECT_NEAR(measure(2, 1, IDC_CAL_RE_2), 2, 2 * 0.01);
}

TEST_F(Readouts, ReversedSweepHasNoPulseTrainAndReadsZero) {
    g_setup.SWEEP_REV[0] = 1;
    open_calibration_instrument();
    start_re(0, 0);
    EXPECT_EQ(reading(IDC_CAL_RE_20), "0.00");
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

TEST(ReadoutValues, EmptyOrLateWindowsReadNoSignal) {
    std::vector<std::int32_t> w(9600, 1000);
    EXPECT_GT(pulse_level_ratio(w.data(), 9600, 0), 0);
    // The latency leaves nothing before n / 5 to average.
    for (int s0 : {1920, 5000, 9600}) EXPECT_EQ(pulse_level_ratio(w.data(), 9600, s0), 0) << s0;
    EXPECT_EQ(pulse_level_ratio(nullptr, 0, 0), 0);
    set_setup_start_values();
    g_setup.lin_log[0][2] = 1;
    EXPECT_EQ(re_from_level(0), 0);
    EXPECT_EQ(re_from_level(-0.5), 0);
    EXPECT_EQ(impedance_from_level(0, 0), 50);
    EXPECT_EQ(readout_text(impedance_from_level(1e-9, 1)), "50.00");
}

}  // namespace
