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

inline const sys::TempDir& station() {
    static const sys::TempDir* dir = [] {
        auto* d = new sys::TempDir;  // kept to the end: a harness may run until exit
        d->make_station();
        return d;
    }();
    return *dir;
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
