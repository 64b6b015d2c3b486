// The start of the program on a station with 1, 200 and 400 stored types,
// each with its own results folder holding its V7STAT.DBF: every results
// table and every table folder is looked at, so the start grows with the
// types, by a bounded cost per type. StartUpChecks: the start-up's steps
// around the main window (settings, the recoveries and the checks of the
// files a stop or storage damage may have left). ProgramStart: the program
// itself, from its launch to its main window. Goal: with 400 types within
// 1.2 times the start with 1.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "run/result_records.h"
#include "shell/links.h"
#include "shell/startup.h"
#include "typedb/tables.h"

namespace {

// The instrument's part does nothing here.
InstrumentSteps quiet_instrument() {
    InstrumentSteps s;
    s.open_instrument_audio = [] { return 0; };
    s.close_instrument_audio = [] {};
    s.init_instrument_outputs = [] {};
    s.set_input_range = [](int, int) {};
    s.allocate_sample_buffers = [] { return 0; };
    s.free_sample_buffers = [] {};
    s.send_data_block = [] {};
    s.control_panel = [] {};
    return s;
}

// The shipped station with `types` stored types in all: copies of its type
// under other names, each storing its results in C:\TYPES\Tnnn\. `error`
// says why it could not be made.
struct Station {
    explicit Station(int types) {
        std::filesystem::copy(Z950_STATION, dir.path(), std::filesystem::copy_options::recursive);
        dir.make_station();
        home = dir.path().string();
        g_app.instrument_serial = 210001;  // its calibration file
        sys::make_dirs("C:\\TYPES");
        dbase::Context ctx;
        dbase::Table* results = ctx.create("C:\\TYPES\\V7STAT", field_infos(stat_table_fields()));
        dbase::Table* setup = ctx.open("C:\\V7\\REF\\V7SETUP");
        if (!results || !setup || setup->go(1) != dbase::Code::ok) {
            error = "the shipped station's tables do not open";
            return;
        }
        const std::string record = setup->record_bytes();
        for (int i = 0; i < types && error.empty(); ++i) {
            char name[16], folder[32];
            std::snprintf(name, sizeof name, "TYPE-%03d", i);
            std::snprintf(folder, sizeof folder, "C:\\TYPES\\T%03d", i);
            sys::make_dirs(folder);
            std::filesystem::copy_file(dir / "drives/c/TYPES/V7STAT.DBF",
                                       sys::to_native(std::string(folder) + "\\V7STAT.DBF"));
            if (i > 0 && (setup->append_start() != dbase::Code::ok ||
                          setup->assign_record(record) != dbase::Code::ok)) {
                error = "a type could not be added";
                break;
            }
            setup->field("TYPE")->assign(name);
            setup->field("STAT_PATH")->assign(std::string(folder) + "\\");
            if (dbase::failed(i > 0 ? setup->append() : setup->flush()))
                error = "a type could not be stored";
        }
        if (ctx.close_all() != dbase::Code::ok && error.empty())
            error = "the tables could not be closed";
        std::filesystem::remove(dir / "drives/c/TYPES/V7STAT.DBF");
    }
    sys::TempDir dir;
    std::string home;
    std::string error;
};

void StartUpChecks(benchmark::State& state) {
    install_links();
    install_instrument_steps(quiet_instrument());
    Station station(static_cast<int>(state.range(0)));
    if (!station.error.empty()) return state.SkipWithError(station.error.c_str());
    for (auto _ : state) {
        start_up_settings(station.home);
        if (!start_up_instrument(station.home)) {
            state.SkipWithError("the start-up ended early");
            break;
        }
    }
}
BENCHMARK(StartUpChecks)->Arg(1)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The program, offscreen, until its main window takes input; it is left at
// once after that, outside the time.
void ProgramStart(benchmark::State& state) {
    Station station(static_cast<int>(state.range(0)));
    if (!station.error.empty()) return state.SkipWithError(station.error.c_str());
    const std::filesystem::path up = station.dir / "up", script = station.dir / "operator.txt";
    std::ofstream(script) << "timeout 120\nwait \" Z950  sn 210001\"\ntouch \"" << up.string()
                          << "\"\nkey Alt+M\nkey X\nwait \"Divuva Devaruv\"\nkey Enter\n";
    const std::string script_env = "Z950_UI_SCRIPT=" + script.string();
    for (auto _ : state) {
        std::filesystem::remove(up);
        const pid_t pid = fork();
        if (pid == 0) {
            ::putenv(const_cast<char*>("QT_QPA_PLATFORM=offscreen"));
            ::putenv(const_cast<char*>(script_env.c_str()));
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (::chdir(station.home.c_str()) != 0) ::_exit(127);
            ::execl(Z950_PROGRAM, Z950_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        while (!std::filesystem::exists(up) && ::waitpid(pid, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.PauseTiming();
        const bool shown = std::filesystem::exists(up);
        ::waitpid(pid, &status, 0);
        if (!shown) {
            state.SkipWithError("the program ended before its main window");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(ProgramStart)
    ->Arg(1)
    ->Arg(200)
    ->Arg(400)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
