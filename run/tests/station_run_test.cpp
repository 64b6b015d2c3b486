// Units measured on the simulated station through the whole loop: the
// measurement, the evaluation against wide limits, the result lines the
// instrument latches and the stored lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/analysis_state.h"
#include "engine/audio_engine.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/sweep_plan.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/files.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/unit_loop.h"
#include "run/unit_verdict.h"
#include "station_fixture.h"

namespace {

class StationRun : public SimStation {
  protected:
    void TearDown() override {
        close_stat_table();
        g_curve_links.point_frequency_table = kZero;
        SimStation::TearDown();
    }
    void open_with(bool reversed) {
        open(speaker_station(reversed));
        store_results_as_text();
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        g_settings.chain_on = 0;
        engine_state.polarity_failed = 0;
        set_speaker_type(500);
        g_typedb.loaded.setup.T_ON[0][0] = 1;
        g_typedb.loaded.setup.T_HAR[0][0] = 3;
        plan_system_0_sweep();
        g_settings.hw_config[4] = 1;  // polarity on result line 1
        engine_state.run_record = UnitRecord{};
        run_state.reject_repeat_done = run_state.noise_repeat_active = 0;
    }
    void measure_unit(bool reversed) {
        open_with(reversed);
        const UnitOutcome out = run_production_loop(g_typedb.loaded, engine_state.run_record,
                                                    instrument_station(g_typedb.loaded));
        EXPECT_EQ(engine_state.polarity_failed, reversed ? 1 : 0);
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

// The pulse window counts points of the pulse grid, 500 over the pulse's
// 20 ms when POINT is above 250, else 250. The doublet's closing edge (at
// 12.9 ms here, the microphone 1 m away) rides on the recovery of its middle
// edge and peaks above the opening one: a window that takes it in turns the
// verdict over. 1..300 keeps it out at POINT 500; at POINT 200 the same 12 ms
// are 1..150, and 1..300 reaches past the grid's end to the whole pulse.
TEST_F(StationRun, PulseWindowCountsPointsOfThePulseGrid) {
    open_with(false);
    const struct {
        std::int16_t points, start, end;
        bool reversed;
        short failed;
    } cases[] = {
        {500, 1, 300, false, 0}, {500, 1, 300, true, 1},  {200, 1, 150, false, 0},
        {200, 1, 150, true, 1},  {200, 1, 300, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, " << c.start << ".." << c.end
                                        << (c.reversed ? ", reversed" : ""));
        station().configure(speaker_station(c.reversed));
        g_typedb.loaded.setup.POINT[0] = c.points;
        g_typedb.loaded.setup.PULS_START[0][0] = c.start;
        g_typedb.loaded.setup.PULS_END[0][0] = c.end;
        plan_system_0_sweep();
        UnitRecord rec;
        instrument_station(g_typedb.loaded).prepare(0, 0);
        instrument_station(g_typedb.loaded).measure_and_evaluate(rec, 0, 0);
        EXPECT_EQ(engine_state.polarity_failed, c.failed);
    }
}

// The analysis reads no sample past the run's own length: a stream that
// stops delivering a few buffers after the run is done still gives the
// whole measurement, so the curves are ready with the run's last buffer.
TEST_F(StationRun, TheAnalysisNeedsNoSamplePastTheRun) {
    open_with(false);
    UnitRecord rec;
    instrument_station(g_typedb.loaded).prepare(0, 0);
    instrument_station(g_typedb.loaded).measure_and_evaluate(rec, 0, 0);
    ASSERT_EQ(engine_state.measurement_failed, 0);
    const std::vector<std::int16_t> whole(g_typedb.loaded.curves.input_data,
                                          g_typedb.loaded.curves.input_data + GROUP_COUNT * 501);
    const long long buffer = engine_state.asio_host.preferred_buffer;
    ASSERT_GT(buffer, 0);

    auto s = speaker_station(false);
    s.fault = audio::sim::Fault::stalls;
    s.stall_after = static_cast<int>(required_run_length() / buffer + 3);
    station().configure(s);
    instrument_station(g_typedb.loaded).prepare(0, 0);
    instrument_station(g_typedb.loaded).measure_and_evaluate(rec, 0, 0);
    ASSERT_EQ(engine_state.measurement_failed, 0);
    EXPECT_EQ(engine_state.polarity_failed, 0);
    int differ = 0;
    for (int g : {GROUP_A, GROUP_C})
        for (int k = 0; k < 500; ++k)
            differ +=
                std::abs(g_typedb.loaded.curves.input_data[g * 501 + k] - whole[g * 501 + k]) > 20;
    EXPECT_EQ(differ, 0) << "points read otherwise than with the stream running on";
}

}  // namespace
