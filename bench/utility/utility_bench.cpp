// The statistics engine at a station's scale: a selection of one type over a
// 2 GB file, the same over a sparse 10 GB file whose records lie past 4 GiB,
// sigma and best fit over 500,000 included records of 3 curves x 200 points,
// and the row format of 100,000 such records. Each benchmark makes its files
// in a temporary folder and removes them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/app_state.h"
#include "bench/utility/bench_station.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/links.h"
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
    const std::int64_t size = 2LL << 30;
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
    const std::int64_t hole = 10LL * 1000 * 1000 * 1000 - (100LL << 20);
    sys::write_all(kStat, "");
    std::filesystem::resize_file(sys::to_native(kStat), static_cast<std::uintmax_t>(hole));
    const std::int64_t count = write_file(kStat, 100LL << 20, true);
    select_type(state, kStat, count);
    state.SetBytesProcessed(state.iterations() * (hole + (100LL << 20)));
    state.counters["first_record_GiB"] = static_cast<double>(hole) / static_cast<double>(1LL << 30);
    sys::remove_file(kStat);
}

// 500,000 included records: the selection file and the find list as a
// selection leaves them, then the statistics window's computations.
void sigma_and_best_fit_500k(benchmark::State& state) {
    Station station;
    g_typedb.loaded.setup.POINT[0] = kPoints;
    for (int g : {0, 1, 3}) g_typedb.loaded.setup.group_enabled[0][g] = 1;
    constexpr std::int64_t n = 500000;
    const std::string sel = stat_work_path(kSelectionFileName);
    const std::string find = stat_work_path(kFindListName);
    {
        StatOutput out, list;
        out.open(sel, "wb");
        list.open(find, "wb");
        std::vector<unsigned char> rec(3 * kPoints * 2);
        unsigned char entry[64] = {};
        for (std::int64_t r = 0; r < n; ++r) {
            for (std::size_t i = 0; i < rec.size(); i += 2) {
                const int v = 1000 + static_cast<int>((r * 7 + i) % 97);
                rec[i] = static_cast<unsigned char>(v & 0xFF);
                rec[i + 1] = static_cast<unsigned char>(v >> 8);
                g_utility.stat_sums[(i / (2 * kPoints)) == 2 ? 3 : i / (2 * kPoints)]
                                   [(i / 2) % kPoints] += v;
            }
            out.write(rec.data(), static_cast<std::int64_t>(rec.size()));
            list.write(entry, 64);
        }
        out.close();
        list.close();
    }
    g_utility.stat_included = n;
    g_utility.stat_sel_used = n * 3 * kPoints * 2;
    for (auto _ : state) {
        compute_stat_mean_curves(g_typedb.loaded);
        StatInput in;
        in.open(sel);
        sum_stat_curves(g_typedb.loaded, in);
        compute_stat_limit_curves(g_typedb.loaded);
        if (find_best_fit_record(g_typedb.loaded, find.c_str(), in) != 0)
            state.SkipWithError("no best fit");
    }
    sys::remove_file(sel);
    sys::remove_file(find);
}

// 100,000 records x 3 curves x 200 points in the sort file, to V7DAT.txt.
void row_format_100k(benchmark::State& state) {
    Station station;
    constexpr std::int64_t n = 100000;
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
BENCHMARK(sigma_and_best_fit_500k)->Apply(utility_bench::timed_thrice);
BENCHMARK(row_format_100k)->Apply(utility_bench::timed_thrice);

}  // namespace
