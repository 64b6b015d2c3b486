#pragma once
// A unit measured on the simulated station as the Reference mode measures
// it: system 0 from 20 Hz to 20 kHz, channel A the microphone on input 21,
// channel C the current, and the extra tests a case switches on. The capture
// rings keep the sweep for the tool windows' recomputation.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/distortion.h"
#include "engine/instrument_outputs.h"
#include "run/tests/sim_station.h"
#include "testdialogs/links.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/type_setup.h"

class MeasuredUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        set_setup_start_values();
        g_capture_view = CaptureView{};
        g_work_buffer_length = 0;
        g_testdialogs.reset();
        relative_calls.clear();
        g_testdialogs_links.make_thd_relative_curve = [](int pass, int step) {
            relative_calls.push_back(100 + pass * 10 + step);
        };
        g_testdialogs_links.make_hi2_relative_curve = [](int pass, int step) {
            relative_calls.push_back(200 + pass * 10 + step);
        };
        dir_.make_station();
        alloc_curve_buffers();
    }
    void TearDown() override {
        free_curve_buffers();
        if (opened_) close_sim_engine();
        g_capture_view = CaptureView{};
        g_testdialogs_links = TestDialogsLinks{};
        g_testdialogs.reset();
    }

    // The type of the case: the sweep and channels as above, then `tests`
    // sets the extra tests.
    void measure(const audio::sim::Settings& s, int rate_key, int points,
                 const std::function<void(TypeSetup&)>& tests) {
        if (!opened_) {
            ASSERT_TRUE(open_sim_engine(dir_, s, rate_key));
            opened_ = true;
        }
        auto& t = g_setup;
        t.START_FREQ[0] = 20;
        t.END_FREQ[0] = 20000;
        t.POINT[0] = static_cast<std::int16_t>(points);
        t.SWEEP_TIME[0] = 42;
        t.DELAY_TIME[0] = 50;
        t.OUT_LEVEL2[0] = 1389;  // 2.83 V
        t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
        t.channel_options.MUX[0][0] = 21;
        t.channel_gain[0][0] = 10;
        tests(t);
        g_measurement_engine = audio_engine_operations();
        g_point_frequency_table = g_point_frequencies;
        init_instrument_outputs();
        set_input_range(-1, 0);
        set_input_range(0, 0);
        choose_channel_c_range(0);
        set_input_range(2, 0);
        send_data_block();
        switch_output_on();
        plan_system_0_sweep();
        if (t.T_ON[0][0] == 1) setup_highpass12_filters(0, 0);
        if (t.H_ON[0][0] == 1) setup_tracking_filters(0, 0);
        if (t.P_ON[0][0] == 1) setup_subharmonic_filters(0, 0);
        run_measurement(points, 0, 0);
        ASSERT_EQ(g_measurement_failed, 0);
    }

    static std::vector<std::int16_t> block(const std::int16_t* data, int group, int points) {
        return {data + group * INPUT_BLOCK, data + group * INPUT_BLOCK + points};
    }
    static void clear_block(int group) {
        std::memset(input_data + group * INPUT_BLOCK, 0, INPUT_BLOCK * sizeof(std::int16_t));
    }
    static int point_at(double hz) {
        int k = 0;
        while (k + 1 < g_setup.POINT[0] && g_point_frequencies[0][k] < hz) ++k;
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
