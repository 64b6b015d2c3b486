#include "settings/key_repairs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace settings {
namespace {

// The writer pads some numbers ("%4d", " 128") and options ("ON ").
std::string_view without_blanks_around(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

}  // namespace

std::string repair_line(std::string_view file, const KeyValue& v) {
    char key[8];
    std::snprintf(key, sizeof key, "p%02d", v.key);
    const std::string read = v.read.empty() ? "\"\"" : v.read;
    return std::string(file) + ": " + key + " " + read + " is read as " +
           std::string(without_blanks_around(v.taken));
}

bool same_value(std::string_view read, std::string_view written) {
    read = without_blanks_around(read);
    written = without_blanks_around(written);
    return std::equal(read.begin(), read.end(), written.begin(), written.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

}  // namespace settings
