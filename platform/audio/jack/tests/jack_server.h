#pragma once
// A private JACK server for the tests: jackd with its dummy driver under a
// name of this process, six capture and six playback ports, no realtime
// scheduling; a station folder whose driver list names the JACK backend;
// and the simulated station's own JACK client.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/audio/jack/settings.h"
#include "platform/sys/temp_dir.h"

namespace jacktest {

// Starts a child program; `args` start with the program's name.
pid_t spawn(const std::vector<std::string>& args);
// Ends a child with `sig` and reaps it, SIGKILL once `limit` runs out; false
// when it could not be reaped.
bool end_child(pid_t pid, int sig, std::chrono::milliseconds limit = std::chrono::seconds(5));

class Server {
  public:
    explicit Server(int rate, int period = 128);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool up() const { return pid_ > 0; }
    // Why it is not up.
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }
    int rate() const { return rate_; }
    int period() const { return period_; }
    // Ends the server with `sig` (a crash with SIGKILL), and clears what a
    // crash leaves behind.
    bool end(int sig);

  private:
    std::string name_, why_;
    int rate_, period_;
    pid_t pid_ = -1;
};

// A station folder that lists the JACK backend as the program's driver, with
// jack.txt holding `settings` (their server set to the test server's).
struct StationDir {
    sys::TempDir dir;
    explicit StationDir(const Server& server,
                        audio::jack::Settings settings = audio::jack::Settings{});
    ~StationDir();
};

// The ports of the station client `client`, and a jack.txt for them.
audio::jack::Settings station_ports(const std::string& client);
// Each input connected back to the output of the same number of the
// program's own client.
audio::jack::Settings loopback_ports();

// The simulated station's JACK client on `server`, with simulator.txt
// written from `simulator` in its own folder; ready once its ports exist.
class StationClient {
  public:
    StationClient(const Server& server, const std::string& simulator, const std::string& name);
    ~StationClient();
    bool up() const { return pid_ > 0; }

  private:
    sys::TempDir dir_;
    pid_t pid_ = -1;
};

// Polls `ready` every millisecond until it holds or `limit` runs out.
bool wait_for(const std::function<bool()>& ready,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace jacktest

#define Z950_NEED_SERVER(server) \
    if (!(server).up()) GTEST_SKIP() << (server).why()
