/*
 * Keeps the instrument's switch bits as words in engine_state.control_word_table and fills them
 * from the setup, the settings and a unit's verdicts. Changes here go through set_bit and stay in
 * the table until it is sent: the result, system-select and measuring-line functions call
 * write_instrument_outputs themselves, while set_input_range leaves sending to its caller. Range
 * bits and engine_state.input_gain describe the same range and have to change together. The start
 * inputs travel the other way, from repeated status readings to a one-character command.
 */
#include "engine/instrument_outputs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/boxes.h"
#include "curves/curves_state.h"
#include "curves/units.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "platform/audio/z950_protocol.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int sys(int s) {
    return std::clamp(s, 0, SYSTEM_COUNT - 1);
}

// Both words are off at any rate other than 192000 and 96000.
void set_rate_bits() {
    set_bit(z950::kRate192k, engine_state.sample_rate == 192000);
    set_bit(z950::kRate96k, engine_state.sample_rate == 96000);
}

// The channel's held-off group, range pair and range bits in the code-3 state.
void code3_state(int ch) {
    const z950::ChannelBits& b = z950::kChannelBits[ch];
    for (int i = 0; i < 4; ++i) set_bit(b.held_off_first + i, false);
    for (int i = 0; i < 8; ++i) set_bit(b.r0 + i, false);
    set_bit(b.p, ch != z950::kChannelC);
    if (b.q >= 0) set_bit(b.q, false);
}

// Looks at the second character of the setting and accepts either case: 'N' also matches 'n'.
bool option_field(int key, char letter) {
    const char c = g_settings.global_settings[key][1];
    return c == letter || c == letter + ('a' - 'A');
}

// The caller only tests for zero. Settings 7, 14 and 18 pair with the values 1, 2 and 4 in the
// system's SAVE, which count only where the setting is 'U'; 'X' counts for the first two alone.
int storing_options(const LoadedType& loaded, int s) {
    int count = 0;
    const int keys[3] = {7, 14, 18};
    for (int i = 0; i < 3; ++i) {
        const int key = keys[i];
        if (option_field(key, 'N')) ++count;
        if (i < 2 && option_field(key, 'X')) ++count;
        if (option_field(key, 'U') && (loaded.setup.SAVE[s] & (1 << i))) ++count;
    }
    return count;
}

}  // namespace

// An index outside the switch bits is ignored, so a channel without a certain bit cannot write
// elsewhere in the table.
void set_bit(int word, bool on) {
    if (word < 0 || word >= z950::kSwitchBits) return;
    engine_state.control_word_table[word] = on ? z950::kWordOn : z950::kWordOff;
}

bool bit_on(int word) {
    return word >= 0 && word < z950::kSwitchBits &&
           engine_state.control_word_table[word] == z950::kWordOn;
}

// Codes 4 to 17 sit at index 0 to 13. Other codes have no factor.
void load_default_range_factors() {
    for (int ch = 0; ch < 4; ++ch)
        for (int code = 4; code <= 17; ++code)
            engine_state.range_factors[ch][code - 4] =
                z950::range_factor(ch, code, g_settings.model_flag);
}

void init_instrument_outputs() {
    load_default_range_factors();
    engine_state.output_scale = z950::kGeneratorScale;
    engine_state.level_factor = z950::kLevelFactor;
    engine_state.run_constant_a = 1.95;
    engine_state.run_constant_b = 4.32;
    for (double& g : engine_state.input_gain) g = 1.0;
    for (int ch = 0; ch < 4; ++ch) code3_state(ch);
    set_rate_bits();
    for (int w = 4; w <= 7; ++w) set_bit(w, false);
    // Every word of the block is a bit word: one never set goes out as off.
    for (int w : {36, 37, 38})
        if (engine_state.control_word_table[w] != z950::kWordOn) set_bit(w, false);
    for (int w = z950::kIoBlockFirst; w < z950::kSwitchBits; ++w) set_bit(w, false);
    send_reset_word();
    pause_ms(25);
    send_data_block_paced();
    pause_ms(25);
}

void set_input_range(const LoadedType& loaded, int channel, int system) {
    const int s = sys(system);
    if (channel == -1) {
        const auto& mux = loaded.setup.channel_options.MUX[s];
        set_bit(z950::kOutputSelect, loaded.setup.OUT_CH[s] == 1);
        set_bit(z950::kPhantomInput1, g_settings.input_48v_on[0] != 0);
        set_bit(z950::kPhantomInput2, g_settings.input_48v_on[1] != 0);
        set_bit(z950::kPhantom3, g_settings.input_48v_on[2] != 0);
        // The expected codes are 11, 12 and 13 with swap_inputs at 1, otherwise 21, 22 and 23. So
        // mux[0] = 11 turns kMuxA on in the first case and off in the second.
        const int base = g_settings.swap_inputs == 1 ? 10 : 20;
        set_bit(z950::kMuxA, mux[0] == base + 1);
        set_bit(z950::kMuxB, mux[1] == base + 2);
        set_bit(z950::kMuxD, mux[3] == base + 3);
        return;
    }
    if (channel < 0 || channel > 3) return;
    // Clears what the previous range left on. A code outside 4 to 17 stays in this state with a
    // gain of 1.0.
    code3_state(channel);
    if (channel == z950::kChannelA) set_rate_bits();
    double gain = 1.0;
    const int code = loaded.setup.channel_gain[s][channel];
    if (code >= 4 && code <= 17) {
        const z950::RangeBits r = z950::range_bits(channel, code, g_settings.model_flag);
        const z950::ChannelBits& b = z950::kChannelBits[channel];
        set_bit(b.p, r.p);
        if (b.q >= 0) set_bit(b.q, r.q);
        // One bit of r.r for each word: 5 turns on r0 and r0 + 2 and turns the other six off.
        for (int i = 0; i < 8; ++i) set_bit(b.r0 + i, (r.r >> i) & 1);
        gain *= engine_state.range_factors[channel][code - 4];
    }
    engine_state.input_gain[channel] = gain;
}

int channel_c_range_for(double x) {
    static constexpr double kBounds[14] = {10,  5,   3.16, 2,      1,    0.5,  0.316,
                                           0.2, 0.1, 0.05, 0.0316, 0.02, 0.01, 0.00316};
    for (int i = 0; i < 14; ++i)
        if (x > kBounds[i]) return 3 + i;
    return 17;
}

// Only stores the code: set_input_range for channel 2 has to follow before bits and gain agree
// with it.
void choose_channel_c_range(LoadedType& loaded, int system) {
    const int s = sys(system);
    const double x = 0.05 * out_level_to_volts(loaded.setup.OUT_LEVEL2[s]);
    loaded.setup.channel_gain[s][2] = static_cast<std::int16_t>(channel_c_range_for(x));
}

void set_result_outputs(const UnitRecord& r) {
    const auto mask = r.fail_mask;
    auto v = [](char c) { return c == '1'; };
    const struct {
        int k;
        bool failed;
    } classes[] = {
        {0, (mask & (0x1 | 0x20 | 0x40)) != 0},
        {1, (mask & 0x2) != 0},
        {2, (mask & 0x4) != 0},
        {3, (mask & 0x8) != 0},
        {4, engine_state.polarity_failed == 1},
        {5, (mask & 0x10) != 0},
        {6, v(r.sen_char[0]) || v(r.sen_char[1]) || v(r.sen_char[2]) || v(r.sen_char[3]) ||
                v(r.sen_char[4])},
        {7, v(r.ave_char[0]) || v(r.ave_char[1])},
        {8, v(r.fave_char)},
        {9, r.resonance_verdict == 1},
        {10, v(r.f_char)},
        {11, v(r.q_char)},
        {12, v(r.ebp_char)},
        {13, (mask & 0x400) != 0},
        {14, (mask & 0x200) != 0},
        {16, (mask & 0x80) != 0},
        {20, (mask & 0x100) != 0},
        {23, (mask & 0x800) != 0},
        {24, (mask & 0x1000) != 0},
        {26, (mask & 0x4000) != 0},
        {27, (mask & 0x8000) != 0},
        {25, v(r.r_char)},
    };
    // Lines start off on each call, so a failure of the previous unit does not remain.
    bool line[4] = {};
    for (const auto& c : classes) {
        const int l = g_settings.hw_config[c.k];
        if (c.failed && l >= 0 && l <= 3) line[l] = true;
    }
    set_bit(z950::kResultLine0, line[0]);
    set_bit(z950::kResultLine1, line[1]);
    set_bit(z950::kResultLine2, line[2]);
    set_bit(z950::kResultLine3, line[3]);
    write_instrument_outputs();
}

void set_system_select_outputs(const LoadedType& loaded) {
    const int io = loaded.setup.IO_8_15[0];
    set_bit(z950::kSystemSelect1, io == 1 || io == 3);
    set_bit(z950::kSystemSelect2, io == 2 || io == 3);
    write_instrument_outputs();
}

void switch_output_on() {
    set_bit(z950::kMeasuringLine, true);
    write_instrument_outputs();
}

void switch_output_off() {
    set_bit(z950::kMeasuringLine, false);
    write_instrument_outputs();
}

// Takes three readings 10 ms apart, and a signal must be present in all three to count; 'z' means
// no command. A failed reading ends the program after a message, unless the link is already known
// to be broken.
char poll_start_inputs(const LoadedType& loaded, const UnitRecord& record) {
    int status[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) pause_ms(10);
        if (read_instrument_inputs() == -1) {
            if (engine_state.link_broken.load()) return 'z';
            message_box("Z950 I/O Timeout", "Error Message", BoxIcon::Error);
            end_program(1);
            return 'z';
        }
        status[i] = engine_state.instrument_status.load();
    }
    char code = 'z';
    if (g_settings.multi_system == 0) {
        if ((status[0] & status[1] & status[2] & 1) != 0) code = '0';
    } else if ((status[0] & 0xF) == (status[1] & 0xF) && (status[1] & 0xF) == (status[2] & 0xF)) {
        // Here the code also selects the system. Bit 3 is tested last and wins: status 9 first
        // gives '0' and system 1, then '5' and system 3. Both low bits together select nothing.
        const int low = status[0] & 3;
        if (low == 1) {
            code = '0';
            g_curves.system_number = 1;
        }
        if (low == 2) {
            code = '2';
            g_curves.system_number = 2;
        }
        if (status[0] & 8) {
            code = '5';
            g_curves.system_number = 3;
        }
    }
    const int s = sys(record.system);
    // The shown chain step is the one a delete request takes out.
    const int step = std::clamp(record.stat_step, 0, 3);
    // A delete replaces a start code found above. It needs a measured unit, a step not yet deleted
    // and at least one storing option.
    if (storing_options(loaded, s) != 0 && record.measured != 0 && record.step_deleted[step] == 0 &&
        (status[0] & status[1] & status[2] & 4) != 0)
        code = g_settings.hw_config[19] == 1 ? 'W' : 'D';
    return code;
}
