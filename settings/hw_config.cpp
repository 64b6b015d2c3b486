/*
 * Reads and writes the hardware configuration file, whose numbered keys map to fields of
 * g_settings. read_hw_config_file sets defaults first, hands each key and its value to
 * process_key, which limits it and stores it, and then reports damage and notes repairs.
 * write_hw_config_file goes the other way, composing keys 0 to 47 through written_value;
 * kNumberKeys and kLabelKeys serve both directions. A read that was skipped sets hw_file_unread,
 * which keeps a later write from replacing an existing file. take_ext_amplifier works out the
 * amplifier setting from the mode read here.
 */
#include "settings/hw_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/read_repairs.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/file_damage.h"
#include "settings/key_repairs.h"
#include "settings/settings_state.h"

using namespace settings;

namespace {

// Null until a source is set; the writer then keeps the buffer size already in g_settings.
BufferSizeSource g_buffer_size_source = nullptr;

int in_range_else_0(int v, int lo, int hi) {
    // Falls back to 0, not to the nearest limit: 5 in a range of 0 to 3 gives 0.
    return v < lo || v > hi ? 0 : v;
}

int buffer_size(int v) {
    // Only powers of two from 32 to 8192 are accepted. 20 is raised to 32 and 9000 lowered to
    // 8192, while 300 lies inside the limits but matches no step and becomes 128.
    v = std::clamp(v, 32, 8192);
    for (int size = 32; size <= 8192; size *= 2)
        if (v == size) return v;
    return 128;
}

// The banner labels may hold blanks (the default "Ambient Noise"): their
// value runs on to the next key.
bool is_label_key(const char key[4]) {
    // Matches p31, p33 and p35, and must name the same keys as kLabelKeys.
    return key[1] == '3' && (key[2] == '1' || key[2] == '3' || key[2] == '5');
}

int index_of_key(int key) {
    // Keys 26 to 40 and 42 have fields of their own, so 41 can take slot 26 and 43 to 47 take 27
    // to 31. Keys without a slot give -1, which must not be used as an index.
    if (key <= 25) return key;
    if (key == 41) return 26;
    if (key >= 43 && key <= 47) return key - 16;
    return -1;
}

void set_defaults() {
    g_settings.hw_config[kHwRunInit] = 1;
    // Ends below slot 30, which belongs to key 46, so the 1 set above survives.
    for (int i = 0; i <= 29; ++i) g_settings.hw_config[i] = 0;
    g_settings.output_cal[0] = g_settings.output_cal[1] = 1.0;
    g_settings.latency_correction = 0;
    g_settings.analysis_in_worker = 1;
    g_settings.calibration_gain = 1.0;
    g_settings.reject_flag_yellow = g_settings.reject_text_on = g_settings.approve_text_on =
        g_settings.noise_text_on = 0;
    g_settings.phase_delay_base = g_settings.swap_inputs = g_settings.monitor_disabled = 0;
    copy_text(g_settings.label_rejected, "REJECTED");
    copy_text(g_settings.label_approved, "APPROVED");
    copy_text(g_settings.label_ambient_noise, "Ambient Noise");
    g_settings.asio_buffer_size = 128;
    g_settings.hw_config[kHwIoSwitchMode] = kIoSwitchFromType;
}

// The keys that keep one setting each, read and written by the same rule.
struct NumberKey {
    int key;
    // A member pointer, so that one table row tells process_key where to store and written_value
    // where to fetch.
    int SettingsState::*value;
    const char* format;
    int lo, hi;
    bool clamp;  // else a value out of range reads as 0
};
// The last column decides what an excess value becomes: 1200 for key 36 is clamped to 999, while 2
// for key 29 reads as 0.
constexpr NumberKey kNumberKeys[] = {
    {26, &SettingsState::latency_correction, "%03d", -1000, 1000, true},
    {29, &SettingsState::reject_flag_yellow, "%1d", 0, 1, false},
    {30, &SettingsState::reject_text_on, "%1d", 0, 1, false},
    {32, &SettingsState::approve_text_on, "%1d", 0, 1, false},
    {34, &SettingsState::noise_text_on, "%1d", 0, 1, false},
    {36, &SettingsState::phase_delay_base, "%03d", 0, 999, true},
    {37, &SettingsState::swap_inputs, "%1d", 0, 1, true},
    {38, &SettingsState::monitor_disabled, "%1d", 0, 1, true},
    {39, &SettingsState::model_flag, "%1d", 0, 1, true},
    {40, &SettingsState::output_pulse_negative, "%1d", 0, 1, true},
};

struct LabelKey {
    int key;
    // The size is part of the type, so a label field of another length does not compile here.
    char (SettingsState::*text)[17];
};
constexpr LabelKey kLabelKeys[] = {{31, &SettingsState::label_rejected},
                                   {33, &SettingsState::label_approved},
                                   {35, &SettingsState::label_ambient_noise}};

template <class Key, std::size_t N>
const Key* find_key(const Key (&keys)[N], int k) {
    // Works for any table whose rows have a key member; callers use the null result to move on to
    // the next kind of key.
    for (const Key& key : keys)
        if (key.key == k) return &key;
    return nullptr;
}

bool is_label_key(int k) {
    return find_key(kLabelKeys, k) != nullptr;
}

// What a read found: the damage, and what the file gives each key.
struct ReadValues {
    FileDamage damage;
    GivenKeys given;
};

// A value that is no number keeps the key's default and is named with the
// damage. An empty value (a last key without one) reads as 0.
void process_key(const char key[4], const std::string& value, int line, ReadValues& read,
                 bool again = false) {
    if (key[1] < '0' || key[1] > '4') return;
    // The two digits give the number: "p36" becomes 3 * 10 + 6 = 36.
    int k = (key[1] - '0') * 10 + (key[2] - '0');
    // Labels may hold any text, keys 27 and 28 take fractions, and the other keys up to 47 need a
    // whole number. Keys 48 and 49 are not judged, as their values are not used.
    if (k <= 47 && !is_label_key(k) && !value.empty() &&
        !(k == 27 || k == 28 ? is_number_text(value) : is_whole_number_text(value))) {
        const std::string problem = "line " + std::to_string(line) + ": the value " + value +
                                    " of " + std::string(key, 3) + " cannot be read";
        // The end of the file takes the last key again: named once. There the
        // key keeps what its own line gave.
        std::vector<std::string>& problems = read.damage.problems;
        // Compares only the start, because the recorded message ends in one of two ways.
        if (problems.empty() || !problems.back().starts_with(problem))
            problems.push_back(problem + (again ? " and is not used" : ", its default is used"));
        read.given.named_in_box(k);
        return;
    }
    int n = leading_int(value);
    if (const NumberKey* key = find_key(kNumberKeys, k)) {
        g_settings.*key->value =
            key->clamp ? std::clamp(n, key->lo, key->hi) : in_range_else_0(n, key->lo, key->hi);
        return;
    }
    if (const LabelKey* key = find_key(kLabelKeys, k)) {
        // Called again for each further word of a label, each time with the longer text, which
        // replaces the shorter one.
        copy_text(g_settings.*key->text, value);
        return;
    }
    switch (k) {
        case 15:
            g_settings.hw_config[kHwSampleRate] = in_range_else_0(n, 0, 2);
            break;
        case 18:
        case 19:
            g_settings.hw_config[k] = in_range_else_0(n, 0, 1);
            break;
        case 21:
            g_settings.hw_config[kHwTestDelayMs] = in_range_else_0(n, 0, 9999);
            break;
        case 22:
            // Reads as 0 whatever the file gives, so the next write puts 0 there.
            g_settings.hw_config[22] = 0;
            break;
        case 27:
        case 28:
            g_settings.output_cal[k - 27] = std::clamp(leading_number(value), 0.5, 2.0);
            break;
        case 42:
            g_settings.asio_buffer_size = buffer_size(n);
            break;
        case 44:
            g_settings.hw_config[kHwRightInvert] = in_range_else_0(n, 0, 1);
            // Keys 44, 45 and 47 are kept twice, in hw_config for the writer and in a field of
            // their own; both must change together.
            g_settings.right_invert = g_settings.hw_config[kHwRightInvert] == 1 ? 1 : 0;
            break;
        case 45:
            g_settings.hw_config[kHwExtAmpMode] = in_range_else_0(n, 0, 2);
            g_settings.ext_amp_mode = g_settings.hw_config[kHwExtAmpMode];
            break;
        case 46:
            // Unlike the range checks above, a larger number counts as on: 5 reads as 1, not 0.
            g_settings.hw_config[kHwRunInit] = n >= 1 ? 1 : 0;
            break;
        case 47:
            g_settings.hw_config[kHwPcSoundMonitor] = n >= 1 ? 1 : 0;
            g_settings.pc_sound_monitor_on = g_settings.hw_config[kHwPcSoundMonitor];
            break;
        case 48:
        case 49:
            break;
        default:
            // The result output lines of the failure classes and p17.
            if (int i = index_of_key(k); i >= 0) g_settings.hw_config[i] = in_range_else_0(n, 0, 3);
            break;
    }
}

std::string formatted(const char* format, int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The writer's format of a number key; nullptr for the labels.
const char* number_format(int k) {
    // Used for text taken from the file, so these formats must agree with those in written_value.
    if (const NumberKey* key = find_key(kNumberKeys, k)) return key->format;
    if (is_label_key(k)) return nullptr;
    if (k == 21) return "%04d";
    if (k == 42) return "%4d";
    return "%1d";
}

// The writer's text of key k (0..47).
std::string written_value(int k) {
    // The tables come first, then the special keys. What reaches the default branch is 0 to 25
    // without 21, 41 and 43 to 47, all of which have a slot in hw_config.
    if (const NumberKey* key = find_key(kNumberKeys, k))
        return formatted(key->format, g_settings.*key->value);
    if (const LabelKey* key = find_key(kLabelKeys, k)) return g_settings.*key->text;
    switch (k) {
        case 21:
            return formatted("%04d", g_settings.hw_config[kHwTestDelayMs]);
        case 27:
        case 28:
            return fixed(g_settings.output_cal[k - 27], 3, 6);
        case 42:
            return formatted("%4d", g_settings.asio_buffer_size);
        default:
            return formatted("%1d", g_settings.hw_config[index_of_key(k)]);
    }
}

std::string compose_hw_config() {
    std::string out;
    // Each key from 0 to 47 gets a line, including those that still hold their default.
    for (int k = 0; k <= 47; ++k) append_key_line(out, k, written_value(k));
    return out;
}

// How the writer puts back what the file gives.
WriteBack hw_write_back() {
    // Puts the file's own value into the writer's form without applying limits. For key 21, "7"
    // becomes "0007"; for key 29, "2" stays "2" although written_value gives "0" after the read.
    return {[](int k, const std::string& text) {
                if ((k == 27 || k == 28) && is_number_text(text))
                    return fixed(leading_number(text), 3, 6);
                if (const char* format = number_format(k); format && is_whole_number_text(text))
                    return formatted(format, leading_int(text));
                return text;
            },
            [](int k) -> std::optional<std::string> {
                // The writer has no line for keys 48 and 49, and written_value would index with -1
                // for them.
                if (k > 47) return std::nullopt;
                return written_value(k);
            },
            {}};
}

}  // namespace

BufferSizeSource set_buffer_size_source(BufferSizeSource source) {
    // The former source is handed back, so a caller can put it in place again later.
    BufferSizeSource previous = g_buffer_size_source;
    g_buffer_size_source = source;
    return previous;
}

int read_hw_config_file(std::string_view home) {
    // Comes before the early returns, so the settings hold usable values even when no file is
    // read.
    set_defaults();
    // Without a positive serial number the file is left alone; the flag tells the writer that
    // g_settings does not reflect it.
    g_settings.hw_file_unread = g_app.instrument_serial <= 0;
    if (g_settings.hw_file_unread) return 0;
    std::FILE* f = sys::open_file(home_file(home, kHwConfigFile), "r");
    if (!f) {
        show_error("ERROR: no z950-hw-config-file found ??");
        return 1;
    }
    // The file is read twice: here as a whole to look for damage, then word by word through f. The
    // damage result also limits how far the second pass goes.
    ReadValues read{check_key_file(sys::read_all(home_file(home, kHwConfigFile)).value_or("")), {}};
    const FileDamage& damage = read.damage;
    char key[4] = {};
    bool has_equals = false;
    int state = 0;  // 0 nothing pending, 1 key seen, 2 key and "=" seen
    bool label_open = false;
    std::string value;
    std::string word;
    WordReader words(f);
    words.stop_after_line(damage.last_line);
    while (words.next(kWholeWord, word)) {
        read.given.add(word, words.line());
        if (is_key_word(word)) {
            // Copies three characters; the fourth stays zero from the initialiser and ends the
            // string.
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
            // For "p35 = Ambient Noise" the first word is stored as "Ambient" and the label stays
            // open; the next word makes the value "Ambient Noise" and stores it again.
            value += " " + word;
            process_key(key, value, words.line(), read);
        } else {
            value = word;
            if (state == 2) {
                process_key(key, value, words.line(), read);
                // One word completes a value, so later words are not processed here unless the key
                // is a label.
                state = 0;
                label_open = is_label_key(key);
            }
        }
    }
    // A last key without "=" is not read, as one in the middle is not: both
    // are named.
    if (key[0] != '\0' && has_equals) process_key(key, value, words.line(), read, true);
    std::fclose(f);
    if (const std::string no_equals = without_equals_message(
            "ERROR: Missing '=' in z950-hw-config-file ??", kHwConfigFile, read.given);
        !no_equals.empty())
        show_error(no_equals);
    // Damage does not change the return value: 1 means only that the file could not be opened.
    if (damage.any())
        show_error(std::string("ERROR: ") + kHwConfigFile + " is damaged:\n" + damage.lines() +
                   "Every value it does not give keeps its default; Hardware Config can set "
                   "them and write the file anew.\n" +
                   kept_note(kHwConfigFile, keep_damaged_copy(home, kHwConfigFile)));
    // Runs after all keys are processed, because written_value reports what g_settings holds at
    // that moment.
    changelog::note_repairs(home, repair_lines(kHwConfigFile, read.given, hw_write_back()));
    return 0;
}

void write_hw_config_file(std::string_view home) {
    // After a skipped read g_settings holds defaults, which must not overwrite a station's
    // existing file. A file that does not exist is still created.
    if (g_settings.hw_file_unread && sys::file_exists(home_file(home, kHwConfigFile))) return;
    // Fetched just before composing, so that key 42 gets the size the source reports now, not the
    // one read at start.
    if (g_buffer_size_source) g_settings.asio_buffer_size = g_buffer_size_source();
    replace_file_or_end(home, kHwConfigFile, compose_hw_config(),
                        "ERROR: create z950-hw-config-file ??",
                        "ERROR: in write z950-hw-config-file ??");
}

void take_ext_amplifier(int instrument_status) {
    // Modes 1 and 2 force the amplifier on or off. Otherwise bit 0x80 of the status decides: 0x83
    // gives 1 and 0x03 gives 0.
    switch (g_settings.ext_amp_mode) {
        case 1:
            g_settings.ext_amplifier = 1;
            break;
        case 2:
            g_settings.ext_amplifier = 0;
            break;
        default:
            g_settings.ext_amplifier = (instrument_status & 0x80) ? 1 : 0;
            break;
    }
}
