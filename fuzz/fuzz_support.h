#pragma once
// What the harnesses share: a station folder made once per process and
// input bytes put into a file.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/sys/temp_dir.h"

namespace fuzz {

// Removed at exit, so that replays in the test suite leave nothing behind; a
// harness that crashes keeps it for a look.
inline const sys::TempDir& station() {
    static const sys::TempDir dir;
    static const bool made = (dir.make_station(), true);
    (void)made;
    return dir;
}

// The station folder as the program folder ("home").
inline std::string home() {
    return station().path().string();
}

inline void put_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream(station().path() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
