#include "settings/sw_triples.h"

#include "settings/config_text.h"

namespace settings {

TriplesEnd read_sw_triples(std::FILE* f, bool reapply_last,
                           const std::function<bool(int, const std::string&)>& apply) {
    constexpr std::size_t kWordChars = 260;
    enum { Idle, WaitEquals, WaitValue } state = Idle;
    int key = -1;
    bool key_has_equals = false;
    std::string value;
    std::string word;
    WordReader words(f);
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (words.next(kWordChars, word)) {
        if (word.size() >= 3 && (word[0] == 'p' || word[0] == 'P') && is_digit(word[1]) &&
            is_digit(word[2])) {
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
            state = Idle;
            if (!apply(key, value)) return TriplesEnd::Stopped;
        } else {
            value = word;
        }
    }
    if (key < 0) return TriplesEnd::End;
    if (!key_has_equals) return TriplesEnd::MissingEquals;
    if (reapply_last) apply(key, value);
    return TriplesEnd::End;
}

}  // namespace settings
