#pragma once
// Settings of the simulated station: the audio interface, the Z950
// instrument and the unit under test of each test system. Kept in the text
// file simulator.txt of the station folder (format in station/README.md).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace audio::sim {

enum class Pacing { realtime, fast };
enum class Fault { none, not_found, init_fails, stalls, no_status, cut };
// room: a microphone away from the fixture that hears the room, not the unit.
enum class Socket { none, mic, voltage, room };

// Defects a unit can be drawn with (bit values of UnitSettings::defects).
enum Defect : unsigned {
    kDefectPolarity = 1,
    kDefectRubBuzz = 2,
    kDefectDistortion = 4,
    kDefectOpenCoil = 8,  // the voice coil broken: Re kOpenCoilRe
    kDefectFsShift = 16,  // the suspension off: fs times kFsShiftFactor
};
inline constexpr double kOpenCoilRe = 1000;  // ohm
inline constexpr double kFsShiftFactor = 1.6;

struct UnitSettings {
    // Thiele & Small parameters and the voice-coil inductance behaviour
    // (Le in series with L2 parallel R2).
    double re = 6.6;   // ohm
    double le = 0.20;  // mH
    double l2 = 0.20;  // mH
    double r2 = 1.0;   // ohm
    double fs = 45;    // Hz
    double qms = 4.5;
    double bl = 7.8;    // T m
    double mms = 14.9;  // g
    double sd = 130;    // cm2
    // Nonlinearity: Bl(x) = Bl (1 + asymmetry x/xmax - drop (x/xmax)^2).
    double xmax = 6;  // mm
    double bl_asymmetry = 0.02;
    double bl_drop = 0.10;
    // Rub & buzz: the coil touches beyond this excursion; each touch rings
    // with `rub_level` Pa per m/s of cone velocity at the microphone.
    double rub_excursion = 2;  // mm
    double rub_level = 1;
    double distance = 1.0;  // m, microphone to unit (half space)
    // The unit as the Thiele & Small methods measure it again: a mass added
    // to the cone (g), and the unit in a closed box of this volume (L; 0
    // free air). Both keep the suspension's stiffness and losses.
    double added_mass = 0;
    double box_volume = 0;
    // Unit to unit variation: standard deviation in percent.
    double spread_re = 2, spread_le = 5, spread_fs = 4, spread_qms = 8, spread_bl = 2,
           spread_mms = 2;
    // A production as it comes: about one unit in ten faulty.
    double defect_rate = 10;  // percent of units drawn with one defect
    unsigned defects = kDefectPolarity | kDefectRubBuzz | kDefectOpenCoil | kDefectFsShift;
    // Defects of every unit.
    bool polarity_reversed = false;
    bool rub_buzz = false;
    // Ambient noise bursts at the microphone.
    double ambient_rate = 0;    // bursts per minute
    double ambient_level = 70;  // dB SPL
    double ambient_ms = 300;
    // Ambient noise all through each of the next this many measurements of
    // the system (streams that drive its unit), counted from each configure.
    int ambient_runs = 0;
    // The first 20 units of this seed hold one of each default defect.
    std::uint64_t seed = 136;
    // Each measurement outside a test (one that drives the unit while the
    // measuring line is off, as the Reference mode's Measure does) is of the
    // next unit, as the engineer puts it into the fixture. Off: one unit
    // stays in the fixture until the measuring line goes off.
    bool next_unit_per_measurement = true;

    bool operator==(const UnitSettings&) const = default;
};

inline constexpr int kSystems = 3;
inline constexpr int kSockets = 6;  // instrument inputs 11, 12, 13, 21, 22, 23

struct Settings {
    // Audio interface.
    Pacing pacing = Pacing::realtime;
    int buffer_size = 256;   // preferred size the driver reports
    int input_latency = 32;  // samples beyond one buffer
    int output_latency = 32;
    // Delay of the converters beyond the reported latencies, at 48, 96 and
    // 192 kHz.
    std::array<int, 3> converter_delay{90, 50, -40};
    double sample_rate = 96000;
    int input_channels = 6;
    int output_channels = 6;
    Fault fault = Fault::none;
    int init_failures = 10;  // init calls that fail with fault init_fails
    int stall_after = 0;     // buffers per start with fault stalls
    // With fault cut the link is cut once, for good, at a repeatable point
    // of one test: test `cut_test` after open (tests counted by the measuring
    // line going on), its stream start `cut_start` counted after the one that
    // raised the line, after `cut_after` buffers of that start.
    int cut_test = 1;
    int cut_start = 1;
    int cut_after = 0;
    // The next this many status words, counted from each configure, are lost
    // with the buffer that carries them: the driver reports the lost buffer
    // (a resync request) instead, as a real driver does.
    int lost_status = 0;
    // The next this many stream starts, counted from each configure, find the
    // driver's thread not run yet, as on a busy machine: their first buffer
    // comes only once the host has waited as long as for an interface's and
    // asks whether it still comes.
    int late_starts = 0;

    // Instrument.
    int serial = 210001;
    int model = 0;
    bool ext_amplifier = false;
    double ext_amp_vout = 14;  // V at 0 dB on output B
    double ext_amp_rs = 0.05;  // ohm
    // The multiplexer relays select inputs 11, 12, 13 when set (as hardware
    // key p37 = 1 expects); otherwise inputs 21, 22, 23.
    bool swap_inputs = false;
    // Wiring between the sense resistor and the unit in each fixture; the
    // shipped calibration file subtracts the same 1.0 ohm.
    double fixture_resistance = 1.0;  // ohm
    int status_delay = 100;           // samples from an I/O block to its status word
    unsigned start_inputs = 0;        // held inputs, bits 0..3
    // Presses of start input 0, one a unit: each held until the program
    // starts a test, the next one `start_press_gap` ms after that test.
    int start_presses = 0;
    int start_press_gap = 500;  // ms
    double noise_floor = -110;  // dB re the converter's full scale, RMS
    std::array<Socket, kSockets> wiring{Socket::mic, Socket::voltage, Socket::none,
                                        Socket::mic, Socket::voltage, Socket::none};
    std::array<double, kSockets> mic_sensitivity{38.08, 38.08, 38.08,
                                                 38.08, 38.08, 38.08};  // dB below 1 V/Pa

    std::array<UnitSettings, kSystems> systems{};

    bool operator==(const Settings&) const = default;
};

// Reads settings from the text of simulator.txt, starting from the
// defaults. Lines it cannot use are skipped and described in `problems`.
Settings parse_settings(std::string_view text, std::vector<std::string>* problems = nullptr);
// The text of simulator.txt for `s`, with its comments.
std::string format_settings(const Settings& s);

// The file in the station folder.
inline constexpr const char* kSettingsFile = "simulator.txt";
// Reads it; the defaults when it is missing.
Settings read_settings_file(std::vector<std::string>* problems = nullptr);
// False when it cannot be written, or the user made it read-only.
bool write_settings_file(const Settings& s);

// Index 0..2 of a rate 48000, 96000, 192000 in per-rate tables; -1 otherwise.
int rate_index(double rate);

}  // namespace audio::sim
