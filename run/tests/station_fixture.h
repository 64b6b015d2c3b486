#pragma once
// The engine opened on the simulated station at 96 kHz: a station folder whose
// driver list names the simulator, the sample and curve buffers allocated.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "curves/frequencies.h"
#include "engine/analysis_state.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/measurement.h"
#include "engine/sweep_plan.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "platform/audio/sim/station.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/globals.h"

// As fast as the machine goes, no noise, no spread, no defects.
inline audio::sim::Settings quiet_station() {
    audio::sim::Settings s;
    s.pacing = audio::sim::Pacing::fast;
    s.buffer_size = 128;
    s.noise_floor = -200;
    for (auto& u : s.systems) {
        u.spread_re = u.spread_le = u.spread_fs = u.spread_qms = u.spread_bl = u.spread_mms = 0;
        u.defect_rate = 0;
        u.bl_asymmetry = u.bl_drop = 0;
    }
    return s;
}

// The sweep of system 0 as its setup says, the capture told the rate and
// points, and the main filters of step 0.
inline void plan_system_0_sweep() {
    init_osc_setup_or_exit(g_setup.START_FREQ[0], g_setup.END_FREQ[0], g_setup.POINT[0], 0);
    g_capture_view.sample_rate = g_sample_rate;
    for (int sys = 0; sys < 3; ++sys)
        g_capture_view.point_frequencies[sys] = g_point_frequencies[sys];
    setup_main_filters(0, 0);
}

// System 0 tests "SPEAKER-12" on the station's engine: channels A and C from
// 20 Hz to 20 kHz at `points` points against wide open limits; the result
// lines go to C:\RES as text (p18), the data records to C:\DATA (p07, p14).
inline void station_speaker_type(int points) {
    ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
    ASSERT_TRUE(sys::make_dirs("C:\\RES"));
    std::memset(g_global_settings, 0, sizeof g_global_settings);
    for (int p : {7, 14, 18}) std::strcpy(g_global_settings[p], "ON ");
    std::strcpy(g_global_settings[11], "OFF");
    std::strcpy(g_global_settings[19], "TXT");
    std::strcpy(g_curve_file_path, "C:\\DATA\\");
    std::strcpy(g_stat_path, "C:\\RES\\");
    std::strcpy(g_type_name[0], "SPEAKER-12  ");
    g_chain_on = 0;
    g_measurement_engine = audio_engine_operations();
    g_point_frequency_table = g_point_frequencies;
    g_setup.START_FREQ[0] = 20;
    g_setup.END_FREQ[0] = 20000;
    g_setup.POINT[0] = static_cast<std::int16_t>(points);
    g_setup.SWEEP_TIME[0] = 42;
    g_setup.DELAY_TIME[0] = 50;
    g_setup.OUT_LEVEL2[0] = 1389;
    g_setup.group_enabled[0][0] = g_setup.group_enabled[0][2] = 1;
    g_setup.channel_options.MUX[0][0] = 21;
    g_setup.channel_gain[0][0] = 10;
    for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i)
        upper_limit_x[i] = 32767, lower_limit_x[i] = -32768;
}

class SimStation : public ::testing::Test {
  protected:
    void open(const audio::sim::Settings& s) {
        set_setup_start_values();
        for (auto& v : g_hw_config) v = 0;
        for (int w = 0; w < 80; ++w) g_control_word_table[w] = w < 72 ? 0xCF000000u : 0u;
        g_transfer.gate = 0;
        g_asio_buffer_size = 128;
        g_multi_system = 0;
        g_ext_amplifier = 0;
        g_output_cal[0] = g_impedance_cal[0] = 1.0;
        set_link_wait_slack_ms(3000);
        audio::register_sim_backend();
        dir_.make_station();
        std::ofstream(dir_ / "drivers.txt") << audio::kInstrumentDriverName << " = sim\r\n";
        audio::sim::reset_station();
        audio::sim::station().configure(s);
        g_hw_config[15] = 0;  // 96 kHz
        ASSERT_EQ(open_instrument_audio(), 0);
        ASSERT_EQ(allocate_sample_buffers(), 0);
        alloc_curve_buffers();
    }
    void TearDown() override {
        free_curve_buffers();
        close_instrument_audio();
        free_sample_buffers();
        audio::sim::reset_station();
        g_multi_system = 0;
    }
    static audio::sim::Station& station() { return audio::sim::station(); }

    sys::TempDir dir_;
};
