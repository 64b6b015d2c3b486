// The import of a type text file of 100, 500 and 1000 types into the
// shipped station's tables: each type the station's demo type of 500 points
// under a name of its own, with its adaptive section in the companion file.
// Counters per imported type: CPU and wall time (ms), bytes read (whole
// files and tables), paths resolved, tables opened, flushes asked for and
// syncs made (flushes of a file with something written to it).
// Goal: the CPU per type at 1000 types within 1.2 times that at 100.
// ImportUnsynced: the same with the tables' flushes passed over, to tell the
// disk's part of the wall time from the program's. Delete: the Reference
// Utility's delete of 100 and of 400 imported types, per type.

#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/boxes.h"
#include "bench/smoke.h"
#include "platform/dbase/counts.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/file_counts.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"
#include "shell/links.h"
#include "shell/startup.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "transfer/reference_utility.h"
#include "typedb/curve_buffers.h"
#include "typedb/table_groups.h"
#include "typedb/typedb_state.h"

namespace {

namespace fs = std::filesystem;

// Every box is answered Yes (or OK) and counted: an import of new types
// asks nothing.
struct CountedBoxes : BoxBackend {
    BoxAnswer show(const BoxRequest&) override {
        ++shown;
        return BoxAnswer::Yes;
    }
    int shown = 0;
};

constexpr char kDemo[] = "SPEAKER-DEMO";

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The shipped station in the Utility mode, and a type text of `types`
// copies of its demo type with their companion.
struct ImportStation {
    explicit ImportStation(int types) {
        fs::copy(Z950_STATION, dir.path(), fs::copy_options::recursive);
        dir.make_station();
        home = dir.path().string();
        set_box_backend(&boxes);
        install_links();
        start_up_settings(home);
        std::snprintf(g_app.home_path, sizeof g_app.home_path, "%s", home.c_str());
        alloc_curve_buffers();
        fs::create_directory(dir / "LOG");
        fs::copy(dir / "drives/c/V7/REF", dir / "REF.shipped");
        if (!enter()) return;
        if (!export_one_type_text(g_typedb.loaded, kDemo, "C:\\ONE.txt", 0, 0)) {
            error = "the demo type was not exported";
            return;
        }
        const std::string text = sys::read_all("C:\\ONE.txt").value_or("");
        const std::string ai = sys::read_all("C:\\ONE.tai").value_or("");
        const std::size_t type_at = text.find("\"Type:\""), section_at = ai.find("\"Type:\"");
        if (type_at == std::string::npos || section_at == std::string::npos) {
            error = "the export holds no type";
            return;
        }
        std::string all_text = text.substr(0, type_at), all_ai = ai.substr(0, section_at);
        for (int i = 0; i < types; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "BENCH-%04d  ", i);
            all_text += renamed(text.substr(type_at), name);
            all_ai += renamed(ai.substr(section_at), name);
        }
        if (!sys::write_all(path, all_text) || !sys::write_all("C:\\MANY.tai", all_ai))
            error = "the type text could not be written";
    }
    ~ImportStation() {
        close_util_tables();
        free_curve_buffers();
        set_box_backend(nullptr);
    }

    // The demo type's name replaced wherever the export wrote it.
    static std::string renamed(std::string text, const char* name) {
        const std::string from = std::string(kDemo) + std::string(12 - std::strlen(kDemo), ' ');
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), name);
        return text;
    }

    bool enter() {
        if (open_util_tables() != 0) error = "the Utility tables did not open";
        return error.empty();
    }

    // The shipped tables again and no change log, so that every run imports
    // new types into the same tables.
    bool start_over() {
        close_util_tables();
        const fs::path ref = dir / "drives/c/V7/REF";
        fs::remove_all(ref);
        fs::copy(dir / "REF.shipped", ref);
        fs::remove_all(dir / "LOG");
        fs::create_directory(dir / "LOG");
        return enter();
    }

    sys::TempDir dir;
    std::string home;
    CountedBoxes boxes;
    std::string error;
    const std::string path = "C:\\MANY.txt";
};

// What one timed call cost, summed over the iterations and given per type.
class PerType {
  public:
    void start() {
        work0_ = now();
        cpu0_ = thread_cpu_ms();
        wall0_ = std::chrono::steady_clock::now();
    }
    void stop() {
        cpu_ += thread_cpu_ms() - cpu0_;
        wall_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0_)
                .count();
        const Work w = now();
        for (std::size_t i = 0; i < w.size(); ++i) work_[i] += w[i] - work0_[i];
    }
    void report(benchmark::State& state, int types) const {
        const double per = static_cast<double>(state.iterations()) * types;
        state.counters["cpu_ms_per_type"] = cpu_ / per;
        state.counters["wall_ms_per_type"] = wall_ / per;
        const char* names[] = {"bytes_read_per_type", "paths_per_type", "table_opens_per_type",
                               "flushes_per_type", "syncs_per_type"};
        for (std::size_t i = 0; i < work_.size(); ++i)
            state.counters[names[i]] = static_cast<double>(work_[i]) / per;
    }

  private:
    using Work = std::array<std::uint64_t, 5>;
    static Work now() {
        return {sys::read_all_byte_count() + dbase::detail::read_byte_count(),
                sys::resolved_path_count(), dbase::detail::table_open_count(),
                dbase::detail::flush_count(), dbase::detail::sync_count()};
    }
    Work work0_{}, work_{};
    double cpu0_ = 0, cpu_ = 0, wall_ = 0;
    std::chrono::steady_clock::time_point wall0_;
};

// Imports the file, timed unless `timed` is null; false after a skip.
bool import_all(benchmark::State& state, ImportStation& station, int types, PerType* timed) {
    if (!station.start_over()) {
        state.SkipWithError(station.error.c_str());
        return false;
    }
    station.boxes.shown = 0;
    if (timed) {
        timed->start();
        state.ResumeTiming();
    }
    const std::size_t imported = import_type_text_file(g_typedb.loaded, station.path).size();
    if (timed) {
        state.PauseTiming();
        timed->stop();
    }
    if (imported != static_cast<std::size_t>(types) || station.boxes.shown != 0) {
        state.SkipWithError("not every type was imported without a box");
        return false;
    }
    return true;
}

// The Reference Utility's delete of every imported type by one pattern, timed.
bool delete_all(benchmark::State& state, int types, PerType& timed) {
    timed.start();
    state.ResumeTiming();
    const int deleted = delete_types_matching(g_typedb.loaded, "BENCH-*");
    state.PauseTiming();
    timed.stop();
    if (deleted == types) return true;
    state.SkipWithError("not every type was deleted");
    return false;
}

// Each run imports the file into the shipped tables: the import is timed,
// or with `deleting` the delete of all its types that follows.
void run(benchmark::State& state, bool deleting) {
    const int types = static_cast<int>(state.range(0));
    ImportStation station(types);
    if (!station.error.empty()) return state.SkipWithError(station.error.c_str());
    PerType cost;
    for (auto _ : state) {
        state.PauseTiming();
        if (!import_all(state, station, types, deleting ? nullptr : &cost)) break;
        if (deleting && !delete_all(state, types, cost)) break;
        state.ResumeTiming();
    }
    cost.report(state, types);
}

void Import(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(Import)
    ->Arg(bench::sized(100, 10))
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void ImportUnsynced(benchmark::State& state) {
    dbase::detail::skip_flushes(true);
    run(state, false);
    dbase::detail::skip_flushes(false);
}
BENCHMARK(ImportUnsynced)
    ->Arg(bench::sized(100, 10))
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void Delete(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(Delete)->Arg(bench::sized(100, 10))->Arg(400)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
