#pragma once
// The simulated station behind the engine, for the run's station tests and
// benches: a quiet station with an 8 ohm unit, the engine opened on it, and
// a speaker type of system 0 that measures the unit's microphone.

#include <cstring>
#include <fstream>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/analysis_state.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/sweep_plan.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "platform/audio/sim/station.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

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

// The quiet station with an 8 ohm unit in system 1's fixture: fs 55 Hz, no
// voice-coil inductance.
inline audio::sim::Settings speaker_station(bool reversed = false) {
    auto s = quiet_station();
    auto& u = s.systems[0];
    u.re = 6.2, u.fs = 55, u.qms = 4, u.mms = 15, u.bl = 8.51, u.sd = 101;
    u.le = u.l2 = 0;
    u.polarity_reversed = reversed;
    return s;
}

// The engine opened on the simulated station `s` in the station folder `dir`
// at the rate of hardware key p15 (0 96 kHz, 1 48 kHz), with its sample
// buffers; hardware keys, control words and links start from rest.
// Hardware keys, control words and calibration at rest, before any driver.
inline void engine_at_rest() {
    for (auto& v : g_settings.hw_config) v = 0;
    for (int w = 0; w < 80; ++w) engine_state.control_word_table[w] = w < 72 ? 0xCF000000u : 0u;
    engine_state.transfer.gate = 0;
    g_settings.asio_buffer_size = 128;
    g_settings.multi_system = 0;
    g_settings.ext_amplifier = 0;
    g_settings.output_cal[0] = g_settings.impedance_cal[0] = 1.0;
    set_link_wait_slack_ms(3000);
}

inline bool open_sim_engine(const sys::TempDir& dir, const audio::sim::Settings& s,
                            int rate_key = 0) {
    engine_at_rest();
    audio::register_sim_backend();
    std::ofstream(dir / "drivers.txt") << audio::kInstrumentDriverName << " = sim\r\n";
    audio::sim::reset_station();
    audio::sim::station().configure(s);
    g_settings.hw_config[kHwSampleRate] = rate_key;
    return open_instrument_audio(g_typedb.loaded) == 0 && allocate_sample_buffers() == 0;
}

inline void close_sim_engine() {
    close_instrument_audio();
    free_sample_buffers();
    audio::sim::reset_station();
    g_settings.multi_system = 0;
}

// The sweep of system 0 as its setup says, the capture told the rate and
// points, and the main filters of step 0.
inline void plan_system_0_sweep() {
    init_osc_setup_or_exit(g_typedb.loaded, g_typedb.loaded.setup.START_FREQ[0],
                           g_typedb.loaded.setup.END_FREQ[0], g_typedb.loaded.setup.POINT[0], 0);
    engine_state.capture_view.sample_rate = engine_state.sample_rate;
    for (int sys = 0; sys < 3; ++sys)
        engine_state.capture_view.point_frequencies[sys] = engine_state.point_frequencies[sys];
    setup_main_filters(g_typedb.loaded, 0, 0);
}

// System 0 over `points` from 20 Hz to 20 kHz: channel A the microphone on
// input 21, channel C the current; the polarity pulse of 20 ms judged over
// its first 12 ms (points of its grid: 500, or 250 up to 250 points), before
// the doublet's closing edge; every limit open. The instrument at rest.
inline void set_speaker_type(int points) {
    auto& t = g_typedb.loaded.setup;
    t.START_FREQ[0] = 20;
    t.END_FREQ[0] = 20000;
    t.POINT[0] = static_cast<std::int16_t>(points);
    t.SWEEP_TIME[0] = 42;
    t.DELAY_TIME[0] = 50;
    t.OUT_LEVEL2[0] = 1389;
    t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
    t.channel_options.MUX[0][0] = 21;
    // B and D, off, on inputs of their own.
    t.channel_options.MUX[0][1] = 12;
    t.channel_options.MUX[0][3] = 13;
    t.channel_gain[0][0] = 10;
    t.PULS_ON[0][0] = 1;
    t.PULS_FREQ[0][0] = 2;
    t.PULS_START[0][0] = 1;
    t.PULS_END[0][0] = points > 250 ? 300 : 150;
    for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i)
        g_typedb.loaded.curves.upper_limit_x[i] = 32767,
        g_typedb.loaded.curves.lower_limit_x[i] = -32768;
    g_settings.swap_inputs = g_settings.model_flag = g_settings.output_pulse_negative =
        g_settings.right_invert = 0;
    std::memset(g_typedb.loaded.extra_limits_on, 0, sizeof g_typedb.loaded.extra_limits_on);
    engine_state.measurement_engine = audio_engine_operations();
    g_curve_links.point_frequency_table = engine_state.point_frequencies;
    init_instrument_outputs();
    plan_system_0_sweep();
}

// The engine's values the evaluation reads, linked as the program's
// start-up links them; the run's other links quiet.
inline void link_engine_values() {
    install_quiet_run_links();
    RunLinks& l = g_run_links;
    l.measured_re = &engine_state.pulse_level;
    l.c_level_exact = engine_state.c_level_exact;
    l.c2_level_exact = engine_state.c2_level_exact;
    l.clear_points_above_limit = clear_points_above_limit;
    l.clear_harmonic_points_above_limit = clear_harmonic_points_above_limit;
    l.polarity_failed = [] { return engine_state.polarity_failed; };
}

// Every unit's data record in C:\DATA and result line in C:\RES\V7STAT.TXT.
inline void store_results_as_text() {
    sys::make_dirs("C:\\DATA");
    sys::make_dirs("C:\\RES");
    std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
    for (int p : {7, 14, 18}) std::strcpy(g_settings.global_settings[p], "ON ");
    std::strcpy(g_settings.global_settings[11], "OFF");
    std::strcpy(g_settings.global_settings[19], "TXT");
    std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
    std::strcpy(g_settings.stat_path, "C:\\RES\\");
}
