/*
 * Collects repair lines in g_app.repairs_waiting until write_repair_notes runs, which puts them
 * into the change log or the error box and moves their texts to g_app.repairs_named. That first
 * run also sets repair_log_open, after which note_repairs writes at once. A text found in either
 * list is not taken again.
 */
#include "app/read_repairs.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "platform/sys/files.h"

namespace changelog {
namespace {

bool known(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool waiting(const std::string& line) {
    return std::any_of(g_app.repairs_waiting.begin(), g_app.repairs_waiting.end(),
                       [&](const RepairLine& w) { return w.text == line; });
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The last line of the log about `subject` ("Z950-SW.CFG: p76", not p761),
// without its line end; empty when there is none.
std::string_view last_line_about(std::string_view log, std::string_view subject) {
    // `at` bounds the search, so each round looks strictly before the last hit. For subject "p76"
    // a hit inside "p761" is passed over, as a digit follows it.
    for (std::size_t at = log.size(); at > 0;) {
        const std::size_t found = log.rfind(subject, at - 1);
        if (found == std::string_view::npos) break;
        const std::size_t after = found + subject.size();
        const bool line_start = found == 0 || log[found - 1] == '\n' || log[found - 1] == '\r';
        if (line_start && (after == log.size() || !is_digit(log[after]))) {
            const std::size_t end = log.find_first_of("\r\n", found);
            return log.substr(found, end == std::string_view::npos ? end : end - found);
        }
        if (found == 0) break;
        at = found;
    }
    return {};
}

// Kept lines the change log already holds as its last word on their subject.
void drop_kept_lines_named_before(std::string_view home) {
    auto& lines = g_app.repairs_waiting;
    if (std::none_of(lines.begin(), lines.end(), [](const RepairLine& l) { return l.kept; }))
        return;
    // A log that cannot be read counts as empty, so the kept lines stay waiting and are named.
    const std::string log = sys::read_all(log_file_path(home, kLogFileName)).value_or("");
    std::erase_if(lines, [&](const RepairLine& l) {
        if (!l.kept || last_line_about(log, l.subject) != l.text) return false;
        // Counted as named although nothing was written, so a later read in this run does not
        // queue it again.
        g_app.repairs_named.push_back(l.text);
        return true;
    });
}

}  // namespace

void note_repairs(std::string_view home, const std::vector<RepairLine>& lines) {
    // Lines pushed earlier in this loop are seen by waiting(), so a text repeated within `lines`
    // is queued once.
    for (const RepairLine& line : lines)
        if (!known(g_app.repairs_named, line.text) && !waiting(line.text))
            g_app.repairs_waiting.push_back(line);
    if (g_app.repair_log_open) write_repair_notes(home);
}

void note_repairs(std::string_view home, const std::vector<std::string>& lines) {
    std::vector<RepairLine> repairs;
    // The text serves as its own subject; with kept false the log is not searched for it.
    for (const std::string& line : lines) repairs.push_back({line, line, false});
    note_repairs(home, repairs);
}

void write_repair_notes(std::string_view home) {
    g_app.repair_log_open = true;
    drop_kept_lines_named_before(home);
    if (g_app.repairs_waiting.empty()) return;
    std::string text;
    for (const RepairLine& line : g_app.repairs_waiting)
        text += (text.empty() ? "" : "\n") + line.text;
    std::string why;
    if (!write_log_note(home, text, &why))
        show_error("The change log LOG\\V7_LOG.TXT cannot be written: " + why +
                   "\nIt was to name these values, read otherwise than their files hold them:\n" +
                   text);
    // Reached after the log or after the box, so a failed write does not name the lines again. The
    // texts are moved out, hence the clear that follows.
    for (RepairLine& line : g_app.repairs_waiting)
        g_app.repairs_named.push_back(std::move(line.text));
    g_app.repairs_waiting.clear();
}

}  // namespace changelog
