/*
 * Brings the instrument and the engine into the states that calibration needs: a readout at a
 * fixed level, a continuous level tone, and a pulse train for reading Re. The functions first
 * change the loaded type and the engine state and then send them out, so the order within each one
 * matters. start_level_tone() and stop_level_tone() belong together, and restore_control_words()
 * brings back a saved word table after output lines were switched. The factor helpers convert
 * ranges for a spin control and access factors atomically.
 */
#include "hwcal/calibration_steps.h"

#include <algorithm>
#include <cmath>

#include "engine/audio_engine.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/instrument_outputs.h"
#include "engine/output_levels.h"
#include "settings/calibration.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kReadoutLevel = 2000;  // 20.00 dB below full level
constexpr int kToneHz = 1000;

// Both amplifiers play: the loads hang on output A or B, whatever outputs
// the type loaded last had on.
void both_outputs_audible(LoadedType& loaded) {
    loaded.setup.left_out_on[0] = loaded.setup.right_out_on[0] = 1;
    // Clears the bits worth 2 and 4 and keeps the rest, so a mask of 7 becomes 1.
    loaded.setup.OUT_MUTE[0] &= ~6;
}

// Sends what the caller has already put into the setup and the control bits, so it has to come
// last.
void send_outputs_and_ranges(LoadedType& loaded) {
    write_instrument_outputs();
    set_input_range(loaded, -1, 0);
    set_input_range(loaded, 2, 0);
    send_data_block();
    send_i2c_enable_begin();
}

}  // namespace

FactorSpin factor_spin(int key) {
    // Every factor in steps of 0.001: production's Re takes the load factor
    // off 4.32 times, so a step of 0.01 would move a 2 ohm reading by 2 %.
    constexpr int scale = 1000;
    const CalibrationRange r = calibration_factor_range(key);
    // Rounds instead of cutting off, because a decimal limit times 1000 can come out just below
    // the whole number.
    return {static_cast<int>(std::lround(r.low * scale)),
            static_cast<int>(std::lround(r.high * scale)), scale};
}

// The atomic access keeps a reader from seeing a half-written double while another thread stores
// it. Relaxed order promises nothing about other data, so two factors may be seen changing in
// either order.
double read_factor(double& f) {
    return std::atomic_ref<double>(f).load(std::memory_order_relaxed);
}

void write_factor(double& f, double v) {
    std::atomic_ref<double>(f).store(v, std::memory_order_relaxed);
}

void open_calibration_instrument(LoadedType& loaded) {
    both_outputs_audible(loaded);
    loaded.setup.group_enabled[0][2] = 1;
    loaded.setup.lin_log[0][2] = 1;
    loaded.setup.OUT_LEVEL2[0] = kReadoutLevel;
    set_output_level_all(kReadoutLevel);
    // These eight bits are the lines that set_output_line() switches, so the instrument opens with
    // them cleared.
    for (int w = 64; w <= 71; ++w) set_bit(w, false);
    choose_channel_c_range(loaded, 0);
    engine_state.slot_start_freq[0] = kToneHz;
    loaded.setup.OUT_CH[0] = 0;
    send_outputs_and_ranges(loaded);
}

// Unlike opening the instrument, this leaves the output lines and the tone frequency alone and
// sets the input range of channel 2 only.
void prepare_readout_system(LoadedType& loaded, int output) {
    loaded.setup.OUT_CH[0] = static_cast<std::int16_t>(output);
    both_outputs_audible(loaded);
    loaded.setup.group_enabled[0][2] = 1;
    loaded.setup.lin_log[0][2] = 1;
    loaded.setup.OUT_LEVEL2[0] = kReadoutLevel;
    set_output_level_all(kReadoutLevel);
    choose_channel_c_range(loaded, 0);
    set_input_range(loaded, 2, 0);
    send_data_block();
}

void start_level_tone() {
    // Level 0 is full level on the scale where 2000 means 20.00 dB below it. It is set before the
    // run starts.
    set_output_level_all(0);
    engine_state.slot_start_freq[0] = engine_state.slot_start_freq[1] = kToneHz;
    engine_state.output_channel_on[0] = engine_state.output_channel_on[1] = 1;
    start_continuous_run();
}

void stop_level_tone() {
    // The run ends before the level changes.
    finish_run();
    set_output_level_all(-1);
}

void prepare_re_readout(LoadedType& loaded, int output) {
    auto& train = loaded.setup.uses_measured_re[0][0];
    // The flag is forced on only while the pulse train is prepared, and the type gets its own
    // value back at the end. The frequencies and the point setting changed below are not restored.
    const auto kept = train;
    train = 1;
    loaded.setup.START_FREQ[0] = 0;
    loaded.setup.END_FREQ[0] = 0;
    loaded.setup.POINT[0] = 0;
    prepare_readout_system(loaded, output);
    for (int s = 0; s < engine::kSlots; ++s)
        engine_state.slot_start_freq[s] = engine_state.slot_end_freq[s] = 0;
    for (int& p : engine_state.slot_points) p = 0;
    clear_generator_slots();
    engine_state.sweep_seconds = 0;
    engine_state.sweep_samples = engine_state.sweep_excess = engine_state.sweep_lead = 0;
    // Comes after the leftovers of an earlier sweep are zeroed and before the flag is put back.
    setup_pulse_train(loaded, 0, 0);
    engine_state.output_channel_on[0] = engine_state.output_channel_on[1] = 1;
    train = kept;
}

void send_output_selection(LoadedType& loaded, int output) {
    loaded.setup.OUT_CH[0] = static_cast<std::int16_t>(output);
    send_outputs_and_ranges(loaded);
}

void set_output_line(int bit, bool on) {
    set_bit(71 - std::clamp(bit, 0, 7), on);
    write_instrument_outputs();
}

// The parameter is a reference to exactly 80 words, so an array of another size does not compile.
// The table is copied before both sends.
void restore_control_words(const std::uint32_t (&words)[80]) {
    std::copy(std::begin(words), std::end(words), engine_state.control_word_table);
    write_instrument_outputs();
    send_data_block();
}
