#pragma once
// The list of installed audio drivers: drivers.txt in the station folder,
// one "driver name = backend" line each, '#' starting a comment line. The
// backends named there register themselves under their key; the host knows
// them only through this list.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

class Driver;

inline constexpr const char* kDriverListFile = "drivers.txt";

struct DriverEntry {
    std::string name;
    std::string backend;
};

// Lines it cannot use are skipped and described in `problems` ("line 3: ...").
std::vector<DriverEntry> parse_driver_list(std::string_view text,
                                           std::vector<std::string>* problems = nullptr);
// The entries of the station's list; empty when the file is missing.
std::vector<DriverEntry> read_driver_list(std::vector<std::string>* problems = nullptr);
// The backend listed for `name` (exact name, surrounding blanks ignored).
std::optional<std::string> find_backend(std::string_view name,
                                        std::vector<std::string>* problems = nullptr);

// Makes a backend's driver for the driver `name`; nullptr when it cannot be
// loaded.
using BackendFactory = std::unique_ptr<Driver> (*)(std::string_view name);
// Registering a key again replaces its factory. Foreground only.
void register_backend(std::string_view key, BackendFactory make);
// nullptr when no backend is registered under `key` or it cannot be loaded.
std::unique_ptr<Driver> make_backend(std::string_view key, std::string_view name);

}  // namespace audio
