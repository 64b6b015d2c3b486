#include "settings/sw_config.h"

#include <cstring>
#include <string>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/file_damage.h"
#include "settings/global_changes.h"
#include "settings/settings_state.h"
#include "settings/sw_triples.h"

using namespace settings;

namespace {

std::string_view field(int k) {
    return global_field(k);
}
void set_field(int k, std::string_view text) {
    copy_text(g_settings.global_settings[k], text);
}

// First three characters; two get a trailing blank.
std::string first_three_padded(std::string v) {
    if (v.size() > 3) v.resize(3);
    if (v.size() == 2) v += ' ';
    return v;
}

// A two-character word ("ON") gets a trailing blank.
std::string padded_to_three(std::string v) {
    if (v.size() == 2) v += ' ';
    return v;
}

// By the second character: N is ON (padded), O is kept, anything else is OFF.
std::string on_or_off_padded(std::string v) {
    char c = char_at(v, 1);
    if (is_on_char(c)) return padded_to_three(std::move(v));
    if (c == 'O' || c == 'o') return v;
    return "OFF";
}

// By the second character: N (ON) and F (OFF) are kept, anything else is OFF.
std::string on_or_off_as_is(std::string v) {
    char c = char_at(v, 1);
    if (c == 'N' || c == 'n' || c == 'F' || c == 'f') return v;
    return "OFF";
}

void apply_key(int key, const std::string& v) {
    if (const int slot = gain_adjust_slot(key); slot >= 0) {
        double x = leading_number(v);
        g_settings.gain_adjust[slot] = x < -10 || x > 10 ? 0.0f : static_cast<float>(x);
        return;
    }
    if (const int slot = mic_sensitivity_slot(key); slot >= 0) {
        double x = leading_number(v);
        g_settings.mic_sensitivity[slot] = x > 74 || x < 14 ? 38.08 : x;
        return;
    }
    switch (key) {
        case 0:
        case 1:
        case 30:
            set_field(key, first_three_padded(v));
            break;
        case 2:
            copy_text(g_settings.ref_path, path_rule(v));
            break;
        case 3:
            copy_text(g_settings.curve_file_path, path_rule(v));
            break;
        case 32:
            copy_text(g_settings.stat_path, path_rule(v));
            break;
        case 4:
        case 17:
        case 19:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 35:
        case 36:
        case 37:
        case 38:
        case 39:
            set_field(key, v);
            break;
        case 7:
        case 8:
        case 10:
        case 14:
        case 15:
        case 16:
        case 18:
        case 21:
        case 33:
        case 34:
            set_field(key, padded_to_three(v));
            break;
        case 9:
            set_field(key, padded_to_three(v));
            g_settings.multi_system = is_on_char(char_at(v, 1));
            break;
        case 11:
            set_field(key, padded_to_three(v));
            g_settings.chain_on = is_on_char(char_at(v, 1));
            break;
        case 12: {
            char c = char_at(v, 0);
            g_settings.chain_delay = c >= '1' && c <= '5' ? static_cast<short>(c - '0') : 0;
            set_field(key, chain_delay_text(c));
            break;
        }
        case 13:
            set_field(key, v);
            g_settings.chain_break = is_on_char(char_at(v, 1));
            break;
        case 57:
            set_field(40, padded_to_three(v));
            break;
        case 61: {
            double x = leading_number(v);
            g_settings.ext_amp_rs = x > 10 || x < 0.001 ? 0.05 : x;
            break;
        }
        case 63: {
            double x = leading_number(v);
            g_settings.ext_amp_vout = x > 99 || x < 1 ? 14 : x;
            break;
        }
        case 66:
        case 67:
        case 68:
        case 69:
        case 70:
        case 71:
        case 85:
            set_field(key, on_or_off_padded(v));
            break;
        case 76: {
            set_field(key, v);
            int n = leading_int(v);
            g_settings.curve_style = n == 1 || n == 2 ? n : 1;
            break;
        }
        case 77: {
            set_field(key, v);
            int n = leading_int(v);
            g_settings.font_size_setting = n >= 0 && n <= 4 ? n : 0;
            break;
        }
        case 78: {
            set_field(key, v);
            int n = leading_int(v);
            g_settings.print_scheme = n == 0 || n == 1 ? n : 0;
            break;
        }
        case 81:
            set_field(key, on_or_off_as_is(v));
            break;
        case 82:
        case 83:
        case 84:
            g_settings.input_48v_on[key - 82] = is_on_char(char_at(v, 1));
            break;
        case 86:
            set_field(key, padded_to_three(v));
            g_settings.third_system = is_on_char(char_at(v, 1));
            break;
        case 87: {
            set_field(key, v);
            char c = char_at(v, 0);
            g_settings.noise_repeat_count = c >= '2' && c <= '4' ? c - '1' : 0;
            break;
        }
        default:
            break;  // keys the program does not keep
    }
}

bool is_number_key(int key) {
    return (key >= 44 && key <= 56) || key == 61 || key == 63;
}

std::string two_digits(int key) {
    return {static_cast<char>('0' + key / 10), static_cast<char>('0' + key % 10)};
}

// What the reader makes of a number key's value that is no number.
std::string number_text(int key) {
    if (key <= 50) return "0.00";
    if (key <= 56) return "38.08";
    return key == 61 ? "0.050" : "14.00";
}

std::string path_for_file(const char* path) {
    std::string out(path, strnlen(path, kPathSize));
    for (char& c : out)
        if (c == ' ') c = '&';
    return out;
}

std::string compose_sw_config() {
    std::string out;
    out.reserve(4096);
    auto line = [&](int key, std::string_view value) { append_key_line(out, key, value); };
    auto blank_or_empty = [](std::string_view f) { return f.empty() || f[0] == ' '; };

    for (int k : {0, 1}) line(k, field(k));
    line(2, path_for_file(g_settings.ref_path));
    line(3, path_for_file(g_settings.curve_file_path));
    line(4, field(4));
    for (int k = 7; k <= 11; ++k) line(k, field(k));
    static const char* const kDelay[] = {"OFF  ", "1    ", "2    ", "3    ", "4    ", "5    "};
    line(12,
         kDelay[g_settings.chain_delay >= 1 && g_settings.chain_delay <= 5 ? g_settings.chain_delay
                                                                           : 0]);
    for (int k = 13; k <= 19; ++k) line(k, field(k));
    line(21, field(21));
    for (int k = 22; k <= 28; ++k) line(k, blank_or_empty(field(k)) ? "ON " : field(k));
    line(29, blank_or_empty(field(29)) ? "3   " : field(29));
    line(30, blank_or_empty(field(30)) ? "ON  " : field(30));
    line(31, "OFF");
    line(32, path_for_file(g_settings.stat_path));
    line(33, field(33));
    line(34, field(34));
    for (int k = 35; k <= 38; ++k) {
        char c = char_at(field(k), 0);
        line(k, c == 'o' || c == 'O' ? field(k) : "OFF");
    }
    {
        char c = char_at(field(39), 0);
        line(39, c == 'a' || c == 'A' || c == 'u' || c == 'U' ? field(39) : "AVE ");
    }
    for (int k = 44; k <= 50; ++k)
        line(k, fixed(g_settings.gain_adjust[gain_adjust_slot(k)], 2, 2));
    for (int k = 51; k <= 56; ++k)
        line(k, fixed(g_settings.mic_sensitivity[mic_sensitivity_slot(k)], 5, 2));
    line(57, field(40));
    line(61, fixed(g_settings.ext_amp_rs, 2, 3));
    line(63, fixed(g_settings.ext_amp_vout, 2, 2));
    // The best fit over C2 is kept like the other best-fit choices.
    line(66, global_option_on(66) ? "ON " : "OFF");
    for (int k = 67; k <= 71; ++k) line(k, field(k));
    line(76, field(76));
    line(77, field(77));
    set_field(78, g_settings.print_scheme ? "1" : "0");
    line(78, field(78));
    line(81, field(81));
    for (int k = 82; k <= 84; ++k) line(k, g_settings.input_48v_on[k - 82] ? "ON " : "OFF");
    line(85, field(85));
    line(86, field(86));
    static const char* const kNoise[] = {"1    ", "2    ", "3    ", "4    "};
    line(87, g_settings.noise_repeat_count >= 0 && g_settings.noise_repeat_count <= 3
                 ? kNoise[g_settings.noise_repeat_count]
                 : "");
    return out;
}

}  // namespace

bool global_option_on(int k) {
    return is_on_char(g_settings.global_settings[k][1]);
}
int stat_sigma_multiple() {
    const char c = g_settings.global_settings[29][0];
    return c >= '2' && c <= '5' ? c - '0' : 3;
}
bool global_option_ext(int k) {
    return g_settings.global_settings[k][1] == 'X' || g_settings.global_settings[k][1] == 'x';
}
bool global_option_auto(int k) {
    return g_settings.global_settings[k][1] == 'U' || g_settings.global_settings[k][1] == 'u';
}

void read_sw_config(std::string_view home) {
    g_settings.curve_style = 1;
    g_settings.ext_amp_rs = 0.05;
    g_settings.ext_amp_vout = 14;
    for (float& g : g_settings.gain_adjust) g = 0;
    for (double& m : g_settings.mic_sensitivity) m = 0;
    for (int k : {31, 33, 34, 81}) set_field(k, "OFF");
    g_settings.print_scheme = 0;

    std::FILE* f = sys::open_file(home_file(home, kSwConfigFile), "r");
    if (!f) {
        show_fatal_error(kSwMissingFile);
        return;
    }
    const std::string path = home_file(home, kSwConfigFile);
    const FileDamage shape = check_key_file(sys::read_all(path).value_or(""));
    FileDamage values;
    int line = 0;
    TriplesEnd end = read_sw_triples(
        f, true,
        [&](int key, const std::string& value) {
            if (is_number_key(key) && !is_number_text(value)) {
                // Never a silent 0: the value a number out of range gets.
                apply_key(key, "");
                std::string problem = "line " + std::to_string(line) + ": the value " + value +
                                      " of p" + two_digits(key) + " cannot be read, " +
                                      number_text(key) + " is used";
                if (values.problems.empty() || values.problems.back() != problem)
                    values.problems.push_back(std::move(problem));
                return true;
            }
            apply_key(key, value);
            return true;
        },
        shape.last_line, &line);
    std::fclose(f);
    if (shape.any()) {
        // As a missing file: the program does not go on with half its settings
        // and writes nothing over the file.
        FileDamage all = shape;
        all.problems.insert(all.problems.end(), values.problems.begin(), values.problems.end());
        show_fatal_error(
            std::string("-glo 1, ERROR: ") + kSwConfigFile + " is damaged:\n" + all.lines() +
            kept_note(kSwConfigFile, keep_damaged_copy(home, kSwConfigFile)) +
            "\nMend it or put a good copy in its place, then start the program again.");
    } else if (end == TriplesEnd::MissingEquals) {
        show_fatal_error(kSwMissingEquals);
    } else {
        // A deviation count that names no multiplier means 3 everywhere, as
        // the writer stores an empty one.
        const char sigma = g_settings.global_settings[29][0];
        if (sigma < '2' || sigma > '5') set_field(29, "3   ");
        if (values.any())
            show_error(std::string("ERROR: ") + kSwConfigFile + " is damaged:\n" + values.lines() +
                       kept_note(kSwConfigFile, keep_damaged_copy(home, kSwConfigFile)));
    }
    if (g_settings.stat_path[0] == '\0' || g_settings.stat_path[0] == ' ' ||
        g_settings.stat_path[0] == '\n')
        copy_text(g_settings.stat_path, g_settings.curve_file_path);
}

void write_sw_config(std::string_view home) {
    log_global_settings_changes(home);
    replace_file_or_end(home, kSwConfigFile, compose_sw_config(),
                        "-glo 3, ERROR: no sw-config-file found ??",
                        "-glo 4, ERROR: write sw-config-file ??");
}
