// The processing windows at a station's scale, drawn into a 1920 x 1080
// page: stepping one record (read it, include it, draw its page; goal under
// 20 ms) and opening the statistics window on 500,000 included records of
// 3 curves x 200 points (mean, sigma, +/- curves and the statistics page;
// goal under 5 s).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "bench/smoke.h"
#include "bench/utility/bench_station.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/gui/stat_windows.h"
#include "utility/links.h"
#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility/testing/stat_file_builder.h"
#include "utility/utility_state.h"

namespace {

using namespace stat_testing;

constexpr int kPoints = 200;
constexpr const char* kStat = "C:\\V7\\V7M_STAT.DAT";
// Row s is filled by the plan_point_frequencies stub in Station, and g_curve_links is pointed at
// the same table.
float g_frequencies[SYSTEM_COUNT][MAX_POINTS];

void ensure_application() {
    // Built once and kept for the rest of the process, since the library may call a benchmark
    // function several times and Qt allows one application object at a time. argc and argv are
    // static because QGuiApplication needs them for its whole life. The platform is set before the
    // constructor reads it.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_utility_windows";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

struct Station {
    sys::TempDir dir;
    Station() {
        ensure_application();
        utility_bench::make_station(dir);
        // The destructor leaves the curve buffers allocated, so a later Station finds the pointer
        // set and skips this.
        if (!g_typedb.loaded.curves.upper_limit_x) alloc_curve_buffers();
        g_utility.reset();
        std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
        std::strcpy(g_typedb.loaded.type_name[0], "TYPEA");
        g_utility_links.delete_ai_type = [](const char*) { return std::int16_t{1}; };
        g_utility_links.plan_point_frequencies = [](const LoadedType&, std::int16_t start,
                                                    std::int32_t end, std::int16_t points,
                                                    std::int16_t s) {
            // Whole-number steps that stop short of the end: 20 to 20000 in 200 points gives 20 at
            // i = 0, 20 + 19980 / 200 = 119 at i = 1 and 19900 at i = 199.
            for (int i = 0; i < points; ++i)
                g_frequencies[s][i] = static_cast<float>(start + (end - start) * i / points);
            return 0;
        };
        g_curve_links.point_frequency_table = g_frequencies;
        graph::init_graph_font(0);
        // Static because the sources are given the address of this pointer, which must outlive the
        // constructor. The assignment is separate from the initializer so that each new Station
        // points it at the data as it stands after the reset.
        static std::int16_t* curves = nullptr;
        curves = g_utility.stat_curves.data();
        install_statistics_sources({.curves = &curves});
    }
    // The body runs before dir is destroyed, so the selection is closed while the directory still
    // exists.
    ~Station() {
        uninstall_statistics_sources();
        close_stat_selection(g_typedb.loaded);
        g_utility.reset();
    }
};

Record record_of(int v) {
    Record r;
    r.name = "TYPEA";
    r.points = kPoints;
    r.curves = {channel(1, kPoints, v), channel(2, kPoints, v + 7), channel(4, kPoints, v + 13)};
    // A sawtooth over the first curve: with v = 1000, points 0 to 30 hold 1000 to 1030 and point
    // 31 is 1000 again.
    for (int j = 0; j < kPoints; ++j) r.curves[0].values[j] = v + j % 31;
    return r;
}

void step_one_record(benchmark::State& state) {
    Station station;
    FileBuilder f;
    for (int i = 0; i < 2000; ++i) f.add(record_of(1000 + i % 300));
    sys::write_all(kStat, f.str());
    QImage image(1920, 1080, QImage::Format_RGB32);
    // Serves the first start and each restart, hence the close before the open.
    auto begin = [] {
        close_stat_selection(g_typedb.loaded);
        open_stat_selection(kStat, 0, 'M', "");
        begin_stat_selection(g_typedb.loaded);
        std::memcpy(g_utility.stat_groups, g_typedb.loaded.setup.group_enabled[0],
                    sizeof g_utility.stat_groups);
    };
    begin();
    for (auto _ : state) {
        // Includes the record that begin() or the previous pass left current, so it has to come
        // before the next read.
        include_stat_record(g_typedb.loaded);
        if (read_next_stat_record(g_typedb.loaded) != 0) {
            // Starting the file over is kept out of the measured time; the pass then still draws
            // its page.
            state.PauseTiming();
            begin();
            state.ResumeTiming();
        }
        note_shown_stat_record();
        image.fill(Qt::white);
        draw_stepping_page(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    sys::remove_file(kStat);
}
BENCHMARK(step_one_record)->Unit(benchmark::kMillisecond);

void open_statistics_500k(benchmark::State& state) {
    Station station;
    g_typedb.loaded.setup.POINT[0] = kPoints;
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;
    for (int g : {0, 1, 3})
        g_typedb.loaded.setup.group_enabled[0][g] = g_utility.stat_groups[g] = 1;
    std::strcpy(g_settings.global_settings[27], "ON");
    std::strcpy(g_settings.global_settings[28], "ON");
    // The sums a selection of 500,000 records leaves.
    const std::int64_t n = bench::sized(500000, 1000);
    for (std::int64_t r = 0; r < n; ++r)
        for (int i = 0; i < 3 * kPoints; ++i) {
            // 7 and 97 share no factor, so over 97 records each point takes every value from 1000
            // to 1096 once: a mean near 1048 and a sigma near 28. The squares of 500,000 records
            // add up to more than 5e11 per point, beyond 32 bits.
            const std::int64_t v = 1000 + (r * 7 + 2 * i) % 97;
            // The third curve goes to group 3, matching the groups enabled above: i = 401 lands in
            // group 3, point 1.
            const int g = i / kPoints == 2 ? 3 : i / kPoints;
            g_utility.stat_sums[g][i % kPoints] += v;
            g_utility.stat_squares[g][i % kPoints] += v * v;
        }
    g_utility.stat_included = n;
    QImage image(1920, 1080, QImage::Format_RGB32);
    // Times the whole way from the sums to the drawn page; building the sums stays outside the
    // loop.
    for (auto _ : state) {
        compute_stat_mean_curves(g_typedb.loaded);
        sum_stat_curves(g_typedb.loaded);
        compute_stat_limit_curves(g_typedb.loaded);
        image.fill(Qt::white);
        draw_statistics_page(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(open_statistics_500k)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(2, 1));

}  // namespace
