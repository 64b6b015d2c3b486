// The Run window's generator set-up and the input path of a system, as the
// simulated instrument takes them.

#include <gtest/gtest.h>

#include <cmath>

#include "app/testing/box_script.h"
#include "engine/engine_state.h"
#include "engine/output_levels.h"
#include "platform/audio/z950_protocol.h"
#include "run/generators.h"
#include "run/run_state.h"
#include "station_fixture.h"

namespace {

class Generators : public SimStation {
  protected:
    void SetUp() override {
        open(quiet_station());
        for (int s = 0; s < 3; ++s) {
            g_typedb.loaded.setup.START_FREQ[s] = static_cast<short>(20 + 10 * s);
            g_typedb.loaded.setup.END_FREQ[s] = 10000 + 1000 * s;
            g_typedb.loaded.setup.POINT[s] = static_cast<short>(100 + 50 * s);
        }
        g_typedb.loaded.setup.channel_gain[0][0] = 12;
        g_typedb.loaded.setup.channel_gain[0][1] = 9;
        g_typedb.loaded.setup.channel_gain[0][3] = 14;
        g_typedb.loaded.setup.channel_options.MUX[0][0] = 11;
        g_typedb.loaded.setup.channel_options.MUX[0][1] = 12;
        g_typedb.loaded.setup.channel_options.MUX[0][3] = 13;
    }
    static bool planned(int s) {
        const float* f = engine_state.point_frequencies[s];
        const int n = g_typedb.loaded.setup.POINT[s];
        return std::abs(f[0] - g_typedb.loaded.setup.START_FREQ[s]) < 0.5 &&
               std::abs(f[n - 1] - g_typedb.loaded.setup.END_FREQ[s]) <
                   0.5 * g_typedb.loaded.setup.END_FREQ[s] / 100;
    }
};

TEST_F(Generators, RunSetUpPlansEverySystemInUseAndSilencesTheOutputs) {
    for (int multi : {0, 1}) {
        SCOPED_TRACE(multi ? "three systems" : "one system");
        for (auto& row : engine_state.point_frequencies)
            for (auto& f : row) f = 0;
        g_settings.multi_system = static_cast<short>(multi);
        run_state.reference_mode_on = 1;
        set_output_level_all(0);
        prepare_run_generators(g_typedb.loaded);
        EXPECT_EQ(run_state.reference_mode_on, 0);
        EXPECT_TRUE(planned(0));
        EXPECT_EQ(planned(1), multi == 1);
        EXPECT_EQ(planned(2), multi == 1);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(engine_state.output_level[slot][0], level_factor(12000));
    }
    // One system: its input path reached the instrument.
    g_settings.multi_system = 0;
    prepare_run_generators(g_typedb.loaded);
    const auto r = station().routing();
    EXPECT_EQ(r.range_code[z950::kChannelA], 12);
    EXPECT_EQ(r.range_code[z950::kChannelD], 14);
}

// The run entry refuses a type whose sweep cannot be planned, so in a system
// it read such a sweep is the program's own fault and ends it. Any other
// system may hold such a type from another mode (one Setup opened to mend,
// one the entry refused): it is left unplanned.
TEST_F(Generators, RefusedSweepEndsTheProgramOnlyInASystemTheEntryRead) {
    g_typedb.loaded.setup.START_FREQ[0] = 3;
    for (int read : {0, 1}) {
        SCOPED_TRACE(read);
        run_state.run_system_loaded[0] = read;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        prepare_system_generator(g_typedb.loaded, 0);
        ASSERT_EQ(boxes.shown().size(), static_cast<size_t>(read));
        if (read == 0) continue;
        EXPECT_EQ(boxes.shown()[0].text, "-osc 1, ERROR: in init_osc_PC_setup");
        EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
    }
}

TEST_F(Generators, NoiseSourceTakesItsChannelForOneMeasurement) {
    struct Case {
        int on, in, channel;  // channel that reads the noise input, -1 none
    } cases[] = {{0, 22, -1}, {1, 22, 1}, {1, 11, 0}, {1, 23, 3}, {1, 14, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        g_typedb.loaded.setup.N_ON[1][0] = c.on;
        g_typedb.loaded.setup.N_IN[1][0] = c.in;
        g_typedb.loaded.setup.N_GAIN[1][0] = 16;
        set_channel_state(g_typedb.loaded, 0, 1);
        const auto r = station().routing();
        const int own[4] = {12, 9, 0, 14};
        for (int ch : {0, 1, 3}) {
            EXPECT_EQ(r.range_code[ch], ch == c.channel ? 16 : own[ch]) << ch;
            // Input codes 2x switch the channel to the second group of inputs.
            const bool second = ch == c.channel && c.in > 20;
            EXPECT_EQ(r.socket[ch] >= 3, second) << ch;
        }
        // The type keeps its own settings.
        EXPECT_EQ(g_typedb.loaded.setup.channel_options.MUX[0][1], 12);
        EXPECT_EQ(g_typedb.loaded.setup.channel_gain[0][1], 9);
    }
}

}  // namespace
