#include "setupeditor/input_pairs.h"

namespace {

constexpr int kOtherChannels[4][2] = {{1, 3}, {0, 3}, {-1, -1}, {0, 1}};

// One message condition: `who` 3 = either other channel, 1 = the first,
// 2 = the second (in the order A, B, D); the input it is on.
struct Condition {
    int who;
    int input;
};
struct MessageRow {
    int count;
    Condition conditions[5];
};

// [channel A, B, D][input 1..6], tested in order; the last that applies is
// the one shown.
constexpr MessageRow kMessages[3][6] = {
    // Channel A (others B, D).
    {{1, {{3, 4}}},
     {4, {{3, 1}, {3, 4}, {3, 5}, {3, 3}}},
     {5, {{3, 1}, {3, 4}, {3, 6}, {2, 2}, {2, 5}}},
     {1, {{3, 1}}},
     {5, {{3, 1}, {3, 4}, {3, 2}, {1, 3}, {1, 6}}},
     {5, {{3, 1}, {3, 4}, {3, 3}, {2, 2}, {2, 5}}}},
    // Channel B (others A, D).
    {{5, {{3, 2}, {3, 4}, {3, 5}, {1, 3}, {1, 6}}},
     {1, {{3, 5}}},
     {5, {{3, 2}, {3, 5}, {3, 6}, {2, 1}, {2, 4}}},
     {5, {{3, 1}, {3, 2}, {3, 5}, {1, 3}, {1, 6}}},
     {1, {{3, 2}}},
     {4, {{3, 2}, {3, 5}, {2, 1}, {2, 4}}}},
    // Channel D (others A, B).
    {{5, {{3, 3}, {3, 4}, {3, 6}, {1, 2}, {1, 5}}},
     {5, {{3, 5}, {3, 3}, {3, 6}, {2, 1}, {2, 4}}},
     {1, {{3, 6}}},
     {5, {{3, 1}, {3, 3}, {3, 6}, {1, 2}, {1, 5}}},
     {5, {{3, 3}, {3, 2}, {3, 6}, {2, 1}, {2, 4}}},
     {1, {{3, 3}}}},
};

char channel_letter(int ch) {
    return static_cast<char>('A' + ch);
}

std::string release(int input, int ch) {
    return "Release input " + std::to_string(input) + " on Ch " + channel_letter(ch);
}

// The other input of an input's pair.
int partner(int input) {
    return input > 3 ? input - 3 : input + 3;
}

}  // namespace

int input_of(int code) {
    if (code >= 11 && code <= 13) return code - 10;
    if (code >= 21 && code <= 23) return code - 17;
    return 0;
}

int input_code(int input) {
    return input <= 3 ? 10 + input : 17 + input;
}

int mux_row(int code) {
    const int input = input_of(code);
    return input == 0 ? -1 : input - 1;
}

int pair_owner(int code) {
    const int input = input_of(code);
    if (input == 0) return -1;
    constexpr int kOwner[3] = {0, 1, 3};
    return kOwner[(input - 1) % 3];
}

bool on_own_pair(int ch, int code) {
    return pair_owner(code) == ch && ch != 2;
}

bool pair_used_by_other(int ch, const std::int16_t mux[4]) {
    if (ch == 2) return false;
    for (int o : kOtherChannels[ch])
        if (pair_owner(mux[o]) == ch) return true;
    return false;
}

std::string input_refusal(int ch, int input, const std::int16_t mux[4]) {
    if (ch == 2 || input < 1 || input > 6) return {};
    const int code = input_code(input);
    const int owner = pair_owner(code);
    // What blocks the choice, by the three rules; the channel and input of
    // the first cause found.
    int cause_ch = -1, cause_input = 0;
    for (int o : kOtherChannels[ch]) {
        const int on = input_of(mux[o]);
        const bool other_half = on == partner(input);
        const bool owner_away = o == owner && on != input;
        const bool on_own = owner != ch && pair_owner(mux[o]) == ch;
        if ((other_half || owner_away || on_own) && cause_ch < 0) {
            cause_ch = o;
            cause_input = on;
        }
    }
    if (cause_ch < 0) return {};

    const int* others = kOtherChannels[ch];
    const MessageRow& row = kMessages[ch == 3 ? 2 : ch][input - 1];
    std::string message;
    for (int i = 0; i < row.count; ++i) {
        const Condition& cond = row.conditions[i];
        const bool first = input_of(mux[others[0]]) == cond.input;
        const bool second = input_of(mux[others[1]]) == cond.input;
        if (cond.who == 3 && (first || second))
            message = release(cond.input, others[0]) + " or Ch " + channel_letter(others[1]);
        else if (cond.who == 1 && first)
            message = release(cond.input, others[0]);
        else if (cond.who == 2 && second)
            message = release(cond.input, others[1]);
    }
    // Where no condition of the table applies, the box names what blocks.
    if (message.empty()) message = release(cause_input, cause_ch);
    return message;
}
