#pragma once
// Drives the simulated station through the host interface, as the engine
// will: a station folder with the driver list, the driver opened, six input
// and six output buffers, and streams that play prepared output samples
// while they record the inputs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/host.h"
#include "platform/audio/sim/settings.h"
#include "platform/audio/sim/station.h"
#include "platform/audio/testing/buffers.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/temp_dir.h"

namespace simtest {

using Samples = std::vector<std::int32_t>;

// Settings for tests: as fast as possible, no noise, no variation, no
// defects, no distortion.
audio::sim::Settings quiet_settings();

// A station folder listing the simulator as the program's driver.
struct StationDir {
    sys::TempDir dir;
    StationDir();
    ~StationDir();
};

using audio::testing::six_and_six;

// Configures the station, then loads and initialises the driver.
void open_driver(const audio::sim::Settings& s);

class SimHost {
  public:
    // Opens the driver with `s` and creates all buffers of `buffer_size`
    // (0: the preferred size).
    explicit SimHost(const audio::sim::Settings& s = quiet_settings(), int buffer_size = 0);
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    audio::sim::Station& station() { return audio::sim::station(); }
    int buffer_size() const { return n_; }
    double rate() const;

    // One stream: plays `outputs` (per output channel, from sample 0;
    // missing or short channels are zero) and records every input for
    // `frames` samples; stops early once `done` says so after a buffer.
    std::vector<Samples> run(const std::vector<Samples>& outputs, std::size_t frames,
                             const std::function<bool(const std::vector<Samples>&)>& done = {});

    // Called in the callback for each half, when set (instead of run's player).
    std::function<void(int half, bool time_info)> on_buffer;
    std::vector<audio::BufferInfo> infos;  // inputs 0..5, then outputs 0..5

  private:
    StationDir dir_;
    int n_ = 0;
};

// The test's own waiting: polls `ready` every millisecond for up to 10 s.
bool wait_for(const std::function<bool()>& ready);

// Samples of a sine of `volts` RMS at the amplifier output for frequency f.
Samples tone(double f, double volts, double rate, std::size_t frames);

// The word table with every channel in the given range and all else off,
// as the engine's builders would set it.
using WordTable = std::array<std::uint32_t, z950::kWordTableSize>;
WordTable word_table(std::array<int, z950::kChannels> codes, int model = 0);

// The engine's transfers, each its own stream, words laid out by the
// encoder's rules (a closed gate costs the first buffer). Each returns input 5.
Samples transfer(SimHost& host, Samples data, Samples mode, std::size_t frames);
Samples block(const WordTable& t, int first, int count, int gate_zeros);
Samples word(std::uint32_t w, int at);
void send_data_block(SimHost& host, const WordTable& t);
void write_instrument_outputs(SimHost& host, const WordTable& t);

// Peak amplitude of the sine at f in samples [from, to), by least squares.
double amplitude(const Samples& s, double f, double rate, std::size_t from, std::size_t to);

}  // namespace simtest
