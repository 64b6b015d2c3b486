#pragma once
// The list of installed audio drivers: drivers.txt in the station folder,
// one "driver name = backend" line each, '#' starting a comment line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

inline constexpr const char* kDriverListFile = "drivers.txt";

struct DriverEntry {
    std::string name;
    std::string backend;
};

std::vector<DriverEntry> parse_driver_list(std::string_view text);
// The entries of the station's list; empty when the file is missing.
std::vector<DriverEntry> read_driver_list();
// The backend listed for `name` (exact name, surrounding blanks ignored).
std::optional<std::string> find_backend(std::string_view name);

}  // namespace audio
