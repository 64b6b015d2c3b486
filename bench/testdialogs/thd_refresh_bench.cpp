// A setting changed in the THD tool window after a unit of 500 points was
// measured at 192 kHz on the simulated station: from the list's selection to
// the THD curve recomputed from the capture, cleared, smoothed and made
// relative, as the window's handler does it.

#include <benchmark/benchmark.h>

#include <map>

#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "platform/sys/temp_dir.h"
#include "run/curve_preparation.h"
#include "run/tests/sim_station.h"
#include "testdialogs/links.h"
#include "testdialogs/thd_test.h"
#include "typedb/curve_buffers.h"

namespace {

// The window's controls as values: enough for the handler's reads and writes.
class Controls : public DialogControls {
  public:
    std::string text(int) const override { return {}; }
    void set_text(int, std::string_view) override {}
    bool checked(int id) const override { return checks_.count(id) && checks_.at(id); }
    void set_check(int id, bool on) override { checks_[id] = on; }
    bool enabled(int) const override { return true; }
    void enable(int, bool) override {}
    void show(int, bool) override {}
    void fill_list(int, const std::vector<std::string>&) override {}
    int selection(int id) const override { return sel_.count(id) ? sel_.at(id) : -1; }
    void set_selection(int id, int index) override { sel_[id] = index; }
    void set_spin_range(int, int, int) override {}
    int spin_pos(int) const override { return 0; }
    void set_spin_pos(int, int) override {}

  private:
    std::map<int, bool> checks_;
    std::map<int, int> sel_;
};

void thd_setting_change(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    set_setup_start_values();
    alloc_curve_buffers();
    if (!open_sim_engine(dir, speaker_station(), 2)) {
        state.SkipWithError("no engine");
        return;
    }
    auto& t = g_setup;
    t.START_FREQ[0] = 20;
    t.END_FREQ[0] = 20000;
    t.POINT[0] = 500;
    t.SWEEP_TIME[0] = 42;
    t.DELAY_TIME[0] = 50;
    t.OUT_LEVEL2[0] = 1389;
    t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
    t.channel_options.MUX[0][0] = 21;
    t.channel_gain[0][0] = 10;
    t.T_ON[0][0] = 1;
    t.T_HAR[0][0] = 3;
    t.T_DISP[0][0] = 1;
    t.smooth_d[0][0][GROUP_THD] = 3;
    g_point_frequency_table = g_point_frequencies;
    g_measurement_engine = audio_engine_operations();
    g_testdialogs_links.make_thd_relative_curve = make_thd_relative_curve;
    g_testdialogs_links.make_hi2_relative_curve = make_hi2_relative_curve;
    init_instrument_outputs();
    set_input_range(-1, 0);
    set_input_range(0, 0);
    choose_channel_c_range(0);
    set_input_range(2, 0);
    send_data_block();
    switch_output_on();
    plan_system_0_sweep();
    setup_highpass12_filters(0, 0);
    run_measurement(500, 0, 0);
    if (g_measurement_failed) {
        state.SkipWithError("measurement failed");
        return;
    }
    ThdTestRules rules;
    Controls controls;
    int gain = 0;
    for (auto _ : state) {
        gain = 1 - gain;
        controls.set_selection(IDC_THD_GAIN, gain);
        rules.selected(controls, IDC_THD_GAIN);
    }
    benchmark::DoNotOptimize(input_data[GROUP_THD * INPUT_BLOCK + 100]);
    close_sim_engine();
    free_curve_buffers();
}

}  // namespace

BENCHMARK(thd_setting_change)->Unit(benchmark::kMillisecond)->UseRealTime();
