/*
 * Turns what is typed in the selection dialogs into the fixed forms the selection uses:
 * zero-filled digit fields, a bounded count and a 12-character type name. The full-range setters
 * write their texts and counts straight into g_utility; the other functions only return a value.
 */
#include "utility/select_rules.h"

#include <cstdio>

#include "platform/sys/folder_rule.h"
#include "platform/sys/paths.h"
#include "utility/utility_state.h"

std::string digits_only(std::string_view text) {
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

std::string right_aligned_digits(std::string_view text, int width) {
    // Cutting to the width first keeps the subtraction below from going negative. "42" at width 5
    // gives "00042".
    std::string field(text.substr(0, static_cast<std::size_t>(width)));
    return std::string(static_cast<std::size_t>(width) - field.size(), '0') + field;
}

std::int64_t select_count_value(std::string_view text) {
    // Seven characters at most are read, so the conversion cannot overflow. "12a4" gives 124,
    // while "0" and "600000" both give 512000.
    const std::string d = digits_only(text.substr(0, 7));
    if (d.empty()) return kMaxSelectCount;
    const std::int64_t v = std::stoll(d);
    return v < 1 || v > kMaxSelectCount ? kMaxSelectCount : v;
}

void set_full_number_range() {
    std::snprintf(g_utility.select_number[0], sizeof g_utility.select_number[0], "%s",
                  kFullNumberStart);
    std::snprintf(g_utility.select_number[1], sizeof g_utility.select_number[1], "%s",
                  kFullNumberEnd);
    g_utility.select_number_count = kMaxSelectCount;
}

void set_full_date_range() {
    std::snprintf(g_utility.select_date[0], sizeof g_utility.select_date[0], "%s", kFullDateStart);
    std::snprintf(g_utility.select_date[1], sizeof g_utility.select_date[1], "%s", kFullDateEnd);
    g_utility.select_date_count = kMaxSelectCount;
}

std::string default_stat_file_name(const char* curve_file_path) {
    const std::string folder(curve_file_path);
    if (sys::is_drive_folder(folder)) return sys::join(folder, "v7m_stat.dat");
    // Any other folder text is dropped and the bare file name is proposed.
    return "v7m_stat.dat";
}

std::string padded_type_name(const char* name) {
    std::string n(12, ' ');
    bool ended = false;
    // Everything from the first NUL on stays blank. All 12 characters are read even after a NUL,
    // so the buffer must hold that many.
    for (int i = 0; i < 12; ++i) {
        if (name[i] == '\0') ended = true;
        if (!ended) n[static_cast<std::size_t>(i)] = name[i];
    }
    return n;
}
