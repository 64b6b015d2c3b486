/*
 * Runs the child processes that the JACK tests need and writes the station folder that leads the
 * driver to them. A Server forks jackd under a unique name and polls until a probe client can
 * join; StationDir then writes that name into jack.txt, and StationClient starts the simulated
 * station on the same server. Waits poll waitpid without blocking, so jackd's early exit is
 * noticed before the time limit. Each child is reaped once, and a stored pid above zero means that
 * it is still owned here.
 */
#include "jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/host.h"
#include "platform/audio/jack/driver.h"

namespace jacktest {
namespace {

// The process id separates test programs that run at once and the counter separates servers within
// one, as in z950t812x0 and z950t812x1.
std::string server_name() {
    static std::atomic<int> count{0};
    return "z950t" + std::to_string(::getpid()) + "x" + std::to_string(count++);
}

// An attempt to join `server`; libjack's complaints while it is not up yet
// are kept quiet.
bool answers(const std::string& server) {
    jack_set_error_function([](const char*) {});
    jack_status_t status{};
    auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    jack_client_t* c = jack_client_open("probe", options, &status, server.c_str());
    if (c) jack_client_close(c);
    // Null puts libjack's default error handler back; the handler is shared by the whole process.
    jack_set_error_function(nullptr);
    return c != nullptr;
}

// Joins as a short-lived client for each call; a server that cannot be joined counts as a missing
// port.
bool port_exists(const std::string& server, const std::string& port) {
    jack_status_t status{};
    auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    jack_client_t* c = jack_client_open("probe", options, &status, server.c_str());
    if (!c) return false;
    bool found = jack_port_by_name(c, port.c_str()) != nullptr;
    jack_client_close(c);
    return found;
}

// True just once per child, on the call that collects its exit: waitpid gives 0 while the child
// runs and -1 after it has been reaped, and both read as false here.
bool reaped(pid_t pid) {
    int st = 0;
    return ::waitpid(pid, &st, WNOHANG) == pid;
}

}  // namespace

// Returns -1 when fork fails. A program that cannot be executed still yields a pid, and the child
// then exits with 127, so callers have to watch for an early exit.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies takes its server and clients with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child's chatter stays out of the test's output unless asked for.
        if (!std::getenv("Z950_JACK_VERBOSE")) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

bool end_child(pid_t pid, int sig, std::chrono::milliseconds limit) {
    // Guards the kill below, where 0 or -1 would signal a whole group of processes instead of one
    // child.
    if (pid <= 0) return true;
    ::kill(pid, sig);
    if (wait_for([&] { return reaped(pid); }, limit)) return true;
    ::kill(pid, SIGKILL);
    return wait_for([&] { return reaped(pid); }, std::chrono::seconds(5));
}

Server::Server(int rate, int period) : name_(server_name()), rate_(rate), period_(period) {
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // The -w value is one period in microseconds: 128 frames at 96000 Hz give 1333. The long long
    // constant keeps the product from overflowing int at large periods.
    pid_t pid = spawn({"jackd", "-r", "-n", name_, "-d", "dummy", "-r", std::to_string(rate), "-p",
                       std::to_string(period), "-C", "6", "-P", "6", "-w",
                       std::to_string(1000000LL * period / rate)});
    if (pid < 0) {
        why_ = "jackd could not be started (fork failed)";
        return;
    }
    bool exited = false;
    bool ready = wait_for([&] {
        // An exit also ends the wait, so a missing jackd does not use up the full limit; exited
        // then tells it apart from a server that answered.
        if (reaped(pid)) return exited = true;
        return answers(name_);
    });
    if (!ready || exited) {
        // An exited child has already been reaped, so its pid must not be signalled again.
        if (!exited) end_child(pid, SIGKILL);
        why_ = exited ? "jackd could not start (is it installed? scripts/setup installs jackd2)"
                      : "jackd did not answer within 10 s";
        return;
    }
    pid_ = pid;
}

Server::~Server() {
    end(SIGTERM);
}

bool Server::end(int sig) {
    // A second call does nothing, so a test may kill the server itself before the destructor runs.
    if (pid_ <= 0) return true;
    bool ok = end_child(pid_, sig);
    pid_ = -1;
    // A server that did not shut down leaves its shared memory and semaphores.
    std::error_code ec;
    // The underscores on both sides keep a server ending in x1 from matching the files of one
    // ending in x10.
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
        if (e.path().filename().string().find("_" + name_ + "_") != std::string::npos)
            std::filesystem::remove_all(e.path(), ec);
    return ok;
}

StationDir::StationDir(const Server& server, audio::jack::Settings s) {
    audio::register_jack_backend();
    dir.make_station();
    std::ofstream(dir / "drivers.txt") << audio::kInstrumentDriverName << " = jack\r\n";
    s.server = server.name();
    std::ofstream f(dir / audio::jack::kSettingsFile);
    f << "server = " << s.server << "\r\nclient = " << s.client << "\r\n";
    for (int ch = 0; ch < audio::jack::kChannels; ++ch)
        f << "capture_" << ch + 1 << " = " << s.capture[ch] << "\r\nplayback_" << ch + 1 << " = "
          << s.playback[ch] << "\r\n";
}

// Runs before the member dir is destroyed, so the driver goes while its station folder still
// exists.
StationDir::~StationDir() {
    audio::remove_current_driver();
}

audio::jack::Settings station_ports(const std::string& client) {
    audio::jack::Settings s;
    for (int ch = 0; ch < audio::jack::kChannels; ++ch) {
        s.capture[ch] = client + ":capture_" + std::to_string(ch + 1);
        s.playback[ch] = client + ":playback_" + std::to_string(ch + 1);
    }
    return s;
}

audio::jack::Settings loopback_ports() {
    audio::jack::Settings s;
    for (int ch = 0; ch < audio::jack::kChannels; ++ch) {
        s.capture[ch] = s.client + ":out_" + std::to_string(ch + 1);
        s.playback[ch] = s.client + ":in_" + std::to_string(ch + 1);
    }
    return s;
}

StationClient::StationClient(const Server& server, const std::string& simulator,
                             const std::string& name) {
    std::ofstream(dir_ / "simulator.txt") << simulator;
    pid_t pid = spawn({Z950_JACK_STATION, "--server", server.name(), "--client", name, "--station",
                       dir_.path().string()});
    bool ready = pid > 0 && wait_for([&] {
                     return !reaped(pid) && port_exists(server.name(), name + ":playback_6");
                 });
    if (ready)
        pid_ = pid;
    else
        end_child(pid, SIGKILL);
}

StationClient::~StationClient() {
    end_child(pid_, SIGTERM);
}

// The condition is tested before the clock, so it runs at least once even with a zero limit. It is
// not called again after it has held, which matters for conditions that reap a child.
bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace jacktest
