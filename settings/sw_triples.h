#pragma once
// The word-by-word reading of Z950-SW.CFG shared by its reader and by the
// global-settings change entries: key, "=", value, in any order of lines.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace settings {

class GivenKeys;

inline constexpr const char* kSwConfigFile = "Z950-SW.CFG";
inline constexpr const char* kSwMissingFile = "-glo 1, ERROR: no sw-config-file found ??";
inline constexpr const char* kSwMissingEquals = "-glo 1, ERROR: Missing '=' in sw-config-file ??";

// The path rule of p02, p03 and p32: '&' reads as a blank; an empty path is
// the current drive ("C:").
std::string path_rule(std::string_view value);

// Field k of g_settings.global_settings as text.
std::string_view global_field(int k);
// 'N' or 'n', the second character of an option that is on.
inline bool is_on_char(char c) {
    return c == 'N' || c == 'n';
}
// The slot of g_settings.gain_adjust that p44..p50 set (p50 skips slot 6),
// and of mic_sensitivity for p51..p56; -1 for any other key.
inline int gain_adjust_slot(int key) {
    if (key < 44 || key > 50) return -1;
    return key == 50 ? 7 : key - 44;
}
inline int mic_sensitivity_slot(int key) {
    return key >= 51 && key <= 56 ? key - 51 : -1;
}
// The p12 field for the first character of its value: "1 sec." .. "5 sec.",
// else "OFF   ".
std::string chain_delay_text(char first);

// Calls `apply` (key number 0..99, value) for every complete triple; it
// returns false to stop reading. With `reapply_last`, the end of the file
// applies the last key once more with the value held then, when that key has
// its "=" (a key without one is not read, wherever it stands). Words after
// `last_line` (when not -1) are not read; `value_line`, when given, holds the
// line of the value at each call; `given`, when given, collects every word
// read, before the call it completes.
void read_sw_triples(std::FILE* f, bool reapply_last,
                     const std::function<bool(int key, const std::string& value)>& apply,
                     int last_line = -1, int* value_line = nullptr, GivenKeys* given = nullptr);

}  // namespace settings
