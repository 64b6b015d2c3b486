#include "settings/hw_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/file_damage.h"
#include "settings/settings_state.h"

using namespace settings;

namespace {

constexpr const char* kHwConfigFile = "Z950-HW.CFG";

BufferSizeSource g_buffer_size_source = nullptr;
// True when the last read left the file unread because no serial is known.
bool g_hw_file_unread = false;

int in_range_else_0(int v, int lo, int hi) {
    return v < lo || v > hi ? 0 : v;
}

int buffer_size(int v) {
    v = std::clamp(v, 32, 8192);
    for (int size = 32; size <= 8192; size *= 2)
        if (v == size) return v;
    return 128;
}

// The banner labels may hold blanks (the default "Ambient Noise"): their
// value runs on to the next key.
bool is_label_key(const char key[4]) {
    return key[1] == '3' && (key[2] == '1' || key[2] == '3' || key[2] == '5');
}

int index_of_key(int key) {
    if (key <= 25) return key;
    if (key == 41) return 26;
    if (key >= 43 && key <= 47) return key - 16;
    return -1;
}

void set_defaults() {
    g_hw_config[kHwRunInit] = 1;
    for (int i = 0; i <= 29; ++i) g_hw_config[i] = 0;
    g_output_cal[0] = g_output_cal[1] = 1.0;
    g_latency_correction = 0;
    analysis_in_worker = 1;
    g_calibration_gain = 1.0;
    g_reject_flag_yellow = g_reject_text_on = g_approve_text_on = g_noise_text_on = 0;
    g_phase_delay_base = g_swap_inputs = g_monitor_disabled = 0;
    copy_text(g_label_rejected, "REJECTED");
    copy_text(g_label_approved, "APPROVED");
    copy_text(g_label_ambient_noise, "Ambient Noise");
    g_asio_buffer_size = 128;
    g_hw_config[kHwIoSwitchMode] = kIoSwitchFromType;
}

bool is_label_key(int k) {
    return k == 31 || k == 33 || k == 35;
}

// A value that is no number keeps the key's default and is named in
// `damage`. An empty value (a last key without one) reads as 0.
void process_key(const char key[4], bool has_equals, const std::string& value, int line,
                 FileDamage& damage, bool again = false) {
    if (!has_equals) show_fatal_error("ERROR: Missing '=' in z950-hw-config-file ??");
    if (key[1] < '0' || key[1] > '4') return;
    int k = (key[1] - '0') * 10 + (key[2] - '0');
    if (k <= 47 && !is_label_key(k) && !value.empty() &&
        !(k == 27 || k == 28 ? is_number_text(value) : is_whole_number_text(value))) {
        const std::string problem = "line " + std::to_string(line) + ": the value " + value +
                                    " of " + std::string(key, 3) + " cannot be read";
        // The end of the file takes the last key again: named once. There the
        // key keeps what its own line gave.
        if (damage.problems.empty() || !damage.problems.back().starts_with(problem))
            damage.problems.push_back(problem +
                                      (again ? " and is not used" : ", its default is used"));
        return;
    }
    int n = leading_int(value);
    switch (k) {
        case 15:
            g_hw_config[kHwSampleRate] = in_range_else_0(n, 0, 2);
            break;
        case 18:
        case 19:
            g_hw_config[k] = in_range_else_0(n, 0, 1);
            break;
        case 21:
            g_hw_config[kHwTestDelayMs] = in_range_else_0(n, 0, 9999);
            break;
        case 22:
            g_hw_config[22] = 0;
            break;
        case 26:
            g_latency_correction = std::clamp(n, -1000, 1000);
            break;
        case 27:
        case 28:
            g_output_cal[k - 27] = std::clamp(leading_number(value), 0.5, 2.0);
            break;
        case 29:
            g_reject_flag_yellow = in_range_else_0(n, 0, 1);
            break;
        case 30:
            g_reject_text_on = in_range_else_0(n, 0, 1);
            break;
        case 31:
            copy_text(g_label_rejected, value);
            break;
        case 32:
            g_approve_text_on = in_range_else_0(n, 0, 1);
            break;
        case 33:
            copy_text(g_label_approved, value);
            break;
        case 34:
            g_noise_text_on = in_range_else_0(n, 0, 1);
            break;
        case 35:
            copy_text(g_label_ambient_noise, value);
            break;
        case 36:
            g_phase_delay_base = std::clamp(n, 0, 999);
            break;
        case 37:
            g_swap_inputs = std::clamp(n, 0, 1);
            break;
        case 38:
            g_monitor_disabled = std::clamp(n, 0, 1);
            break;
        case 39:
            g_model_flag = std::clamp(n, 0, 1);
            break;
        case 40:
            g_output_pulse_negative = std::clamp(n, 0, 1);
            break;
        case 42:
            g_asio_buffer_size = buffer_size(n);
            break;
        case 44:
            g_hw_config[kHwRightInvert] = in_range_else_0(n, 0, 1);
            g_right_invert = g_hw_config[kHwRightInvert] == 1 ? 1 : 0;
            break;
        case 45:
            g_hw_config[kHwExtAmpMode] = in_range_else_0(n, 0, 2);
            g_ext_amp_mode = g_hw_config[kHwExtAmpMode];
            break;
        case 46:
            g_hw_config[kHwRunInit] = n >= 1 ? 1 : 0;
            break;
        case 47:
            g_hw_config[kHwPcSoundMonitor] = n >= 1 ? 1 : 0;
            g_pc_sound_monitor_on = g_hw_config[kHwPcSoundMonitor];
            break;
        case 48:
        case 49:
            break;
        default:
            // The result output lines of the failure classes and p17.
            if (int i = index_of_key(k); i >= 0) g_hw_config[i] = in_range_else_0(n, 0, 3);
            break;
    }
}

std::string compose_hw_config() {
    std::string out;
    auto line = [&](int key, std::string_view value) { append_key_line(out, key, value); };
    auto number = [](const char* format, int v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, format, v);
        return std::string(buf);
    };
    for (int k = 0; k <= 47; ++k) {
        switch (k) {
            case 21:
                line(k, number("%04d", g_hw_config[kHwTestDelayMs]));
                break;
            case 26:
                line(k, number("%03d", g_latency_correction));
                break;
            case 27:
            case 28:
                line(k, fixed(g_output_cal[k - 27], 3, 6));
                break;
            case 29:
                line(k, number("%1d", g_reject_flag_yellow));
                break;
            case 30:
                line(k, number("%1d", g_reject_text_on));
                break;
            case 31:
                line(k, g_label_rejected);
                break;
            case 32:
                line(k, number("%1d", g_approve_text_on));
                break;
            case 33:
                line(k, g_label_approved);
                break;
            case 34:
                line(k, number("%1d", g_noise_text_on));
                break;
            case 35:
                line(k, g_label_ambient_noise);
                break;
            case 36:
                line(k, number("%03d", g_phase_delay_base));
                break;
            case 37:
                line(k, number("%1d", g_swap_inputs));
                break;
            case 38:
                line(k, number("%1d", g_monitor_disabled));
                break;
            case 39:
                line(k, number("%1d", g_model_flag));
                break;
            case 40:
                line(k, number("%1d", g_output_pulse_negative));
                break;
            case 42:
                line(k, number("%4d", g_asio_buffer_size));
                break;
            default:
                line(k, number("%1d", g_hw_config[index_of_key(k)]));
                break;
        }
    }
    return out;
}

}  // namespace

BufferSizeSource set_buffer_size_source(BufferSizeSource source) {
    BufferSizeSource previous = g_buffer_size_source;
    g_buffer_size_source = source;
    return previous;
}

int read_hw_config_file(std::string_view home) {
    set_defaults();
    g_hw_file_unread = g_instrument_serial <= 0;
    if (g_hw_file_unread) return 0;
    std::FILE* f = sys::open_file(home_file(home, kHwConfigFile), "r");
    if (!f) {
        show_error("ERROR: no z950-hw-config-file found ??");
        return 1;
    }
    FileDamage damage = check_key_file(sys::read_all(home_file(home, kHwConfigFile)).value_or(""));
    constexpr std::size_t kWordChars = 80;
    constexpr std::size_t kValueChars = 28;
    char key[4] = {};
    bool has_equals = false;
    int state = 0;  // 0 nothing pending, 1 key seen, 2 key and "=" seen
    bool label_open = false;
    std::string value;
    std::string word;
    WordReader words(f);
    words.stop_after_line(damage.last_line);
    while (words.next(kWordChars, word)) {
        if (is_key_word(word)) {
            std::memcpy(key, word.data(), 3);
            has_equals = false;
            value.clear();
            state = 1;
            label_open = false;
        } else if (!word.empty() && word[0] == '=') {
            has_equals = true;
            value.clear();
            if (state == 1) state = 2;
            label_open = false;
        } else if (label_open) {
            value = (value + " " + word).substr(0, kValueChars);
            process_key(key, has_equals, value, words.line(), damage);
        } else {
            value = word.substr(0, kValueChars);
            if (state == 2) {
                process_key(key, has_equals, value, words.line(), damage);
                state = 0;
                label_open = is_label_key(key);
            }
        }
    }
    if (key[0] != '\0') process_key(key, has_equals, value, words.line(), damage, true);
    std::fclose(f);
    if (damage.any())
        show_error(std::string("ERROR: ") + kHwConfigFile + " is damaged:\n" + damage.lines() +
                   "Every value it does not give keeps its default; Hardware Config can set "
                   "them and write the file anew.\n" +
                   kept_note(kHwConfigFile, keep_damaged_copy(home, kHwConfigFile)));
    return 0;
}

void write_hw_config_file(std::string_view home) {
    if (g_hw_file_unread && sys::file_exists(home_file(home, kHwConfigFile))) return;
    if (g_buffer_size_source) g_asio_buffer_size = g_buffer_size_source();
    std::string why;
    switch (replace_file_in_home(home, kHwConfigFile, compose_hw_config(), "w", &why)) {
        case ReplaceResult::Done:
            break;
        case ReplaceResult::CannotCreate:
            show_fatal_error(std::string("ERROR: create z950-hw-config-file ??") + "\n" + why);
            break;
        case ReplaceResult::WriteFailed:
            show_fatal_error(std::string("ERROR: in write z950-hw-config-file ??") + "\n" + why);
            break;
    }
}

void take_ext_amplifier(int instrument_status) {
    switch (g_ext_amp_mode) {
        case 1:
            g_ext_amplifier = 1;
            break;
        case 2:
            g_ext_amplifier = 0;
            break;
        default:
            g_ext_amplifier = (instrument_status & 0x80) ? 1 : 0;
            break;
    }
}
