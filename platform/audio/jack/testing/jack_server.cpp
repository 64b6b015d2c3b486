#include "platform/audio/jack/testing/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/audio/host.h"
#include "platform/audio/jack/driver.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/sys/testing/eventually.h"

namespace jacktest {
namespace {

// One test server at a time on the machine: servers of one user share a
// metadata database that each one starting resets under the others' feet.
constexpr int kSlots = 1;

// A client's name is its socket's name on the machine, whatever its server:
// clients of tests that run at the same time are named apart.
std::string probe_name() {
    return "z950probe" + std::to_string(::getpid());
}

// An attempt to join `server`; libjack's complaints while it is not up yet
// are kept quiet.
bool answers(const std::string& server) {
    jack_set_error_function([](const char*) {});
    jack_status_t status{};
    auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    jack_client_t* c = jack_client_open(probe_name().c_str(), options, &status, server.c_str());
    if (c) jack_client_close(c);
    jack_set_error_function(nullptr);
    return c != nullptr;
}

// Watches `server` for a port through one client for the whole wait: libjack
// can deadlock in jack_client_close when clients come and go in quick
// succession (its notification thread is cancelled holding a lock), so the
// wait must not open and close one per look.
class PortWatch {
  public:
    explicit PortWatch(std::string server) : server_(std::move(server)) {}
    ~PortWatch() {
        if (client_) jack_client_close(client_);
    }
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    bool sees(const std::string& port) {
        if (!client_) {
            jack_status_t status{};
            auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
            client_ = jack_client_open(probe_name().c_str(), options, &status, server_.c_str());
        }
        return client_ && jack_port_by_name(client_, port.c_str()) != nullptr;
    }

  private:
    std::string server_;
    jack_client_t* client_ = nullptr;
};

bool reaped(pid_t pid) {
    int st = 0;
    return ::waitpid(pid, &st, WNOHANG) == pid;
}

}  // namespace

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies ends its server and clients in order.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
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
    if (pid <= 0) return true;
    ::kill(pid, sig);
    if (wait_for([&] { return reaped(pid); }, limit)) return true;
    ::kill(pid, SIGKILL);
    return wait_for([&] { return reaped(pid); }, std::chrono::seconds(5));
}

Server::Server(int rate, int period, Mode mode) : rate_(rate), period_(period), mode_(mode) {
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // Names held through a lock file while in use: a killed server leaves its
    // name in the server registry of the machine, which holds eight, and
    // only a server of the same name takes it back. Test runs of other work
    // trees on the machine may hold the name for long; ctest gives these
    // tests the time of this wait on top of their own (cmake/Z950.cmake).
    constexpr auto kNameWait = std::chrono::seconds(120);
    bool locked = wait_for(
        [&] {
            for (int slot = 0; slot < kSlots; ++slot) {
                std::string lock = "/tmp/z950-jackd-" + std::to_string(slot) + ".lock";
                int fd = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    lock_fd_ = fd;
                    name_ = "z950test" + std::to_string(slot);
                    return true;
                }
                if (fd >= 0) ::close(fd);
            }
            return false;
        },
        kNameWait);
    if (!locked) {
        why_ = "no test server name came free within " +
               std::to_string(sys::scaled_ms(kNameWait.count() * 1000) / 1000) + " s";
        return;
    }
    start();
}

Server::Server(Running running, int rate, int period)
    : name_(std::move(running.name)),
      rate_(rate),
      period_(period),
      mode_(Mode::async),
      running_(true) {}

void Server::start() {
    // Synchronous with a generous client timeout: on a busy machine a late
    // client delays the period instead of losing it.
    // Asynchronous: as users run it, a late client loses its period.
    std::vector<std::string> args{"jackd", "-r"};
    if (mode_ == Mode::sync) args.insert(args.end(), {"-S", "-t", "5000"});
    args.insert(args.end(), {"-n", name_, "-d", "dummy", "-r", std::to_string(rate_), "-p",
                             std::to_string(period_), "-C", "6", "-P", "6", "-w",
                             std::to_string(1000000LL * period_ / rate_)});
    pid_t pid = spawn(args);
    bool exited = pid < 0;
    bool ready = !exited && wait_for([&] {
        if (reaped(pid)) return exited = true;
        return answers(name_);
    });
    if (exited) {
        skip_ = true;
        why_ = "jackd could not start (is it installed? scripts/setup installs jackd2)";
    } else if (!ready) {
        end_child(pid, SIGKILL);
        why_ = "jackd did not answer within 10 s";
    } else {
        pid_ = pid;
    }
}

Server::~Server() {
    if (running_) return;
    end(SIGTERM);
    if (killed_) {
        // The killed server's registry entry and semaphores stay behind: a
        // server of the same name, once no client of the old one is left,
        // takes them back and, ended in order, clears them.
        start();
        end(SIGTERM);
    }
    // Semaphores of clients the server did not see go; the name is still ours.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
        if (!name_.empty() && e.path().filename().string().starts_with(
                                  "jack_sem." + std::to_string(::getuid()) + "_" + name_ + "_"))
            std::filesystem::remove(e.path(), ec);
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool Server::end(int sig) {
    if (pid_ <= 0) return true;
    bool ok = end_child(pid_, sig);
    pid_ = -1;
    killed_ = killed_ || sig == SIGKILL;
    return ok;
}

StationDir::StationDir(const Server& server, audio::jack::Settings s) {
    audio::register_jack_backend();
    dir.make_station();
    std::ofstream(dir / "drivers.txt") << audio::kInstrumentDriverName << " = jack\r\n";
    s.server = server.name();
    s.client = program_client(server);
    std::ofstream f(dir / audio::jack::kSettingsFile);
    f << "server = " << s.server << "\r\nclient = " << s.client << "\r\n";
    for (int ch = 0; ch < audio::jack::kChannels; ++ch)
        f << "capture_" << ch + 1 << " = " << s.capture[ch] << "\r\nplayback_" << ch + 1 << " = "
          << s.playback[ch] << "\r\n";
}

StationDir::~StationDir() {
    audio::remove_current_driver();
}

std::string program_client(const Server& server) {
    return server.name() + "_z950";
}
std::string station_client(const Server& server) {
    return server.name() + "_station";
}

audio::jack::Settings station_ports(const Server& server) {
    const std::string client = station_client(server);
    audio::jack::Settings s;
    for (int ch = 0; ch < audio::jack::kChannels; ++ch) {
        s.capture[ch] = client + ":capture_" + std::to_string(ch + 1);
        s.playback[ch] = client + ":playback_" + std::to_string(ch + 1);
    }
    return s;
}

audio::jack::Settings loopback_ports(const Server& server) {
    const std::string client = program_client(server);
    audio::jack::Settings s;
    for (int ch = 0; ch < audio::jack::kChannels; ++ch) {
        s.capture[ch] = client + ":out_" + std::to_string(ch + 1);
        s.playback[ch] = client + ":in_" + std::to_string(ch + 1);
    }
    return s;
}

StationClient::StationClient(const Server& server, const std::string& simulator) {
    const std::string name = station_client(server);
    std::ofstream(dir_ / "simulator.txt") << simulator;
    pid_t pid = spawn({Z950_JACK_STATION, "--server", server.name(), "--client", name, "--station",
                       dir_.path().string()});
    PortWatch watch(server.name());
    bool ready =
        pid > 0 && wait_for([&] { return !reaped(pid) && watch.sees(name + ":playback_6"); });
    if (ready)
        pid_ = pid;
    else
        end_child(pid, SIGKILL);
}

StationClient::~StationClient() {
    end_child(pid_, SIGTERM);
}

Staller::Staller(const Server& server) {
    jack_status_t status{};
    auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    const std::string name = server.name() + "_staller";
    auto* c = jack_client_open(name.c_str(), options, &status, server.name().c_str());
    if (!c) return;
    jack_set_process_callback(c, &Staller::process, this);
    if (jack_activate(c) != 0) {
        jack_client_close(c);
        return;
    }
    client_ = c;
}

Staller::~Staller() {
    settle();
    if (!client_) return;
    auto* c = static_cast<jack_client_t*>(client_);
    jack_deactivate(c);
    jack_client_close(c);
}

void Staller::stall_when(std::function<bool()> due, int ms) {
    settle();
    settled_.store(false);
    waiter_ = std::thread([this, due = std::move(due), ms] {
        wait_for([&] { return settled_.load() || due(); }, std::chrono::seconds(30));
        if (!settled_.load()) stall(ms);
    });
}

void Staller::settle() {
    settled_.store(true);
    if (waiter_.joinable()) waiter_.join();
}

bool Staller::set_period(int frames) {
    return client_ && jack_set_buffer_size(static_cast<jack_client_t*>(client_),
                                           static_cast<jack_nframes_t>(frames)) == 0;
}

int Staller::process(unsigned, void* arg) {
    auto* s = static_cast<Staller*>(arg);
    if (int ms = s->stall_ms_.exchange(0); ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        s->stalled_.fetch_add(1);
    }
    return 0;
}

bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    return sys::testing::eventually(ready, limit.count());
}

}  // namespace jacktest
