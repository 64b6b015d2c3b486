#pragma once
// The engine opened on the simulated station at 96 kHz, as fast as the
// machine goes, with a resistor of known value in system 1's fixture.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "app/state_resets.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "hwcal/hwcal_state.h"
#include "platform/audio/host.h"
#include "platform/audio/sim/driver.h"
#include "platform/audio/sim/station.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/eventually.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

// The load factor that takes off the fixture's 1.0 ohm of wiring with the
// nominal 0.05 ohm sense resistance: 4.32 x (0.05 + f) - 0.05 = 1.0.
inline constexpr double kWiringLoadFactor = 1.05 / 4.32 - 0.05;

// A station whose fixture holds a plain resistor of `ohm` (no motor, no
// inductance) behind `wiring` ohm of fixture wiring.
inline audio::sim::Settings resistor_station(double ohm, double wiring = 1.0,
                                             int buffer_size = 128) {
    audio::sim::Settings s;
    s.pacing = audio::sim::Pacing::fast;
    s.buffer_size = buffer_size;
    s.noise_floor = -200;
    s.fixture_resistance = wiring;
    for (auto& u : s.systems) {
        u.re = ohm;
        u.le = u.l2 = 0;
        u.bl = 1e-3;
        u.spread_re = u.spread_le = u.spread_fs = u.spread_qms = u.spread_bl = u.spread_mms = 0;
        u.defect_rate = 0;
        u.bl_asymmetry = u.bl_drop = 0;
    }
    return s;
}

class CalibrationStation : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_all_state();
        open(resistor_station(10));
    }
    void TearDown() override {
        close();
        reset_all_state();
    }

    // At 96 kHz unless `rate_key` (hardware key p15) says otherwise. A test
    // that opens again keeps what it set outside the engine and the settings.
    void open(const audio::sim::Settings& s, int rate_key = 0) {
        if (opened_) close();
        engine_state.reset();
        set_setup_start_values();
        g_settings.reset();
        for (int w = 0; w < 80; ++w) engine_state.control_word_table[w] = w < 72 ? 0xCF000000u : 0u;
        engine_state.transfer.gate = 0;
        g_settings.asio_buffer_size = s.buffer_size;
        g_settings.load_cal[0] = g_settings.load_cal[1] = kWiringLoadFactor;
        std::memset(g_hwcal.re_readout_text, 0, sizeof g_hwcal.re_readout_text);
        std::memset(g_hwcal.impedance_readout_text, 0, sizeof g_hwcal.impedance_readout_text);
        set_link_wait_slack_ms(3000);
        audio::register_sim_backend();
        dir_.make_station();
        home_ = dir_.path().string();
        std::ofstream(dir_ / "drivers.txt") << audio::kInstrumentDriverName << " = sim\r\n";
        audio::sim::reset_station();
        audio::sim::station().configure(s);
        g_settings.hw_config[15] = rate_key;
        ASSERT_EQ(open_instrument_audio(g_typedb.loaded), 0);
        ASSERT_EQ(allocate_sample_buffers(), 0);
        init_instrument_outputs();
        opened_ = true;
    }
    void close() {
        free_curve_buffers();
        close_instrument_audio();
        free_sample_buffers();
        audio::sim::reset_station();
        opened_ = false;
    }
    static audio::sim::Station& station() { return audio::sim::station(); }

    // Polls `done` every 5 ms, at most 20 s scaled (the readouts need well
    // under one).
    static bool eventually(const std::function<bool()>& done,
                           const std::function<void()>& between = {}) {
        return sys::testing::eventually(done, 20000, between, 5);
    }

    sys::TempDir dir_;
    std::string home_;
    bool opened_ = false;
};
