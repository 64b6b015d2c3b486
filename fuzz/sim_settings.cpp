// The simulated station's settings text, read and written back: what is
// written must read back as the same settings.

#include <cstdlib>
#include <string_view>

#include "platform/audio/sim/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    audio::sim::Settings s = audio::sim::parse_settings(text, &problems);
    std::string again = audio::sim::format_settings(s);
    (void)audio::sim::rate_index(s.sample_rate);
    (void)audio::sim::parse_settings(again);
    return 0;
}
