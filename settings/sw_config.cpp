/*
 * Turns the key lines of the software configuration into g_settings and back into text. On
 * reading, read_sw_triples hands each key and value to apply_key, which stores a cleaned text
 * field, a derived number or flag, or both; damage is collected and reported once the file has
 * been read. On writing, compose_sw_config asks written_value for each key in ascending order.
 * Both directions share the number table and the slot functions, so a key added to one side needs
 * its counterpart on the other. The folder check and the option tests read what was stored and
 * change nothing.
 */
#include "settings/sw_config.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "app/read_repairs.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/file_damage.h"
#include "settings/global_changes.h"
#include "settings/key_repairs.h"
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
    // Cutting comes before padding: "ONLY" becomes "ONL", "ON" becomes "ON ", and a single
    // character stays as it is.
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
    // For example "ON" gives "ON ", "NO" stays "NO" and "yes" gives "OFF".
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

// The number keys: a value outside low..high reads as `otherwise`; the
// writer's format is "%W.Pf".
struct NumberKey {
    int first, last;
    double low, high, otherwise;
    int width, precision;
};
// Ranges must not overlap, since the first matching row wins, and each key covered here needs its
// own place in set_number and number_of.
constexpr NumberKey kNumberKeys[] = {
    {44, 50, -10, 10, 0, 2, 2},       // gain adjustments, dB
    {51, 56, 14, 74, 38.08, 5, 2},    // microphone sensitivities
    {61, 61, 0.001, 10, 0.05, 2, 3},  // external amplifier's Rs, ohm
    {63, 63, 1, 99, 14, 2, 2},        // external amplifier's output at 0 dB, volt
};

// Null means that the key is no number key, and the callers then treat its value as text.
const NumberKey* number_key(int key) {
    for (const NumberKey& n : kNumberKeys)
        if (key >= n.first && key <= n.last) return &n;
    return nullptr;
}

// Expects a key that number_key accepts: the last branch takes whatever is not a gain, a
// microphone or p61, which leaves p63. Gains are narrowed to float.
void set_number(int key, double x) {
    const int gain = gain_adjust_slot(key), mic = mic_sensitivity_slot(key);
    if (gain >= 0)
        g_settings.gain_adjust[gain] = static_cast<float>(x);
    else if (mic >= 0)
        g_settings.mic_sensitivity[mic] = x;
    else if (key == 61)
        g_settings.ext_amp_rs = x;
    else
        g_settings.ext_amp_vout = x;
}

// Mirror of set_number with the same precondition. The two must send a key to the same place, or a
// value read under one key would be written under another.
double number_of(int key) {
    const int gain = gain_adjust_slot(key), mic = mic_sensitivity_slot(key);
    if (gain >= 0) return g_settings.gain_adjust[gain];
    if (mic >= 0) return g_settings.mic_sensitivity[mic];
    return key == 61 ? g_settings.ext_amp_rs : g_settings.ext_amp_vout;
}

std::string number_text(const NumberKey& n, double x) {
    return fixed(x, n.width, n.precision);
}

// Number keys are settled first by the table, so the switch never sees 44 to 56, 61 or 63.
// Applying the same value twice gives the same settings, which matters because read_sw_triples
// repeats the last key at the end of the file.
void apply_key(int key, const std::string& v) {
    if (const NumberKey* n = number_key(key)) {
        const double x = leading_number(v);
        // The limits themselves are accepted: for p51 a 74 is kept and an 80 becomes 38.08. A text
        // read as 0 ends as the fallback in every row, because 0 is below the range or, for the
        // gains, is the fallback itself.
        set_number(key, x < n->low || x > n->high ? n->otherwise : x);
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
            // The first character decides: "3" gives a delay of 3 and the field "3 sec.", and "12"
            // gives a delay of 1. Anything outside '1' to '5' gives 0 and "OFF   ".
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
            // The value of p57 lives in field 40, and written_value fetches it from there. A p40
            // in the file is not kept, so the two cannot collide.
            set_field(40, padded_to_three(v));
            break;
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
            // The field keeps the text as read while curve_style gets a usable number: "5" leaves
            // "5" in the field and 1 in curve_style. sw_write_back bridges that difference.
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
            // p82 to p84 set flags 0 to 2 and leave their text fields alone; the writer makes its
            // text from the flags.
            g_settings.input_48v_on[key - 82] = is_on_char(char_at(v, 1));
            break;
        case 86:
            set_field(key, padded_to_three(v));
            g_settings.third_system = is_on_char(char_at(v, 1));
            break;
        case 87: {
            set_field(key, v);
            char c = char_at(v, 0);
            // The stored number is one less than the digit, as it is the index into kNoise in
            // written_value: '3' is stored as 2 and written as "3    ". Anything outside '2' to
            // '4' gives 0, which is written as "1    ".
            g_settings.noise_repeat_count = c >= '2' && c <= '4' ? c - '1' : 0;
            break;
        }
        default:
            break;  // keys the program does not keep
    }
}

std::string two_digits(int key) {
    // Holds for 0 to 99; 7 gives "07".
    return {static_cast<char>('0' + key / 10), static_cast<char>('0' + key % 10)};
}

std::string path_for_file(const char* path) {
    // The reader takes the file word by word, so a blank inside a path would end the value early.
    // "D:\MY DATA" is written as "D:\MY&DATA", and path_rule turns the '&' back. The length is
    // bounded by the array size, so a completely filled array is not read past its end.
    std::string out(path, strnlen(path, kPathSize));
    for (char& c : out)
        if (c == ' ') c = '&';
    return out;
}

bool blank_or_empty(std::string_view f) {
    return f.empty() || f[0] == ' ';
}

// The writer's text of a key; none for the keys it does not write.
std::optional<std::string> written_value(int k) {
    static const char* const kDelay[] = {"OFF  ", "1    ", "2    ", "3    ", "4    ", "5    "};
    static const char* const kNoise[] = {"1    ", "2    ", "3    ", "4    "};
    // The range tests run before the switch and win over it, so a case added below for a key
    // inside one of these ranges would not be reached.
    if (const NumberKey* n = number_key(k)) return number_text(*n, number_of(k));
    // An unset field is written as on here, whereas p35 to p38 fall back to OFF for a text that
    // does not start with 'o' or 'O'.
    if (k >= 22 && k <= 28) return std::string(blank_or_empty(field(k)) ? "ON " : field(k));
    if (k >= 35 && k <= 38) {
        const char c = char_at(field(k), 0);
        return std::string(c == 'o' || c == 'O' ? field(k) : "OFF");
    }
    if (k >= 82 && k <= 84) return g_settings.input_48v_on[k - 82] ? "ON " : "OFF";
    switch (k) {
        case 2:
            return path_for_file(g_settings.ref_path);
        case 3:
            return path_for_file(g_settings.curve_file_path);
        case 32:
            return path_for_file(g_settings.stat_path);
        case 12:
            // The guard keeps the index inside kDelay, so a delay outside 1 to 5 is written as
            // OFF. On reading, the first character of "3    " gives 3 again.
            return kDelay[g_settings.chain_delay >= 1 && g_settings.chain_delay <= 5
                              ? g_settings.chain_delay
                              : 0];
        case 29:
            return std::string(blank_or_empty(field(29)) ? "3   " : field(29));
        case 30:
            return std::string(blank_or_empty(field(30)) ? "ON  " : field(30));
        case 31:
            // apply_key does not keep p31, so the written value is the same whatever the file
            // held.
            return "OFF";
        case 39: {
            const char c = char_at(field(39), 0);
            return std::string(c == 'a' || c == 'A' || c == 'u' || c == 'U' ? field(39) : "AVE ");
        }
        case 57:
            return std::string(field(40));
        // The best fit over C2 is kept like the other best-fit choices.
        case 66:
            return global_option_on(66) ? "ON " : "OFF";
        case 78:
            return g_settings.print_scheme ? "1" : "0";
        case 87:
            return g_settings.noise_repeat_count >= 0 && g_settings.noise_repeat_count <= 3
                       ? kNoise[g_settings.noise_repeat_count]
                       : "";
        case 0:
        case 1:
        case 4:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 21:
        case 33:
        case 34:
        case 67:
        case 68:
        case 69:
        case 70:
        case 71:
        case 76:
        case 77:
        case 81:
        case 85:
        case 86:
            return std::string(field(k));
        // Keys that end here, such as p05 or p40, get no line, so the next write drops them from
        // the file.
        default:
            return std::nullopt;
    }
}

std::string compose_sw_config() {
    std::string out;
    out.reserve(4096);
    // written_value takes p78 from print_scheme, not from the field. Setting the field too keeps
    // the two in step for code that looks at field 78 afterwards.
    set_field(78, g_settings.print_scheme ? "1" : "0");
    for (int k = 0; k < kGlobalFieldCount; ++k)
        if (const std::optional<std::string> v = written_value(k)) append_key_line(out, k, *v);
    return out;
}

// How the writer puts back what the file gives: for the curve style and the
// font size, whose fields keep the value as read, the number the program
// uses.
WriteBack sw_write_back() {
    // The first function puts a given text into the writer's form: p61 "0.05" becomes "0.050" and
    // p76 "02" becomes "2", while text that is no number passes unchanged. The last one gives the
    // number in use for p76 and p77, where written_value returns the field as read.
    return {[](int key, const std::string& text) {
                if (const NumberKey* n = number_key(key); n && is_number_text(text))
                    return number_text(*n, leading_number(text));
                if ((key == 76 || key == 77) && is_whole_number_text(text))
                    return std::to_string(leading_int(text));
                return text;
            },
            written_value,
            [](int key) -> std::optional<std::string> {
                if (key == 76) return std::to_string(g_settings.curve_style);
                if (key == 77) return std::to_string(g_settings.font_size_setting);
                return std::nullopt;
            }};
}

}  // namespace

bool folder_keys_usable() {
    struct Folder {
        const char* key;
        const char* name;
        const char* path;
    };
    const Folder folders[] = {{"p02", "reference", g_settings.ref_path},
                              {"p03", "data", g_settings.curve_file_path},
                              {"p32", "results", g_settings.stat_path}};
    // The first refusal ends the loop, so the user sees one box at a time, in the order p02, p03,
    // p32.
    for (const Folder& f : folders) {
        // An empty text means that the folder is accepted; any other text is the reason, worded to
        // follow the folder in the message.
        const std::string why = sys::folder_refusal(f.path);
        if (why.empty()) continue;
        show_error(std::string("The ") + f.name + " folder \"" + f.path + "\" (" + f.key + " in " +
                   kSwConfigFile + ") " + why +
                   ".\nChoose another one under Path in the Global Menu.");
        return false;
    }
    return true;
}

bool global_option_on(int k) {
    // k is used directly as an index, here and in the two tests below, so it must be a field
    // number from 0 to kGlobalFieldCount - 1.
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
    // What is set here does not depend on the file naming its key. Other settings keep the value
    // they held before the call if the file does not give them, which matters when the file is
    // read again while the program runs.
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
    // The file is read twice: here as one text, to judge its form and find its last usable line,
    // and then word by word through f, which stops after that line. A text that cannot be read is
    // judged as an empty one.
    const FileDamage shape = check_key_file(sys::read_all(path).value_or(""));
    FileDamage values;
    int line = 0;
    GivenKeys given;
    read_sw_triples(
        f, true,
        [&](int key, const std::string& value) {
            if (const NumberKey* n = number_key(key);
                n && !value.empty() && !is_number_text(value)) {
                // Never a silent 0: the value a number out of range gets.
                apply_key(key, "");
                given.named_in_box(key);
                std::string problem = "line " + std::to_string(line) + ": the value " + value +
                                      " of p" + two_digits(key) + " cannot be read, " +
                                      number_text(*n, n->otherwise) + " is used";
                // The last key is applied again at the end of the file, so a bad value there would
                // be listed twice. The repeat carries the same line and text, so comparing with
                // the newest entry is enough to drop it.
                if (values.problems.empty() || values.problems.back() != problem)
                    values.problems.push_back(std::move(problem));
                // Returning true keeps the reading going, so that one box can list several bad
                // values.
                return true;
            }
            apply_key(key, value);
            return true;
        },
        shape.last_line, &line, &given);
    std::fclose(f);
    // A key without "=" is named wherever it stands and its line is not read;
    // the program goes on, as it does past a value it cannot read.
    const std::string no_equals = without_equals_message(kSwMissingEquals, kSwConfigFile, given);
    if (shape.any()) {
        // As a missing file: the program does not go on with half its settings
        // and writes nothing over the file.
        FileDamage all = shape;
        // Problems of form come first, then the bad values met during reading, so a single box
        // covers both.
        all.problems.insert(all.problems.end(), values.problems.begin(), values.problems.end());
        show_fatal_error(
            std::string("-glo 1, ERROR: ") + kSwConfigFile + " is damaged:\n" + all.lines() +
            kept_note(kSwConfigFile, keep_damaged_copy(home, kSwConfigFile)) +
            "\nMend it or put a good copy in its place, then start the program again.");
    } else {
        // A deviation count that names no multiplier means 3 everywhere, as
        // the writer stores an empty one.
        const char sigma = g_settings.global_settings[29][0];
        if (sigma < '2' || sigma > '5') set_field(29, "3   ");
        if (!no_equals.empty()) show_error(no_equals);
        if (values.any())
            show_error(std::string("ERROR: ") + kSwConfigFile + " is damaged:\n" + values.lines() +
                       kept_note(kSwConfigFile, keep_damaged_copy(home, kSwConfigFile)));
    }
    // Only a Results folder the file does not give follows the Data folder:
    // one it gives (" X" from "&X" too) is kept for the folder rule to judge.
    if (g_settings.stat_path[0] == '\0')
        copy_text(g_settings.stat_path, g_settings.curve_file_path);
    // A file of damaged form gets no repair entries; the Results folder has been filled in by then
    // all the same.
    if (shape.any()) return;
    changelog::note_repairs(home, repair_lines(kSwConfigFile, given, sw_write_back()));
}

void write_sw_config(std::string_view home) {
    // Composed first because the test for a file kept as it is needs the text, and because
    // composing brings field 78 up to date before the changes are logged.
    const std::string text = compose_sw_config();
    // A file the user keeps as it is gets no entry for changes it never holds.
    if (kept_unwritten(home, kSwConfigFile, text)) return;
    // The entry comes before the replacement, while the file on disk still holds the previous
    // values.
    log_global_settings_changes(home);
    replace_file_or_end(home, kSwConfigFile, text, "-glo 3, ERROR: no sw-config-file found ??",
                        "-glo 4, ERROR: write sw-config-file ??");
}
