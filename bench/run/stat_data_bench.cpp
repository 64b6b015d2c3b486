// Appending a unit's record to V7M_STAT.DAT costs the same on a new file as
// on one past 4 GiB (a sparse file stands in for years of records), and so
// does the start-up check of the result files: without a unit mark (a clean
// stop) and with one (a stop in a unit's stores). Arguments: the file's
// length in MiB before its last record, and the mark.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "app/app_state.h"
#include "bench/run/bench_unit.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "run/result_repair.h"
#include "run/run_state.h"
#include "run/stat_data_file.h"
#include "run/unit_stores.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

void append_records(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    prepare_bench_unit();
    g_typedb.loaded.setup.smooth_d[0][0][0] = 3;

    const std::uint64_t start = static_cast<std::uint64_t>(state.range(0)) << 20;
    if (start > 0) {
        sys::write_all("C:\\DATA\\V7M_STAT.DAT", "");
        std::filesystem::resize_file(sys::to_native("C:\\DATA\\V7M_STAT.DAT"), start);
    }
    UnitRecord rec;
    for (auto _ : state) {
        if (!write_stat_data_record(g_typedb.loaded, rec, 0)) state.SkipWithError("write failed");
    }
    state.counters["offset_GiB"] = static_cast<double>(run_state.dat_record_offset[0]) / (1u << 30);
    free_curve_buffers();
}

void startup_check(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    prepare_bench_unit();
    sys::make_dirs("C:\\HOME");
    sys::make_dirs("C:\\RES");
    std::strcpy(g_app.home_path, "C:\\HOME");
    std::strcpy(g_settings.stat_path, "C:\\RES\\");
    const std::string dat = "C:\\DATA\\V7M_STAT.DAT";
    const std::uint64_t start = static_cast<std::uint64_t>(state.range(0)) << 20;
    sys::write_all(dat, "");
    if (start > 0) std::filesystem::resize_file(sys::to_native(dat), start);
    UnitRecord rec;
    if (!write_stat_data_record(g_typedb.loaded, rec, 0)) state.SkipWithError("write failed");
    const std::string mark =
        "Type=BENCH\r\nTime=121226103059\r\nData=" + std::to_string(start) + "|" + dat + "\r\n";
    for (auto _ : state) {
        if (state.range(1) == 1) {
            state.PauseTiming();
            settings::replace_file_in_home(g_app.home_path, kUnitStoresFile, mark, "w");
            state.ResumeTiming();
        }
        repair_result_files();
    }
    state.counters["size_GiB"] = static_cast<double>(sys::file_size(dat).value_or(0)) / (1u << 30);
    g_app.home_path[0] = '\0';
    free_curve_buffers();
}

}  // namespace

BENCHMARK(append_records)->Arg(0)->Arg(4608)->Unit(benchmark::kMicrosecond);
BENCHMARK(startup_check)
    ->ArgNames({"MiB", "mark"})
    ->Args({0, 0})
    ->Args({4608, 0})
    ->Args({0, 1})
    ->Args({4608, 1})
    ->Unit(benchmark::kMicrosecond);
