#include "fixture.h"

#include <fstream>

#include "curves/curves_state.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "engine/run_record.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace enginetest {

audio::sim::Settings quiet_settings() {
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

void reset_program_state() {
    set_setup_start_values();
    for (auto& w : g_global_settings) w[0] = w[1] = w[2] = '\0';
    for (auto& v : g_hw_config) v = 0;
    g_swap_inputs = 0;
    g_model_flag = 0;
    g_monitor_disabled = 0;
    g_output_pulse_negative = 0;
    g_right_invert = 0;
    g_pc_sound_monitor_on = 0;
    g_asio_buffer_size = 128;
    g_calibration_gain = 1.0;
    g_multi_system = 0;
    g_ext_amplifier = 0;
    for (int& v : g_input_48v_on) v = 0;
    for (float& g : g_gain_adjust) g = 0;
    g_system_number = 0;
    g_polarity_failed = 0;
    run_record = UnitRecord{};
    g_asio_setup_done = 0;
    g_pre_delay_samples = 0;
    // The table as start-up leaves it: every switch bit off.
    for (int w = 0; w < 80; ++w) g_control_word_table[w] = w < 72 ? 0xCF000000u : 0u;
    g_transfer.gate = 0;  // as at program start
    fb_monitor_on = 0;
    g_fb_continuous = 0;
    g_fb_copy_count = 0;
    g_fb_play_hold = 0;
    g_fb_play_reset = 0;
    g_fb_monitor_gain = 1.0;
    g_fb_point_filter = nullptr;
    for (auto& row : g_has_out_comp_curve)
        for (auto& v : row) v = 0;
    set_link_wait_slack_ms(3000);
}

void EngineTest::open(const audio::sim::Settings& s, int rate_setting, int buffer) {
    if (opened_) TearDown();
    reset_program_state();
    audio::register_sim_backend();
    dir_.make_station();
    std::ofstream(dir_ / "drivers.txt") << audio::kInstrumentDriverName << " = sim\r\n";
    audio::sim::reset_station();
    audio::sim::station().configure(s);
    g_hw_config[15] = rate_setting;
    g_asio_buffer_size = buffer;
    ASSERT_EQ(open_instrument_audio(), 0);
    ASSERT_EQ(allocate_sample_buffers(), 0);
    opened_ = true;
}

void EngineTest::TearDown() {
    close_instrument_audio();
    free_sample_buffers();
    audio::sim::reset_station();
    opened_ = false;
}

}  // namespace enginetest
