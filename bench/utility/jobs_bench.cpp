// The long statistics jobs as the program runs them, against the same work
// without windows: the line format of 100,000 records and the delete of a
// type from a file of 100,000 records, each once through the job path (the
// work on a worker thread, its progress shown in the job's window) and once
// as the bare function. Goal: the job path within 1.3x of the bare work.
// The files are written where TMPDIR points: a RAM disk there
// (TMPDIR=/dev/shm) keeps the disk's write-back of 340 MB of text out of the
// comparison.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/app_state.h"
#include "bench/utility/bench_station.h"
#include "curves/frequencies.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "resources/utility_ids.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/delete_type.h"
#include "utility/gui/select_dialogs.h"
#include "utility/gui/stat_work_box.h"
#include "utility/links.h"
#include "utility/testing/stat_file_builder.h"
#include "utility/utility_state.h"

namespace {

using namespace stat_testing;

constexpr int kPoints = 200;
const std::int64_t kRecords = bench::sized(100000, 1000);
constexpr const char* kStat = "C:\\V7\\V7M_STAT.DAT";
constexpr const char* kCopy = "C:\\V7\\V7M_STAT.ORG";
constexpr const char* kText = "C:\\V7\\V7DAT.txt";
constexpr const char* kType = "TYPEA       ";

void ensure_application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_utility_jobs";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    (void)app;
}

// A station whose statistics file holds 100,000 records of 3 curves x 200
// points as the run writes them, three in four of TYPEA.
struct Station {
    sys::TempDir dir;
    Station() {
        ensure_application();
        utility_bench::make_station(dir);
        alloc_curve_buffers();
        g_utility.reset();
        g_utility.select_date_count = g_utility.select_number_count = INT64_MAX;
        std::strcpy(g_utility.select_date[0], "0000000000");
        std::strcpy(g_utility.select_date[1], "1999999999");
        std::strcpy(g_utility.select_number[0], "0000000000000000");
        std::strcpy(g_utility.select_number[1], "9999999999999999");
        g_utility_links.delete_ai_type = [](const char*) { return std::int16_t{1}; };
        StatOutput out;
        out.open(kCopy, "wb");
        for (std::int64_t i = 0; i < kRecords; ++i) {
            Record r;
            r.name = i % 4 == 3 ? "TYPEB" : "TYPEA";
            r.points = kPoints;
            const int v = 1000 + static_cast<int>(i % 300);
            r.curves = {channel(1, kPoints, v), channel(2, kPoints, v + 7),
                        channel(4, kPoints, v + 13)};
            for (int j = 0; j < kPoints; ++j) r.curves[0].values[j] = v + j % 31;
            const Bytes b = record_bytes(r);
            out.write(b.data(), static_cast<std::int64_t>(b.size()));
        }
        out.close();
        restore();
    }
    ~Station() {
        g_utility.reset();
        free_curve_buffers();
    }
    // The statistics file as it was made.
    static void restore() {
        std::filesystem::copy_file(sys::to_native(kCopy), sys::to_native(kStat),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

void convert_lines(benchmark::State& state, bool job) {
    Station station;
    StatInput in;
    in.open(kStat);
    for (auto _ : state) {
        if (!job) {
            if (!convert_stat_records(g_typedb.loaded, in, kText, 0, 0, 0, kType))
                state.SkipWithError("convert failed");
            continue;
        }
        if (!convert_under_progress(in, kText, 0, 0, 0, kType, kType, nullptr))
            state.SkipWithError("convert failed");
    }
    state.counters["text_MB"] = static_cast<double>(sys::file_size(kText).value_or(0)) / (1 << 20);
    sys::remove_file(kText);
}

void delete_type(benchmark::State& state, bool job) {
    Station station;
    for (auto _ : state) {
        state.PauseTiming();
        Station::restore();
        StatInput in;
        in.open(kStat);
        state.ResumeTiming();
        if (!job) {
            if (delete_stat_type(g_typedb.loaded, in, kStat, kType).removed != kRecords * 3 / 4)
                state.SkipWithError("delete failed");
            continue;
        }
        W3UtilDelStat dialog(in, kStat, kType);
        dialog.create_modeless();
        dialog.notify(ids::del_stat::kDelete, ui::Notify::Clicked);
        if (!dialog.deleted()) state.SkipWithError("delete failed");
    }
}

void convert_lines_bare(benchmark::State& state) {
    convert_lines(state, false);
}
void convert_lines_job(benchmark::State& state) {
    convert_lines(state, true);
}
void delete_type_bare(benchmark::State& state) {
    delete_type(state, false);
}
void delete_type_job(benchmark::State& state) {
    delete_type(state, true);
}

BENCHMARK(convert_lines_bare)->Apply(utility_bench::timed_thrice);
BENCHMARK(convert_lines_job)->Apply(utility_bench::timed_thrice);
BENCHMARK(delete_type_bare)->Apply(utility_bench::timed_thrice);
BENCHMARK(delete_type_job)->Apply(utility_bench::timed_thrice);

}  // namespace
