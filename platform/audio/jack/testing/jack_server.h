#pragma once
// A private JACK server for the tests: jackd with its dummy driver, six
// capture and six playback ports, no realtime scheduling, under a name no
// other test uses meanwhile (one such server at a time); a station folder
// whose driver list names the JACK backend; and the simulated station's own
// JACK client.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/audio/jack/settings.h"
#include "platform/sys/temp_dir.h"

namespace jacktest {

// Starts a child program; `args` start with the program's name.
pid_t spawn(const std::vector<std::string>& args);
// Ends a child with `sig` and reaps it, SIGKILL once `limit` runs out; false
// when it could not be reaped.
bool end_child(pid_t pid, int sig, std::chrono::milliseconds limit = std::chrono::seconds(5));

// How the server waits for its clients: asynchronous as users run it (a
// late client loses its period), or synchronous (every period waits for
// every client, so nothing is lost).
enum class Mode { async, sync };

class Server {
  public:
    explicit Server(int rate, int period = 128, Mode mode = Mode::async);
    // A server that runs already under `name` (PipeWire's, for one): it is
    // neither started nor ended here.
    struct Running {
        std::string name;
    };
    Server(Running running, int rate, int period);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool up() const { return pid_ > 0 || running_; }
    // Not up because jackd cannot run here at all.
    bool cannot_start() const { return skip_; }
    // Why it is not up.
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }
    int rate() const { return rate_; }
    int period() const { return period_; }
    // Ends the server with `sig` (a crash with SIGKILL); what a crash leaves
    // behind is cleared when the object goes.
    bool end(int sig);

  private:
    void start();

    std::string name_, why_;
    int rate_, period_;
    Mode mode_;
    pid_t pid_ = -1;
    int lock_fd_ = -1;
    bool skip_ = false;
    bool killed_ = false;
    bool running_ = false;
};

// The program's client name and the station client's on `server`: a
// client's name names its socket on the machine, so tests that run at the
// same time name theirs apart.
std::string program_client(const Server& server);
std::string station_client(const Server& server);

// A station folder that lists the JACK backend as the program's driver, with
// jack.txt holding `settings` (their server and client set for the test
// server).
struct StationDir {
    sys::TempDir dir;
    explicit StationDir(const Server& server,
                        audio::jack::Settings settings = audio::jack::Settings{});
    ~StationDir();
};

// Ports of the station client.
audio::jack::Settings station_ports(const Server& server);
// Each input connected back to the output of the same number of the
// program's own client.
audio::jack::Settings loopback_ports(const Server& server);

// The simulated station's JACK client on `server`, with simulator.txt
// written from `simulator` in its own folder; ready once its ports exist.
class StationClient {
  public:
    StationClient(const Server& server, const std::string& simulator);
    ~StationClient();
    bool up() const { return pid_ > 0; }

  private:
    sys::TempDir dir_;
    pid_t pid_ = -1;
};

// A client of its own on `server` that can hold up one period of the graph,
// as a client that misses its deadline does: the server then loses buffers
// (xruns) for every client.
class Staller {
  public:
    explicit Staller(const Server& server);
    ~Staller();
    Staller(const Staller&) = delete;
    Staller& operator=(const Staller&) = delete;
    bool up() const { return client_ != nullptr; }
    // The next period of this client sleeps `ms`.
    void stall(int ms) { stall_ms_.store(ms); }
    // The same from a thread of its own, once `due` holds (asked every
    // millisecond, for at most 30 s); `settle` ends a wait not yet due.
    void stall_when(std::function<bool()> due, int ms);
    void settle();
    // Periods stalled so far.
    int stalled() const { return stalled_.load(); }
    // The server's period changed to `frames`; false when it refused.
    bool set_period(int frames);

  private:
    static int process(unsigned frames, void* arg);
    void* client_ = nullptr;
    std::atomic<int> stall_ms_{0}, stalled_{0};
    std::thread waiter_;
    std::atomic<bool> settled_{false};
};

// Polls `ready` every millisecond until it holds or `limit` (scaled) runs out.
bool wait_for(const std::function<bool()>& ready,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace jacktest

// Skips a test only where jackd cannot run; any other failure to start fails it.
#define Z950_NEED_SERVER(server)                                 \
    if ((server).cannot_start()) GTEST_SKIP() << (server).why(); \
    if (!(server).up()) GTEST_FAIL() << (server).why()
