#pragma once
// The text of a file of the shipped station folder, for tests that check
// what the station ships. Test programs only: their build writes Z950_SOURCE_DIR.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "platform/sys/testing/build_paths.h"

namespace audio::testing {

// Empty when the file cannot be read.
inline std::string station_file(const char* name) {
    const auto path = std::filesystem::path(Z950_SOURCE_DIR) / "station" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace audio::testing
