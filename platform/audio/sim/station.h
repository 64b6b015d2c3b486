#pragma once
// The simulated station behind the "sim" driver: the audio interface's
// converters and latency, the Z950 instrument, and one unit under test in
// each of the three test systems' fixtures.
//
// Signal path of one output sample: outputs 5 and 6 go to the instrument;
// output 1 (amplifier A) or output 2 (amplifier B, as the output-select bit
// says) drives the unit of the fixture the system-select lines choose,
// through the amplifier's sense resistor. The unit's sound pressure and
// terminal voltage reach the instrument's inputs 11..23 as wired; the
// multiplexers route them to channels A, B and D, channel C reads the
// sense resistor; each channel's range scales it to the converter, and the
// result arrives on the interface's inputs 1..4 after the loop delay.
// Status words arrive on input 5.
//
// The station outlives driver loads, as hardware does. The driver thread
// calls fill_inputs and take_outputs; they lock nothing and allocate nothing.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/sim/instrument.h"
#include "platform/audio/sim/settings.h"
#include "platform/audio/sim/unit.h"

namespace audio::sim {

inline constexpr int kInterfaceChannels = 6;

struct DrawnUnit {
    int number = 1;  // 1, 2, ... in the fixture
    SpeakerParams params;
    unsigned defects = 0;  // Defect bits drawn for this unit
};
// Unit `number` of a system: the nominal parameters varied by the spreads,
// with one defect drawn at the defect rate; the same for the same seed.
DrawnUnit draw_unit(const UnitSettings& u, int system, int number);

class Station {
  public:
    explicit Station(const Settings& s = Settings{});
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Takes new settings: at once while no stream runs, else at the next start.
    // The units are drawn again from unit 1; the instrument keeps its state.
    void configure(const Settings& s);
    Settings settings() const;
    // What simulator.txt held that could not be used.
    std::vector<std::string> settings_problems() const;
    void set_settings_problems(std::vector<std::string> p);

    // Start inputs held (bits 0..3), live.
    void set_start_inputs(unsigned pressed);
    unsigned start_inputs() const;
    // Presses of start input 0 still to come (settings start_presses), and
    // whether one is held now.
    int start_presses_left() const;
    bool start_press_held() const;
    // Puts the next unit into a fixture (as the handler does when the
    // measuring line goes off, and the engineer before each measurement
    // outside a test: settings next_unit_per_measurement).
    void next_unit(int system);
    int unit_number(int system) const;
    // The unit in a fixture; only while no stream runs.
    const DrawnUnit& unit(int system) const { return drawn_[system]; }
    const Loudspeaker& speaker(int system) const { return speakers_[system]; }

    std::array<bool, z950::kSwitchBits> switch_bits() const;
    Routing routing() const;
    const Instrument::Counters& counters() const { return instrument_.counters(); }

    // Test hooks; false while a stream runs. record_outputs keeps the next
    // `frames` samples of every output; recorded() gives one output's samples
    // kept so far. An injected run of samples replaces what input `input`
    // (0-based) carries from `position`, counted from each start.
    bool record_outputs(std::size_t frames);
    std::vector<std::int32_t> recorded(int output) const;
    bool inject_input(int input, std::int64_t position, std::vector<std::int32_t> samples);
    bool clear_injections();

    // Driver side.
    // True when this init call is to fail (fault init_fails).
    bool take_init_failure();
    // Samples from an output sample to the input sample that carries its
    // effect, at the start of each stream.
    static int loop_delay(const Settings& s, double rate, int buffer_size);
    int loop_delay() const { return delay_; }
    void prepare(double rate, int buffer_size, int outputs);
    void begin_stream();
    // Buffers the stream begun last delivers before it stops delivering
    // (faults stalls and cut); -1 without a limit.
    std::int64_t buffer_limit() const { return buffer_limit_; }
    // Whether the stream begun last is late (settings late_starts).
    bool late_start() const { return late_start_; }
    // One buffer: the inputs of [position, position + n), then the outputs
    // the host wrote for the same samples. Entries may be null.
    void fill_inputs(std::int32_t* const* inputs, int count, int n);
    void take_outputs(const std::int32_t* const* outputs, int count, int n);
    bool streaming() const { return streaming_.load(std::memory_order_acquire); }
    void end_stream();
    // True once for each buffer the stream lost since the last call
    // (settings lost_status).
    bool take_lost_buffer() { return lost_buffer_.exchange(false, std::memory_order_acq_rel); }

  private:
    void apply(const Settings& s);
    void design_unit(int system);
    void replace_unit(int system);
    void update_routing();
    double noise();
    double ambient(int system);

    mutable std::mutex mutex_;  // settings_ and pending_ for the foreground
    Settings settings_;
    bool has_pending_ = false;
    Settings pending_;
    std::vector<std::string> problems_;
    std::atomic<bool> streaming_{false};

    // Taken by the stream from settings_ at each start.
    Settings active_;
    double rate_ = 96000;
    int buffer_size_ = 256;
    int outputs_ = kInterfaceChannels;
    int init_failures_left_ = 0;

    Instrument instrument_;
    Routing routing_;
    std::array<double, z950::kChannels> gain_{};  // counts per volt, sign included
    std::array<double, kSockets> mic_volts_per_pa_{};
    double drive_scale_[2] = {0, 0};  // volts per output sample, amplifiers A and B
    double sense_[2] = {0, 0};        // sense resistance, ohm
    double noise_rms_ = 0;

    std::array<DrawnUnit, kSystems> drawn_{};
    std::array<Loudspeaker, kSystems> speakers_{};
    std::array<double, kSystems> designed_rs_{};
    std::array<std::atomic<int>, kSystems> unit_number_{};
    std::atomic<unsigned> next_unit_requests_{0};
    // Driven while the measuring line was off, in the stream begun last.
    std::array<bool, kSystems> driven_outside_test_{};
    std::atomic<unsigned> start_inputs_{0};

    // The press sequence, run by the stream: a press is held while no test
    // runs until the measuring line goes on (the program has read it), and
    // the next waits for the line to go off and the gap to pass.
    enum class Press { ready, held, testing, gap };
    void press_step(const Instrument::Step& st);
    std::atomic<int> presses_left_{0};
    std::atomic<bool> press_held_{false};
    Press press_ = Press::ready;
    std::int64_t gap_end_ns_ = 0;  // steady clock

    // Fault cut: tests begun, counted by the stream; starts since the one
    // that raised the measuring line, counted at each start.
    int tests_begun_ = 0;
    int starts_in_test_ = 0;
    bool link_cut_ = false;
    std::int64_t buffer_limit_ = -1;
    int late_starts_left_ = 0;
    bool late_start_ = false;
    // lost_status: status words still to lose.
    int status_losses_left_ = 0;
    std::atomic<bool> lost_buffer_{false};

    struct Burst {
        std::int64_t wait = 0, left = 0;
        double level = 0;
    };
    std::array<Burst, kSystems> bursts_{};
    // ambient_runs: measurements still to be noisy, and whether this stream is one.
    std::array<int, kSystems> noisy_runs_left_{};
    std::array<bool, kSystems> noisy_run_{};
    std::uint64_t rng_ = 1;

    // The loop delay line: input samples written ahead of their reading.
    std::vector<std::int32_t> ring_;  // kInterfaceChannels rows of ring_size_
    std::int64_t ring_mask_ = 0;
    std::int64_t position_ = 0;  // first sample of the current buffer
    std::int64_t write_ = 0;     // next unit-signal sample to write
    int delay_ = 0;

    std::vector<std::int32_t> recording_;
    std::size_t record_frames_ = 0, recorded_frames_ = 0;
    struct Injection {
        int input;
        std::int64_t position;
        std::vector<std::int32_t> samples;
    };
    std::vector<Injection> injections_;
};

// The station of this process, made from simulator.txt on first use.
Station& station();
// Makes it again from the current station folder (tests); no driver may be loaded.
void reset_station();

// The control panel: the gui library installs the dialog that opens it.
using PanelOpener = void (*)(Station&);
void set_panel_opener(PanelOpener opener);
PanelOpener panel_opener();

}  // namespace audio::sim
