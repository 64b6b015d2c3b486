#include "app/read_repairs.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"

namespace changelog {
namespace {

bool known(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

void note_repairs(std::string_view home, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (!known(g_app.repairs_named, line) && !known(g_app.repairs_waiting, line))
            g_app.repairs_waiting.push_back(line);
    if (g_app.repair_log_open) write_repair_notes(home);
}

void write_repair_notes(std::string_view home) {
    g_app.repair_log_open = true;
    if (g_app.repairs_waiting.empty()) return;
    std::string text;
    for (const std::string& line : g_app.repairs_waiting) text += (text.empty() ? "" : "\n") + line;
    std::string why;
    if (!write_log_note(home, text, &why))
        show_error("The change log LOG\\V7_LOG.TXT cannot be written: " + why +
                   "\nIt was to name these values, read otherwise than their files hold them:\n" +
                   text);
    for (std::string& line : g_app.repairs_waiting) g_app.repairs_named.push_back(std::move(line));
    g_app.repairs_waiting.clear();
}

}  // namespace changelog
