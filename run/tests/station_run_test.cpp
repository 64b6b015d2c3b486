// Units measured on the simulated station through the whole loop: the
// measurement, the evaluation against wide limits, the result lines the
// instrument latches and the stored lines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "curves/frequencies.h"
#include "engine/analysis_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/sweep_plan.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/files.h"
#include "run/result_records.h"
#include "run/unit_loop.h"
#include "run/unit_verdict.h"
#include "station_fixture.h"

namespace {

class StationRun : public SimStation {
  protected:
    void TearDown() override {
        close_stat_table();
        g_point_frequency_table = kZero;
        SimStation::TearDown();
    }
    void open_with(bool reversed) {
        auto s = quiet_station();
        auto& u = s.systems[0];
        u.re = 6.2, u.fs = 55, u.qms = 4, u.mms = 15, u.bl = 8.51, u.sd = 101;
        u.le = u.l2 = 0;
        u.polarity_reversed = reversed;
        open(s);
        station_speaker_type(500);
        g_swap_inputs = g_model_flag = g_output_pulse_negative = g_right_invert = 0;
        g_polarity_failed = 0;
        g_setup.T_ON[0][0] = 1;
        g_setup.T_HAR[0][0] = 3;
        g_setup.channel_options.MUX[0][0] = 21;
        g_setup.channel_gain[0][0] = 10;
        g_setup.PULS_ON[0][0] = 1;
        g_setup.PULS_FREQ[0][0] = 2;
        g_setup.PULS_START[0][0] = 1;
        g_setup.PULS_END[0][0] = 300;
        init_instrument_outputs();
        plan_system_0_sweep();
        g_hw_config[4] = 1;  // polarity on result line 1
        run_record = UnitRecord{};
        g_reject_repeat_done = g_noise_repeat_active = 0;
    }
    void measure_unit(bool reversed) {
        open_with(reversed);
        const UnitOutcome out = run_production_loop(run_record, instrument_station());
        EXPECT_EQ(g_polarity_failed, reversed ? 1 : 0);
        EXPECT_EQ(out.rejected, reversed);
        EXPECT_EQ(bit(z950::kResultLine1), reversed);
        EXPECT_FALSE(bit(z950::kMeasuringLine));
        EXPECT_NE(stored().find("Type=SPEAKER-12"), std::string::npos);
    }
    static std::string stored() { return sys::read_all("C:\\RES\\V7STAT.TXT").value_or(""); }
    static bool bit(int b) { return station().switch_bits()[static_cast<std::size_t>(b)]; }
    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};
};

// A real measurement of each unit: the reversed one fails on its polarity,
// the result line of polarity is latched; both are stored.
TEST_F(StationRun, GoodUnitIsApproved) {
    measure_unit(false);
}

TEST_F(StationRun, ReversedUnitIsRejectedOnItsLine) {
    measure_unit(true);
}

}  // namespace
