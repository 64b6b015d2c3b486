// A setting changed in the THD tool window after a unit of 500 points was
// measured at 192 kHz on the simulated station: from the list's selection to
// the THD curve recomputed from the capture, cleared, smoothed and made
// relative, as the window's handler does it (argument 0). Its parts:
// argument 1 the harmonic filters designed again, 2 the curve recomputed.

#include <benchmark/benchmark.h>

#include <map>

#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "platform/sys/temp_dir.h"
#include "run/curve_preparation.h"
#include "run/tests/sim_station.h"
#include "testdialogs/links.h"
#include "testdialogs/recompute.h"
#include "testdialogs/tests/reference_unit.h"
#include "testdialogs/thd_test.h"
#include "typedb/curve_buffers.h"

namespace {

// The window's controls as values: enough for the handler's reads and writes.
class Controls : public RuleControls {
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
    // The links the handler's recomputation calls, as the program installs them.
    link_engine_values();
    g_testdialogs_links.make_thd_relative_curve = make_thd_relative_curve;
    g_testdialogs_links.make_hi2_relative_curve = make_hi2_relative_curve;
    measure_reference_unit(500, [](TypeSetup& t) {
        t.T_ON[0][0] = 1;
        t.T_HAR[0][0] = 3;
        t.T_DISP[0][0] = 1;
        t.smooth_d[0][0][GROUP_THD] = 3;
    });
    if (engine_state.measurement_failed) {
        state.SkipWithError("measurement failed");
        return;
    }
    ThdTestRules rules(g_typedb.loaded);
    Controls controls;
    int gain = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                gain = 1 - gain;
                controls.set_selection(ids::thd_test::kGain, gain);
                rules.selected(controls, ids::thd_test::kGain);
                break;
            case 1:
                setup_highpass12_filters(g_typedb.loaded, 0, 0);
                break;
            case 2:
                thd_recompute_curve(g_typedb.loaded);
                break;
        }
    }
    benchmark::DoNotOptimize(g_typedb.loaded.curves.input_data[GROUP_THD * INPUT_BLOCK + 100]);
    close_sim_engine();
    free_curve_buffers();
}

}  // namespace

BENCHMARK(thd_setting_change)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
