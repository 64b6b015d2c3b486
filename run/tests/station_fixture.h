#pragma once
// The engine opened on the simulated station at 96 kHz: a station folder whose
// driver list names the simulator, the sample and curve buffers allocated.

#include <gtest/gtest.h>

#include "app/state_resets.h"
#include "run/run_state.h"
#include "run/tests/sim_station.h"
#include "typedb/curve_buffers.h"

class SimStation : public ::testing::Test {
  protected:
    void open(const audio::sim::Settings& s) {
        reset_all_state();
        install_quiet_run_links();
        set_setup_start_values();
        dir_.make_station();
        ASSERT_TRUE(open_sim_engine(dir_, s));
        alloc_curve_buffers();
    }
    void TearDown() override {
        free_curve_buffers();
        close_sim_engine();
        reset_all_state();
    }
    static audio::sim::Station& station() { return audio::sim::station(); }

    sys::TempDir dir_;
};
