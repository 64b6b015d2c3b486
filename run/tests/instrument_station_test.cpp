// The loop's instrument side on the simulated station: preparation, result
// lines and the measuring line as the instrument latches them.

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "platform/audio/z950_protocol.h"
#include "run/unit_loop.h"
#include "run/unit_record.h"
#include "station_fixture.h"

namespace {

class InstrumentStation : public SimStation {
  protected:
    void SetUp() override { open(quiet_station()); }
    static bool bit(int b) { return station().switch_bits()[static_cast<std::size_t>(b)]; }
};

TEST_F(InstrumentStation, PreparesMeasuresLinesAndSwitchesOff) {
    const UnitLoopStation st = instrument_station(g_typedb.loaded);
    for (int reset : {0, 1}) {
        SCOPED_TRACE(reset ? "reset before each test" : "no reset");
        g_settings.hw_config[kHwRunInit] = reset;
        const int resets = station().counters().resets;
        st.prepare(0, 0);
        EXPECT_EQ(station().counters().resets - resets, reset);
        EXPECT_TRUE(bit(z950::kMeasuringLine));
        st.measuring_line_off(0, 0);
        EXPECT_FALSE(bit(z950::kMeasuringLine));
    }

    // Channel A on line 0, polarity on line 2: the lines follow the failures
    // handed over, and a clean record switches them all off.
    g_settings.hw_config[0] = 0;
    g_settings.hw_config[4] = 2;
    UnitRecord failed;
    failed.fail_mask = FAIL_A;
    engine_state.polarity_failed = 1;
    st.result_outputs(failed, 0, 0);
    EXPECT_TRUE(bit(z950::kResultLine0));
    EXPECT_FALSE(bit(z950::kResultLine1));
    EXPECT_TRUE(bit(z950::kResultLine2));
    engine_state.polarity_failed = 0;
    st.result_outputs(UnitRecord{}, 0, 0);
    for (int l : {z950::kResultLine0, z950::kResultLine1, z950::kResultLine2, z950::kResultLine3})
        EXPECT_FALSE(bit(l));
}

}  // namespace
