/*
 * Turns the text of the driver list into name and backend pairs, and keeps a separate in-memory
 * table from backend keys to factories. Opening a driver takes both: find_backend maps the driver
 * name to a key, then make_backend maps that key to a factory and calls it. The list is read from
 * disk again at each lookup, while the table holds what register_backend put there earlier.
 */
#include "platform/audio/driver_list.h"

#include <cctype>
#include <string>
#include <utility>

#include "platform/audio/driver.h"

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/text_lines.h"

namespace audio {
namespace {

// Returns a view into the caller's text, which must outlive it. The casts are needed because
// isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The list is built on first use, so even a registration from a static initialiser finds it ready.
std::vector<std::pair<std::string, BackendFactory>>& backends() {
    static std::vector<std::pair<std::string, BackendFactory>> list;
    return list;
}

}  // namespace

std::vector<DriverEntry> parse_driver_list(std::string_view text,
                                           std::vector<std::string>* problems) {
    std::vector<DriverEntry> out;
    int line_no = 0;
    auto report = [&](std::string_view what, std::string_view line) {
        if (problems)
            problems->push_back("line " + std::to_string(line_no) + ": " + std::string(what) +
                                ": \"" + std::string(line) + "\"");
    };
    for (std::string_view raw : sys::text_lines(text)) {
        std::string_view line = trim(raw);
        // Counted before blank and comment lines are skipped, so reported numbers match the file.
        ++line_no;
        if (line.empty() || line.front() == '#') continue;
        // Driver names hold blanks but no '='; the last '=' separates.
        size_t eq = line.rfind('=');
        if (eq == std::string_view::npos) {
            report("no \"=\"", line);
            continue;
        }
        // From "Dev = 2 = usb" this takes the name "Dev = 2" and the backend "usb".
        std::string_view name = trim(line.substr(0, eq));
        std::string_view backend = trim(line.substr(eq + 1));
        if (name.empty() || backend.empty()) {
            report(name.empty() ? "no driver name" : "no backend", line);
            continue;
        }
        out.push_back({std::string(name), std::string(backend)});
    }
    return out;
}

std::vector<DriverEntry> read_driver_list(std::vector<std::string>* problems) {
    auto text = sys::read_all((sys::station_dir() / kDriverListFile).string());
    if (!text) return {};
    return parse_driver_list(*text, problems);
}

std::optional<std::string> find_backend(std::string_view name, std::vector<std::string>* problems) {
    name = trim(name);
    // With a name listed twice the first line wins. Problems are collected from the whole list,
    // even when the name is found.
    for (auto& e : read_driver_list(problems))
        if (e.name == name) return e.backend;
    return std::nullopt;
}

void register_backend(std::string_view key, BackendFactory make) {
    for (auto& [k, f] : backends())
        if (k == key) {
            // Replacing in place keeps each key unique, so make_backend can stop at its first
            // match.
            f = make;
            return;
        }
    backends().emplace_back(std::string(key), make);
}

std::unique_ptr<Driver> make_backend(std::string_view key, std::string_view name) {
    for (auto& [k, make] : backends())
        if (k == key) return make ? make(name) : nullptr;
    return nullptr;
}

}  // namespace audio
