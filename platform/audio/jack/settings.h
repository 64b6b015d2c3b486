#pragma once
// Settings of the JACK backend: jack.txt in the station folder, "key = value"
// lines, '#' starting a comment line. They name the server to join, the
// program's client name and the ports its six inputs and six outputs are
// connected to.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace audio::jack {

inline constexpr int kChannels = 6;
inline constexpr const char* kSettingsFile = "jack.txt";

struct Settings {
    std::string server;  // empty: the default server
    std::string client = "z950";
    // The ports that feed inputs 1..6 and those that outputs 1..6 feed.
    std::array<std::string, kChannels> capture{"system:capture_1", "system:capture_2",
                                               "system:capture_3", "system:capture_4",
                                               "system:capture_5", "system:capture_6"};
    std::array<std::string, kChannels> playback{"system:playback_1", "system:playback_2",
                                                "system:playback_3", "system:playback_4",
                                                "system:playback_5", "system:playback_6"};

    bool operator==(const Settings&) const = default;
};

// Reads the text of jack.txt, starting from the defaults. Lines it cannot
// use are skipped and described in `problems`; those meant for a port
// (capture_N, playback_N, or a key that begins so) also in `port_problems`.
Settings parse_settings(std::string_view text, std::vector<std::string>* problems = nullptr,
                        std::vector<std::string>* port_problems = nullptr);
// Reads the station's file; the defaults when it is missing.
Settings read_settings_file(std::vector<std::string>* problems = nullptr,
                            std::vector<std::string>* port_problems = nullptr);

}  // namespace audio::jack
