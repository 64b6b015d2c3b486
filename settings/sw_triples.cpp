/*
 * Runs the words of the configuration file through a three-state machine that pairs a key with the
 * first word after its "=". Each pair goes to the caller's function, so the machine needs no
 * knowledge of what a key means. The helpers beside it turn single values into their stored form
 * and give bounded access to the text fields.
 */
#include "settings/sw_triples.h"

#include <cstring>

#include "settings/config_text.h"
#include "settings/key_repairs.h"
#include "settings/settings_state.h"

namespace settings {

std::string path_rule(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '&') c = ' ';
    // Any other folder is kept as the file holds it, never replaced by
    // another: the modes that would use one the folder rule refuses say so.
    if (out.empty()) out = std::string(1, current_drive_letter()) + ":";
    return out;
}

std::string chain_delay_text(char first) {
    if (first >= '1' && first <= '5') return std::string(1, first) + " sec.";
    return "OFF   ";
}

// The result is a view of the live setting, so text that must outlast a change of the field has to
// be copied.
std::string_view global_field(int k) {
    return {g_settings.global_settings[k],
            strnlen(g_settings.global_settings[k], kGlobalFieldSize)};
}

void read_sw_triples(std::FILE* f, bool reapply_last,
                     const std::function<bool(int, const std::string&)>& apply, int last_line,
                     int* value_line, GivenKeys* given) {
    enum { Idle, WaitEquals, WaitValue } state = Idle;
    int key = -1;
    bool key_has_equals = false;
    std::string value;
    std::string word;
    int line_of_value = 0;
    WordReader words(f);
    words.stop_after_line(last_line);
    while (words.next(kWholeWord, word)) {
        if (given) given->add(word, words.line());
        if (is_key_word(word)) {
            key = (word[1] - '0') * 10 + (word[2] - '0');
            key_has_equals = false;
            value.clear();
            state = WaitEquals;
        } else if (!word.empty() && word[0] == '=') {
            value.clear();
            if (state == WaitEquals) {
                state = WaitValue;
                key_has_equals = true;
            }
        } else if (state == WaitValue) {
            value = word;
            line_of_value = words.line();
            state = Idle;
            if (value_line) *value_line = line_of_value;
            if (!apply(key, value)) return;
        } else {
            // Such a word changes the held value alone: in "p04 = A B" the A is applied at once,
            // and B reaches `apply` at the end if p04 is the last key.
            value = word;
            line_of_value = words.line();
        }
    }
    // A last key with "=" but no value arrives here with an empty text, and this is its one call.
    if (key < 0 || !key_has_equals) return;
    if (value_line) *value_line = line_of_value;
    if (reapply_last) apply(key, value);
}

}  // namespace settings
