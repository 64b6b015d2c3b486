/*
 * Gathers the lines about changed settings values and writes each to the change log once a run.
 * note_repairs queues new lines in g_settings; write_repair_notes opens the log for the run,
 * writes the queue as one entry and moves it to the logged lines.
 */
#include "settings/read_repairs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/change_log_file.h"
#include "settings/settings_state.h"

namespace settings {
namespace {

// The writer pads some numbers ("%4d", " 128") and options ("ON ").
std::string_view without_blanks_around(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

bool known(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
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
    // Unequal lengths never match, as both ends are given.
    return std::equal(read.begin(), read.end(), written.begin(), written.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

void note_repairs(std::string_view home, const std::vector<std::string>& lines) {
    // Checking the waiting lines too catches a line that appears twice in one call.
    for (const std::string& line : lines)
        if (!known(g_settings.repairs_logged, line) && !known(g_settings.repairs_waiting, line))
            g_settings.repairs_waiting.push_back(line);
    if (g_settings.repair_log_open) write_repair_notes(home);
}

void write_repair_notes(std::string_view home) {
    // Set before the check for an empty queue, so that lines noted later are written at once even
    // if none wait now.
    g_settings.repair_log_open = true;
    if (g_settings.repairs_waiting.empty()) return;
    std::string text;
    for (const std::string& line : g_settings.repairs_waiting)
        text += (text.empty() ? "" : "\n") + line;
    // A log that cannot take the lines gets them again with the next ones.
    if (!changelog::write_log_note(home, text)) return;
    // Reached only after a successful write; after a failure the queue stays whole for the next
    // attempt.
    for (std::string& line : g_settings.repairs_waiting)
        g_settings.repairs_logged.push_back(std::move(line));
    g_settings.repairs_waiting.clear();
}

}  // namespace settings
