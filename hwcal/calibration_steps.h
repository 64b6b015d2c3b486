#pragma once
// What the hardware calibration dialog does with the instrument and the
// in-memory setup of system 0: its opening, the preparation of a readout or
// the level tone, the tone itself, the output switch and the output lines.
// These use the engine: the dialog calls them only while no readout runs.

#include <atomic>
#include <cstdint>

struct LoadedType;

// The factors' spin positions: factor x `scale`, within the range the
// calibration file's reader keeps the factor in, so that a stepped value
// is the value the next start reads.
struct FactorSpin {
    int low, high, scale;
};
// key: 0 calibration gain, 1/2 output factors, 3/4 impedance, 5/6 load.
FactorSpin factor_spin(int key);

// Factors the readouts and the generators read while the dialog steps them.
double read_factor(double& f);
void write_factor(double& f, double v);

// System 0 prepared, the I/O block off, the tone at 1000 Hz, output A; then
// the outputs, the input ranges, the data block and the bus enable sent.
void open_calibration_instrument(LoadedType& loaded);
// System 0 for a readout or the tone on output `output`, the data block sent.
void prepare_readout_system(LoadedType& loaded, int output);
// The 1000 Hz tone at full level on outputs 1 and 2 until stop_level_tone.
void start_level_tone();
void stop_level_tone();
// System 0 without sweep points and the pulse trains set for the Re readout.
void prepare_re_readout(LoadedType& loaded, int output);
// The output select of `output` sent with the outputs and ranges.
void send_output_selection(LoadedType& loaded, int output);
// Output line `bit` (0..7) of the I/O block set and sent.
void set_output_line(int bit, bool on);
// The control words as they were, sent to the instrument, so that its lines
// and ranges are what the table says again.
void restore_control_words(const std::uint32_t (&words)[80]);
