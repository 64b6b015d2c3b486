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

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/app_state.h"
#include "bench/smoke.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"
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
// says why it could not be made (no temporary folder, a copy or a write the
// file system refused); what was made goes with the object either way.
struct Station {
    explicit Station(int types) {
        // A write past the file-size limit fails as a write, reported below,
        // rather than ending the process with its folder left behind.
        std::signal(SIGXFSZ, SIG_IGN);
        try {
            made = std::make_unique<sys::TempDir>();
        } catch (const std::exception& e) {
            made.reset();
            error = std::string("no temporary folder (TMPDIR ") +
                    (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "unset") + "): " + e.what();
            return;
        }
        if (made->path().empty()) {
            error = "no temporary folder could be made";
            return;
        }
        try {
            fill(types);
        } catch (const std::exception& e) {
            error = std::string("the station could not be made: ") + e.what();
        }
    }
    const sys::TempDir& dir() const { return *made; }

    std::unique_ptr<sys::TempDir> made;
    std::string home;
    std::string error;

  private:
    void fill(int types) {
        const sys::TempDir& d = *made;
        std::filesystem::copy(Z950_STATION, d.path(), std::filesystem::copy_options::recursive);
        d.make_station();
        home = d.path().string();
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
            std::filesystem::copy_file(d / "drives/c/TYPES/V7STAT.DBF",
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
        std::filesystem::remove(d / "drives/c/TYPES/V7STAT.DBF");
    }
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

// Beyond the script's own waits (120 s each), whose end names its line.
constexpr auto kProgramBound = std::chrono::seconds(180);

// How the program ended, by its wait status, with what it said last on its
// error output: its own "z950: " line (the script's step it stuck at)
// before the last line of a longer text.
std::string how_it_ended(int status, const std::filesystem::path& errors) {
    std::string how = WIFEXITED(status)     ? "exit code " + std::to_string(WEXITSTATUS(status))
                      : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "status " + std::to_string(status);
    std::ifstream in(errors);
    std::string last, own;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("z950: ")) own = line;
        if (!line.empty()) last = line;
    }
    const std::string& said = own.empty() ? last : own;
    return said.empty() ? how : how + " (" + said + ")";
}

// Waits until the child has ended or `ready` holds, for up to the bound:
// true when it ended (its wait status in `status`).
template <class Ready>
bool ended_within_bound(pid_t pid, int& status, Ready ready) {
    const auto end = std::chrono::steady_clock::now() + kProgramBound;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (ready() || std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The program, offscreen, until its main window takes input; it is left at
// once after that, outside the time, and must end with exit code 0. A run
// that fails is named and its program ended.
void ProgramStart(benchmark::State& state) {
    Station station(static_cast<int>(state.range(0)));
    if (!station.error.empty()) return state.SkipWithError(station.error.c_str());
    const std::filesystem::path up = station.dir() / "up";
    const std::filesystem::path script = station.dir() / "operator.txt";
    const std::filesystem::path errors = station.dir() / "errors.txt";
    {
        std::ofstream out(script);
        out << "timeout 120\nwait \" Z950  sn 210001\"\ntouch \"" << up.string()
            << "\"\nkey Alt+M\nkey X\nwait \"Divuva Devaruv\"\nkey Enter\n";
        if (!out.flush()) return state.SkipWithError("the operator script could not be written");
    }
    const std::string script_env = "Z950_UI_SCRIPT=" + script.string();
    const auto shown = [&] {
        std::error_code ec;
        return std::filesystem::exists(up, ec);
    };
    for (auto _ : state) {
        std::error_code ec;
        std::filesystem::remove(up, ec);
        const pid_t pid = fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_DFL);  // the program meets the limit as it would
            ::putenv(const_cast<char*>("QT_QPA_PLATFORM=offscreen"));
            ::putenv(const_cast<char*>(script_env.c_str()));
            const int null = ::open("/dev/null", O_WRONLY);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(null, 1);
            ::dup2(err >= 0 ? err : null, 2);
            if (::chdir(station.home.c_str()) != 0) ::_exit(127);
            ::execl(Z950_PROGRAM, Z950_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        int status = 0;
        const bool ended_early = ended_within_bound(pid, status, shown);
        state.PauseTiming();
        std::string failure;
        if (!shown()) {
            if (!ended_early) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                failure = "the program showed no main window within " +
                          std::to_string(kProgramBound.count()) + " s and was ended";
            } else {
                failure =
                    "the program ended before its main window: " + how_it_ended(status, errors);
            }
        } else if (!ended_early && !ended_within_bound(pid, status, [] { return false; })) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            failure = "the program did not end within " + std::to_string(kProgramBound.count()) +
                      " s of its main window and was ended";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failure = "the program ended with " + how_it_ended(status, errors);
        }
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(ProgramStart)
    ->Arg(1)
    ->Arg(200)
    ->Arg(400)
    ->Iterations(bench::sized(3, 1))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
