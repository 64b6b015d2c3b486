// Appending a unit's record to V7M_STAT.DAT costs the same on a new file as
// on one past 4 GiB (a sparse file stands in for years of records).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "bench/run/bench_unit.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "run/run_state.h"
#include "run/stat_data_file.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/globals.h"

namespace {

void append_records(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    prepare_bench_unit();
    g_setup.smooth_d[0][0][0] = 3;

    const std::uint64_t start = static_cast<std::uint64_t>(state.range(0)) << 20;
    if (start > 0) {
        sys::write_all("C:\\DATA\\V7M_STAT.DAT", "");
        std::filesystem::resize_file(sys::to_native("C:\\DATA\\V7M_STAT.DAT"), start);
    }
    UnitRecord rec;
    for (auto _ : state) {
        if (!write_stat_data_record(rec, 0)) state.SkipWithError("write failed");
    }
    state.counters["offset_GiB"] = static_cast<double>(run_state.dat_record_offset[0]) / (1u << 30);
    free_curve_buffers();
}

}  // namespace

BENCHMARK(append_records)->Arg(0)->Arg(4608)->Unit(benchmark::kMicrosecond);
