// The statistics engine at a station's scale: a selection of one type over a
// 2 GB file, the same over a sparse 10 GB file whose records lie past 4 GiB,
// the Process Statistical Data path beside `cat` of the same file, sigma and
// best fit after a selection of 100,000 records of 3 curves x 200 points,
// and the row format of 100,000 such records. Each benchmark makes its files
// in a temporary folder and removes them.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "bench/smoke.h"
#include "bench/utility/bench_station.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/links.h"
#include "utility/stat_index.h"
#include "utility/stat_reader.h"
#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility/testing/stat_file_builder.h"
#include "utility/utility_state.h"

namespace {

using namespace stat_testing;

constexpr int kPoints = 200;
constexpr const char* kStat = "C:\\V7\\V7M_STAT.DAT";
float g_frequencies[SYSTEM_COUNT][MAX_POINTS];

struct Station {
    sys::TempDir dir;
    Station() {
        utility_bench::make_station(dir);
        alloc_curve_buffers();
        g_utility.reset();
        g_utility.select_date_count = g_utility.select_number_count = INT64_MAX;
        std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
        std::strcpy(g_typedb.loaded.type_name[0], "TYPEA");
        g_utility_links.delete_ai_type = [](const char*) { return std::int16_t{1}; };
        g_utility_links.plan_point_frequencies = [](const LoadedType&, std::int16_t start,
                                                    std::int32_t end, std::int16_t points,
                                                    std::int16_t s) {
            for (int i = 0; i < points; ++i)
                g_frequencies[s][i] = static_cast<float>(start + (end - start) * i / points);
            return 0;
        };
        g_curve_links.point_frequency_table = g_frequencies;
    }
    ~Station() {
        g_utility.reset();
        free_curve_buffers();
    }
};

// A record of 3 curves x 200 points as the run writes it.
Bytes record_of(const char* name, int v) {
    Record r;
    r.name = name;
    r.points = kPoints;
    r.curves = {channel(1, kPoints, v), channel(2, kPoints, v + 7), channel(4, kPoints, v + 13)};
    for (int j = 0; j < kPoints; ++j) r.curves[0].values[j] = v + j % 31;
    return record_bytes(r);
}

// Appends records to `path` until it holds `bytes`; one record in four is
// TYPEA. The number of TYPEA records.
std::int64_t write_file(const std::string& path, std::int64_t bytes, bool append = false) {
    StatOutput out;
    out.open(path, append ? "ab" : "wb");
    const Bytes a = record_of("TYPEA", 1000), b = record_of("TYPEB", 2000);
    std::int64_t written = 0, count = 0;
    for (std::int64_t i = 0; written < bytes; ++i) {
        const Bytes& r = i % 4 == 0 ? a : b;
        out.write(r.data(), static_cast<std::int64_t>(r.size()));
        written += static_cast<std::int64_t>(r.size());
        count += i % 4 == 0;
    }
    out.close();
    return count;
}

void select_type(benchmark::State& state, const std::string& path, std::int64_t expected) {
    for (auto _ : state) {
        g_utility.stat_file.close();
        if (!open_stat_selection(path, 0, 'A', "")) state.SkipWithError("open failed");
        if (!run_stat_batch(g_typedb.loaded) || g_utility.stat_included != expected)
            state.SkipWithError("wrong selection");
        close_stat_selection(g_typedb.loaded);
    }
}

// From the page cache: the file is read once before the timing.
void select_one_type_of_2gb(benchmark::State& state) {
    Station station;
    const std::int64_t size = bench::sized(2LL << 30, 8LL << 20);
    const std::int64_t count = write_file(kStat, size);
    {
        StatInput warm;
        warm.open(kStat);
        std::vector<unsigned char> buf(1 << 20);
        while (warm.read(buf.data(), static_cast<std::int64_t>(buf.size())) > 0) {
        }
    }
    select_type(state, kStat, count);
    state.SetBytesProcessed(state.iterations() * size);
    sys::remove_file(kStat);
}

// 10 GB: a hole up to 9.9 GB (zero padding to the reader), then records.
void select_past_4gib_in_sparse_10gb(benchmark::State& state) {
    Station station;
    const std::int64_t records = bench::sized(100LL << 20, 4LL << 20);
    const std::int64_t hole = bench::sized(10LL * 1000 * 1000 * 1000, 8LL << 20) - records;
    sys::write_all(kStat, "");
    std::filesystem::resize_file(sys::to_native(kStat), static_cast<std::uintmax_t>(hole));
    const std::int64_t count = write_file(kStat, records, true);
    select_type(state, kStat, count);
    state.SetBytesProcessed(state.iterations() * (hole + records));
    state.counters["first_record_GiB"] = static_cast<double>(hole) / static_cast<double>(1LL << 30);
    sys::remove_file(kStat);
}

// User and system time of this process or of its children waited for.
double cpu_seconds(int who) {
    rusage r{};
    ::getrusage(who, &r);
    const auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return s(r.ru_utime) + s(r.ru_stime);
}

// False: every run lists the types as the first Process Statistical Data
// after a change of the file does.
bool g_again = false;

// The processor time (of every thread) and the bytes read of the type list
// and of the selection with the statistics, and the list's wall time, in the
// last call below.
double g_list_cpu = 0, g_select_cpu = 0, g_list_wall = 0;
std::int64_t g_list_read = 0, g_select_read = 0;
// How the file is read: a smoke run's file, written just before, counts as
// settled at once.
StatReading g_reading;

// What Process Statistical Data reads and computes: the type list of the
// whole file, the type's first record, the selection of every record of
// the type, and the statistics window's means, sigmas and +/- curves.

bool process_statistical_data(std::int64_t expected) {
    const double t0 = cpu_seconds(RUSAGE_SELF);
    const auto w0 = std::chrono::steady_clock::now();
    g_utility.stat_file.close();
    if (!g_again) drop_stat_index();
    if (!g_utility.stat_file.open(kStat, g_reading) || list_stat_types(g_utility.stat_file) != 2)
        return false;
    const double t1 = cpu_seconds(RUSAGE_SELF);
    g_list_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    g_list_read = g_utility.stat_file.bytes_read();
    std::int64_t next = 0, record = 0, section = 0;
    if (find_first_stat_record(g_typedb.loaded, g_utility.stat_file, next, record, 0, section) < 0)
        return false;
    if (!open_stat_selection(kStat, 0, 'A', "", false, g_reading)) return false;
    const bool selected = run_stat_batch(g_typedb.loaded) && g_utility.stat_included == expected;
    compute_stat_mean_curves(g_typedb.loaded);
    sum_stat_curves(g_typedb.loaded);
    compute_stat_limit_curves(g_typedb.loaded);
    g_select_read = g_utility.stat_file.bytes_read();
    close_stat_selection(g_typedb.loaded);
    g_list_cpu = t1 - t0;
    g_select_cpu = cpu_seconds(RUSAGE_SELF) - t1;
    return selected;
}

// Process Statistical Data over a file of Z950_STAT_MB MiB (1024 unless
// set), one type in four, beside `cat` of the same file in the same run:
// its time is the path's, x_cat its multiple of cat's. Goal: within 2x of
// cat on a cached file. By hand, a file larger than the memory read from
// the disk: the path's time against one read of the file (cat_ms), and
// peak_rss_MB flat.
void process_statistics_beside_cat(benchmark::State& state, bool again) {
    Station station;
    const char* mb = std::getenv("Z950_STAT_MB");
    const std::int64_t size = (mb ? std::max(1LL, std::atoll(mb)) : bench::sized(1024LL, 8LL))
                              << 20;
    const std::int64_t count = write_file(kStat, size);
    const std::string cat = "cat '" + sys::to_native(kStat).string() + "' > /dev/null";
    if (std::system(cat.c_str()) != 0) state.SkipWithError("cat failed");
    // A station's file was written well before its statistics are taken; the
    // type list of one changed within a file system's tick is not kept.
    if (bench::smoke())
        g_reading.settle_ns = 1;
    else
        std::this_thread::sleep_for(std::chrono::seconds(4));
    g_again = again;
    if (again && !process_statistical_data(count)) state.SkipWithError("wrong selection");
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const double cat_cpu0 = cpu_seconds(RUSAGE_CHILDREN);
        const auto t0 = clock::now();
        if (std::system(cat.c_str()) != 0) state.SkipWithError("cat failed");
        const auto t1 = clock::now();
        const double cat_cpu = cpu_seconds(RUSAGE_CHILDREN) - cat_cpu0;
        const double path_cpu0 = cpu_seconds(RUSAGE_SELF);
        if (!process_statistical_data(count)) state.SkipWithError("wrong selection");
        const auto t2 = clock::now();
        const double path_cpu = cpu_seconds(RUSAGE_SELF) - path_cpu0;
        const double cat_s = std::chrono::duration<double>(t1 - t0).count();
        const double path_s = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(path_s);
        state.counters["cat_ms"] = cat_s * 1e3;
        state.counters["x_cat"] = path_s / cat_s;
        // On a machine others share, the processor time of each is the
        // steadier figure; a file read from the disk waits instead.
        state.counters["cat_cpu_ms"] = cat_cpu * 1e3;
        state.counters["x_cat_cpu"] = cat_cpu > 0 ? path_cpu / cat_cpu : 0;
        state.counters["list_cpu_ms"] = g_list_cpu * 1e3;
        state.counters["list_ms"] = g_list_wall * 1e3;
        state.counters["select_cpu_ms"] = g_select_cpu * 1e3;
        state.counters["list_read_MB"] = static_cast<double>(g_list_read >> 20);
        state.counters["select_read_MB"] = static_cast<double>(g_select_read >> 20);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(size >> 20);
    sys::remove_file(kStat);
    g_reading = {};
    g_again = false;
}

// The statistics window's figures and the best fit after a selection of
// 100,000 records of 97 curves in turn: the means, sigmas and +/- curves come
// from the sums kept while the file was read; the best fit reads again only
// the records that might beat the best.
void statistics_and_best_fit_100k(benchmark::State& state) {
    Station station;
    {
        StatOutput out;
        out.open(kStat, "wb");
        for (int r = 0; r < bench::sized(100000, 1000); ++r) {
            const Bytes a = record_of("TYPEA", 1000 + r % 97);
            out.write(a.data(), static_cast<std::int64_t>(a.size()));
        }
        out.close();
    }
    if (!open_stat_selection(kStat, 0, 'A', "") || !run_stat_batch(g_typedb.loaded))
        state.SkipWithError("no selection");
    const std::string find = stat_work_path(kFindListName);
    std::strcpy(g_settings.global_settings[35], "ON");
    for (auto _ : state) {
        compute_stat_mean_curves(g_typedb.loaded);
        sum_stat_curves(g_typedb.loaded);
        compute_stat_limit_curves(g_typedb.loaded);
        if (find_best_fit_record(g_typedb.loaded, find.c_str(), read_included_records) != 0)
            state.SkipWithError("no best fit");
    }
    close_stat_selection(g_typedb.loaded);
    sys::remove_file(kStat);
}

// 100,000 records x 3 curves x 200 points in the sort file, to V7DAT.txt.
void row_format_100k(benchmark::State& state) {
    Station station;
    const std::int64_t n = bench::sized(100000, 1000);
    const std::string sort = stat_work_path(kSortFileName);
    {
        StatOutput out;
        out.open(sort, "wb");
        unsigned char head[58] = {};
        std::memcpy(head, "TYPEA       0101240000", 22);
        const int h[4] = {20, 20000, kPoints, 3};
        for (int i = 0; i < 4; ++i) {
            head[22 + 2 * i] = static_cast<unsigned char>(h[i] & 0xFF);
            head[23 + 2 * i] = static_cast<unsigned char>(h[i] >> 8);
        }
        out.write(head, 58);
        std::vector<unsigned char> block(20 + 2 * kPoints);
        for (std::int64_t r = 0; r < n; ++r)
            for (int c = 0; c < 3; ++c) {
                std::fill(block.begin(), block.end(), 0);
                block[0] = static_cast<unsigned char>(c == 2 ? 4 : c + 1);
                block[4] = 8;  // gain index
                for (int j = 0; j < kPoints; ++j) {
                    const int v = 1000 + static_cast<int>((r + j * 3) % 2000);
                    block[20 + 2 * j] = static_cast<unsigned char>(v & 0xFF);
                    block[21 + 2 * j] = static_cast<unsigned char>(v >> 8);
                }
                out.write(block.data(), static_cast<std::int64_t>(block.size()));
            }
        out.close();
    }
    const std::string text = "C:\\V7\\V7DAT.txt";
    for (auto _ : state) {
        if (!convert_to_rows(g_typedb.loaded, text, 0)) state.SkipWithError("convert failed");
    }
    state.counters["text_MB"] = static_cast<double>(sys::file_size(text).value_or(0)) / (1 << 20);
    sys::remove_file(sort);
    sys::remove_file(text);
}

BENCHMARK(select_one_type_of_2gb)->Apply(utility_bench::timed_thrice);
BENCHMARK(select_past_4gib_in_sparse_10gb)->Apply(utility_bench::timed_thrice);
// Z950_PROF set: one file, twenty runs on it, so that a profiler attached
// once the file is written sees the path and not the writing.
void beside_cat(benchmark::internal::Benchmark* b) {
    const bool profiled = std::getenv("Z950_PROF") != nullptr;
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(profiled ? 20 : 1)
        ->Repetitions(profiled ? 1 : bench::sized(5, 1))
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
        });
}
BENCHMARK_CAPTURE(process_statistics_beside_cat, first, false)->Apply(beside_cat);
// The same file again, unchanged: its type list is not read again.
BENCHMARK_CAPTURE(process_statistics_beside_cat, again, true)->Apply(beside_cat);
BENCHMARK(statistics_and_best_fit_100k)->Apply(utility_bench::timed_thrice);
BENCHMARK(row_format_100k)->Apply(utility_bench::timed_thrice);

}  // namespace
