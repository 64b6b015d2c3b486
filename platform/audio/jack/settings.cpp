/*
 * Turns the text of the settings file into a Settings value that starts as the defaults and is
 * overwritten key by key. Each line is trimmed, split at its first "=" and checked before anything
 * is stored, so a rejected line leaves the earlier value in place, and of two valid lines with one
 * key the later wins. Rejected lines that look meant for a port are reported separately, because
 * the driver's init refuses to open on those but only shows the others.
 */
#include "platform/audio/jack/settings.h"

#include <cctype>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/text_lines.h"

namespace audio::jack {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// JACK's limits on names, with its terminating zero.
constexpr std::size_t kMaxClientName = 63;
constexpr std::size_t kMaxPortName = 319;

bool is_port_name(std::string_view v) {
    // The first colon must have text on both sides: "system:capture_1" passes, ":x" and "system:"
    // do not. Later colons belong to the port's part.
    std::size_t colon = v.find(':');
    return colon != std::string_view::npos && colon > 0 && colon + 1 < v.size() &&
           v.size() <= kMaxPortName;
}

// The port setting a key names ("capture_3"), or nullptr.
std::string* port_setting(Settings& s, std::string_view key) {
    for (auto [prefix, ports] : {std::pair{std::string_view("capture_"), &s.capture},
                                 std::pair{std::string_view("playback_"), &s.playback}}) {
        // Exactly one character may follow the prefix, so "capture_10" is no match. "capture_3"
        // gives '3' - '1' = 2, the third element; "capture_0" gives -1 and "capture_7" gives 6,
        // and both end in nullptr.
        if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) continue;
        int ch = key.back() - '1';
        if (ch >= 0 && ch < kChannels) return &(*ports)[static_cast<std::size_t>(ch)];
    }
    return nullptr;
}

// A line meant for a port, however garbled.
bool is_port_key(std::string_view key) {
    // Looser than port_setting on purpose: "Capture_3" or "capture_9" sets nothing, yet must still
    // count as a port problem.
    std::string k;
    for (char c : key) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k.starts_with("capture") || k.starts_with("playback");
}

}  // namespace

Settings parse_settings(std::string_view text, std::vector<std::string>* problems,
                        std::vector<std::string>* port_problems) {
    Settings s;
    int line_no = 0;
    auto report = [&](const std::string& what, bool port = false) {
        std::string text = "line " + std::to_string(line_no) + ": " + what;
        // Copied here first, since the next line moves the text away.
        if (port && port_problems) port_problems->push_back(text);
        if (problems) problems->push_back(std::move(text));
    };
    for (std::string_view raw : sys::text_lines(text)) {
        std::string_view line = trim(raw);
        // Counted before blank and comment lines are skipped, so reported numbers include them.
        ++line_no;
        if (line.empty() || line.front() == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            report("no \"=\"", is_port_key(line));
            continue;
        }
        std::string key(trim(line.substr(0, eq)));
        std::string_view value = trim(line.substr(eq + 1));
        if (key == "server") {
            s.server = value;
        } else if (key == "client") {
            if (value.empty() || value.size() > kMaxClientName || value.find(':') != value.npos)
                report("client: not a client name: \"" + std::string(value) + "\"");
            else
                s.client = value;
        } else if (std::string* port = port_setting(s, key)) {
            if (!is_port_name(value))
                report(key + ": not a port name (client:port): \"" + std::string(value) + "\"",
                       true);
            else
                *port = value;
        } else {
            report("unknown key " + key, is_port_key(key));
        }
    }
    return s;
}

Settings read_settings_file(std::vector<std::string>* problems,
                            std::vector<std::string>* port_problems) {
    auto text = sys::read_all((sys::station_dir() / kSettingsFile).string());
    if (!text) return Settings{};
    return parse_settings(*text, problems, port_problems);
}

}  // namespace audio::jack
