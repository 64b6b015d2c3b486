/*
 * Turns fixed-width stored text into usable strings: paths are cut within 254 bytes at the end
 * their field's rule gives, and type names go to the blank-filled key and back to the shown form.
 * Each function returns a new string.
 */
#include "typedb/text_fields.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "typedb/type_setup.h"

namespace {
constexpr std::size_t kStoredPathWidth = 254;
}

std::string trim_help_file(std::string_view stored) {
    std::string text(stored.substr(0, std::min(stored.size(), kStoredPathWidth)));
    text = text.substr(0, text.find('\0'));
    std::size_t end = text.size();
    // Going backwards, end moves to the leftmost blank seen before a dot stops the scan: "my
    // file.hlp  " gives "my file.hlp".
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '.') break;
        if (text[i] == ' ') end = i;
    }
    return text.substr(0, end);
}

std::string clean_stored_path(std::string_view stored) {
    std::array<char, kStoredPathWidth + 1> buf{};
    std::size_t n = std::min(stored.size(), kStoredPathWidth);
    std::memcpy(buf.data(), stored.data(), n);
    for (std::size_t i = 0; i + 1 < kStoredPathWidth; ++i) {
        if ((buf[i] == ' ' && buf[i + 1] == ' ') || buf[i] == '`') buf[i] = '\0';
    }
    char& last = buf[kStoredPathWidth - 1];
    if (last == ' ' || last == '`') last = '\0';
    return std::string(buf.data());
}

std::string padded_type_name(std::string_view name) {
    std::string out(name.substr(0, std::min(name.size(), name.find('\0'))));
    out.resize(TYPE_NAME_LEN, ' ');
    return out;
}

std::string shown_type_name(std::string_view name) {
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    // For a name of blanks alone, npos + 1 wraps to 0 and the result is empty.
    return std::string(name.substr(0, name.find_last_not_of(' ') + 1));
}
