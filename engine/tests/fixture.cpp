/*
 * Brings up the engine on the simulated station for tests and puts the global state back between
 * them. The path is open, then prepare_unit_measurement, then the run, after which measured_curves
 * copies the results out of the globals so that points_off can compare two runs. Everything works
 * on the shared g_typedb, g_settings and engine_state, so open resets these before it applies its
 * own settings.
 */
#include "fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "app/state_resets.h"
#include "curves/curves_state.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/generators.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/output_levels.h"
#include "engine/run_record.h"
#include "engine/sweep_plan.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace enginetest {

// Takes out noise, unit spread, defects and motor asymmetry, so that results depend on the
// parameters a test sets and repeat from run to run.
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

// The broad reset comes first, so that the start values and single fields set after it have the
// last word.
void reset_program_state() {
    ::reset_all_state();
    set_setup_start_values();
    engine_state.polarity_failed = 0;
    engine_state.run_record = UnitRecord{};
    engine_state.asio_setup_done = 0;
    engine_state.pre_delay_samples = 0;
    // The table as start-up leaves it: every switch bit off.
    for (int w = 0; w < 80; ++w) engine_state.control_word_table[w] = w < 72 ? 0xCF000000u : 0u;
    engine_state.transfer.gate = 0;  // as at program start
    engine_state.fb_monitor_on = 0;
    engine_state.fb_continuous = 0;
    engine_state.fb_copy_count = 0;
    engine_state.fb_play_hold = 0;
    engine_state.fb_play_reset = 0;
    engine_state.fb_monitor_gain = 1.0;
    engine_state.fb_point_filter = nullptr;
    set_link_wait_slack_ms(3000);
}

// May be called again within one test, for example once per rate: an open station is first closed
// through the virtual TearDown, so a derived fixture releases its own buffers too. A failed ASSERT
// leaves only this function, with opened_ still false.
void EngineTest::open(const audio::sim::Settings& s, int rate_setting, int buffer) {
    if (opened_) TearDown();
    reset_program_state();
    audio::register_sim_backend();
    dir_.make_station();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the audio is opened.
    std::ofstream(dir_ / "drivers.txt") << audio::kInstrumentDriverName << " = sim\r\n";
    audio::sim::reset_station();
    audio::sim::station().configure(s);
    g_settings.hw_config[15] = rate_setting;
    g_settings.asio_buffer_size = buffer;
    ASSERT_EQ(open_instrument_audio(g_typedb.loaded), 0);
    ASSERT_EQ(allocate_sample_buffers(), 0);
    opened_ = true;
}

// Also runs after tests that never called open, and clears opened_ so that open does not close
// twice.
void EngineTest::TearDown() {
    close_instrument_audio();
    free_sample_buffers();
    audio::sim::reset_station();
    opened_ = false;
}

UnitCurves measured_curves(int points) {
    UnitCurves c;
    for (int k = 0; k < points; ++k) {
        c.spl.push_back(g_typedb.loaded.curves.input_data[k]);
        c.current.push_back(engine_state.c_level_exact[k]);
    }
    return c;
}

// Counts a point once even if both curves differ, and ignores points beyond the shorter run. A
// difference of exactly 10 codes still passes; with 4096 codes for 80 dB, that is about 0.2 dB of
// current.
int points_off(const UnitCurves& a, const UnitCurves& b) {
    int off = 0;
    for (std::size_t k = 0; k < a.spl.size() && k < b.spl.size(); ++k)
        if (std::abs(a.spl[k] - b.spl[k]) > 10 || std::abs(a.current[k] - b.current[k]) > 10) ++off;
    return off;
}

void run_unit_measurement(int points, bool polarity) {
    prepare_unit_measurement(points, polarity);
    run_measurement(g_typedb.loaded, points, 0, 0);
}

// Expects an opened station. Stops just short of the run, so a caller can still change state
// before run_measurement.
void prepare_unit_measurement(int points, bool polarity) {
    engine_state.measurement_engine = audio_engine_operations();
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;
    g_typedb.loaded.setup.POINT[0] = points;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 42;
    g_typedb.loaded.setup.DELAY_TIME[0] = 50;
    g_typedb.loaded.setup.OUT_LEVEL2[0] = 1389;  // 2.83 V
    // Channels A and C: sound pressure and current.
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][2] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][0] = 21;
    g_typedb.loaded.setup.channel_gain[0][0] = 10;
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_HAR[0][0] = 3;
    if (polarity) {
        g_typedb.loaded.setup.PULS_ON[0][0] = 1;
        g_typedb.loaded.setup.PULS_FREQ[0][0] = 2;
        // The evaluation window over the first pulse of the burst.
        g_typedb.loaded.setup.PULS_START[0][0] = 1;
        g_typedb.loaded.setup.PULS_END[0][0] = 300;
    }
    init_instrument_outputs();
    set_input_range(g_typedb.loaded, -1, 0);
    set_input_range(g_typedb.loaded, 0, 0);
    // Channel C's range is chosen from the setup first, then applied by the set_input_range call
    // for channel 2.
    choose_channel_c_range(g_typedb.loaded, 0);
    set_input_range(g_typedb.loaded, 2, 0);
    send_data_block();
    switch_output_on();
    init_osc_setup_or_exit(g_typedb.loaded, g_typedb.loaded.setup.START_FREQ[0],
                           g_typedb.loaded.setup.END_FREQ[0], g_typedb.loaded.setup.POINT[0], 0);
    engine_state.capture_view.sample_rate = engine_state.sample_rate;
    // The view gets pointers to the engine's frequency rows, not copies, so a later change of the
    // plan shows there as well.
    for (int sys = 0; sys < 3; ++sys)
        engine_state.capture_view.point_frequencies[sys] = engine_state.point_frequencies[sys];
    // Comes last because the corners depend on the sample rate and on the point frequencies
    // planned above.
    setup_main_filters(g_typedb.loaded, 0, 0);
}

}  // namespace enginetest
