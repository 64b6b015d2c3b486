#pragma once
// A unit measured on the simulated station as the Reference mode measures
// it: system 0 from 20 Hz to 20 kHz, channel A the microphone on input 21,
// channel C the current, and the extra tests a case switches on. The capture
// rings keep the sweep for the tool windows' recomputation.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/state_resets.h"
#include "engine/distortion.h"
#include "engine/instrument_outputs.h"
#include "run/tests/sim_station.h"
#include "testdialogs/links.h"
#include "testdialogs/testdialogs_state.h"
#include "testdialogs/tests/reference_unit.h"
#include "typedb/curve_buffers.h"
#include "typedb/type_setup.h"

class MeasuredUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_all_state();
        set_setup_start_values();
        relative_calls.clear();
        g_testdialogs_links.make_thd_relative_curve = [](const LoadedType&, int pass, int step) {
            relative_calls.push_back(100 + pass * 10 + step);
        };
        g_testdialogs_links.make_hi2_relative_curve = [](const LoadedType&, int pass, int step) {
            relative_calls.push_back(200 + pass * 10 + step);
        };
        dir_.make_station();
        alloc_curve_buffers();
    }
    void TearDown() override {
        free_curve_buffers();
        if (opened_) close_sim_engine();
        g_testdialogs_links = TestDialogsLinks{};
        reset_all_state();
    }

    // The type of the case: the sweep and channels as above, then `tests`
    // sets the extra tests.
    void measure(const audio::sim::Settings& s, int rate_key, int points,
                 const std::function<void(TypeSetup&)>& tests) {
        if (!opened_) {
            ASSERT_TRUE(open_sim_engine(dir_, s, rate_key));
            opened_ = true;
        }
        measure_reference_unit(points, tests);
        ASSERT_EQ(engine_state.measurement_failed, 0);
    }

    static std::vector<std::int16_t> block(const std::int16_t* data, int group, int points) {
        return {data + group * INPUT_BLOCK, data + group * INPUT_BLOCK + points};
    }
    static void clear_block(int group) {
        std::memset(g_typedb.loaded.curves.input_data + group * INPUT_BLOCK, 0,
                    INPUT_BLOCK * sizeof(std::int16_t));
    }
    static int point_at(double hz) {
        int k = 0;
        while (k + 1 < g_typedb.loaded.setup.POINT[0] && engine_state.point_frequencies[0][k] < hz)
            ++k;
        return k;
    }

    // Calls of the relative-curve links: 100 + pass * 10 + step for THD, 200
    // + ... for Hi-2.
    static inline std::vector<int> relative_calls;
    sys::TempDir dir_;
    bool opened_ = false;
};

// The unit of the sim station with a motor that turns nonlinear below its
// resonance: its harmonics rise there.
inline audio::sim::Settings distorting_station() {
    auto s = speaker_station();
    auto& u = s.systems[0];
    u.bl_asymmetry = 0.2;
    u.bl_drop = 0.3;
    u.xmax = 1;
    return s;
}
