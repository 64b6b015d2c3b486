#pragma once
// The run's program-wide state around each test: curve buffers allocated, a
// test-frequency table of our own, the resonance results cleared.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/engine_state.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"

// Header length and record width of a dBase file's bytes.
inline int dbf_header_size(const std::string& dbf) {
    return static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
}
inline int dbf_record_width(const std::string& dbf) {
    return static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
}
// Record i (from 0) with its deletion flag.
inline std::string dbf_record(const std::string& dbf, int i) {
    const int width = dbf_record_width(dbf);
    return dbf.substr(static_cast<std::size_t>(dbf_header_size(dbf) + i * width),
                      static_cast<std::size_t>(width));
}

class RunState : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        install_quiet_run_links();
        alloc_curve_buffers();
        std::memset(freqs_, 0, sizeof freqs_);
        g_curve_links.point_frequency_table = freqs_;
        clear_resonance();
        g_settings.ext_amplifier = 0;
        g_settings.output_cal[0] = g_settings.output_cal[1] = 1.0;
        g_settings.impedance_cal[0] = g_settings.impedance_cal[1] = 1.0;
        g_settings.load_cal[0] = g_settings.load_cal[1] = 0.0;
    }
    void TearDown() override {
        g_curve_links.point_frequency_table = kZero;
        install_quiet_run_links();
        clear_resonance();
        TypeDbState::TearDown();
    }
    static void clear_resonance() {
        run_state.zmin_point = run_state.zmin_level = run_state.res_point = run_state.res_level =
            run_state.r2_point = run_state.r2_level = 0;
        run_state.q_x100 = run_state.q_bw_x100 = 0;
        run_state.ebp_qms = run_state.ebp_re = run_state.ebp_value = 0;
    }
    // System s sweeps 20 Hz .. 20 kHz over n points, the table following the
    // sweep's formula.
    void sweep(int s, int n) {
        g_typedb.loaded.setup.POINT[s] = static_cast<short>(n);
        g_typedb.loaded.setup.START_FREQ[s] = 20;
        g_typedb.loaded.setup.END_FREQ[s] = 20000;
        for (int i = 0; i < n; ++i)
            freqs_[s][i] = static_cast<float>(20 * std::pow(10.0, i * 3.0 / (n - 1)));
    }
    static std::int16_t* curve(int group) {
        return g_typedb.loaded.curves.input_data + group * INPUT_BLOCK;
    }

    float freqs_[SYSTEM_COUNT][MAX_POINTS];
    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};
};
