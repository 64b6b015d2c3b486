// What a unit costs besides its stimulus and the link transfers: evaluation,
// result line, data record, statistics and the serial number written back.

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/run/bench_unit.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/evaluate.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// Data records, result lines in text form, statistics and automatic serials.
void prepare_unit_stores() {
    prepare_bench_unit();
    sys::make_dirs("C:\\RES");
    std::strcpy(g_settings.stat_path, "C:\\RES\\");
    std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
    for (int p : {7, 16, 18}) std::strcpy(g_settings.global_settings[p], "ON ");
    std::strcpy(g_settings.global_settings[17], "ALL ");
    std::strcpy(g_settings.global_settings[19], "TXT");
    run_state.serial_auto[0] = 1;
    run_state.serial_step_flags[0] = 1;
}

void unit_after_measurement(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    prepare_unit_stores();
    UnitRecord rec;
    for (auto _ : state) {
        clear_unit_serial_marks();
        std::memset(run_state.row_done, 0, sizeof run_state.row_done);
        keep_statistics_copy(0);
        evaluate_unit(g_typedb.loaded, rec, 0);
        write_stat_dbf(g_typedb.loaded, rec, 0);
        if (!write_stat_data_record(g_typedb.loaded, rec, 0)) state.SkipWithError("write failed");
        update_reject_stats(0, 0);
        update_stats_after_unit(g_typedb.loaded, rec, 0);
        count_unit_total(0, 0, rec.fail_mask != 0);
        advance_serial_number(g_typedb.loaded, 0, 0);
    }
    free_curve_buffers();
}

// The same unit through the whole loop, the instrument and the measurement
// left out: what the loop adds to the stores.
void unit_through_loop(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    prepare_unit_stores();
    UnitLoopStation st;
    st.prepare = st.measuring_line_off = [](int, int) {};
    st.result_outputs = [](const UnitRecord&, int, int) {};
    st.beep = [](int, int) {};
    st.measure_and_evaluate = [](UnitRecord& rec, int, int k) {
        evaluate_unit(g_typedb.loaded, rec, k);
    };
    UnitRecord rec;
    for (auto _ : state) run_production_loop(g_typedb.loaded, rec, st);
    free_curve_buffers();
}

}  // namespace

BENCHMARK(unit_after_measurement)->Unit(benchmark::kMillisecond);
BENCHMARK(unit_through_loop)->Unit(benchmark::kMillisecond);
