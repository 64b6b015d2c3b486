#pragma once
// A copy of the shipped station folder as the program folder and current
// directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"

class StationCopy {
  public:
    StationCopy() {
        const auto shipped =
            std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path().parent_path() /
            "station";
        std::filesystem::copy(shipped, dir.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        dir.make_station();
        home = dir.path().string();
    }
    std::string get(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    sys::TempDir dir;
    std::string home;
};

// `text` with its first `from` replaced by `to`; a missing `from` fails the
// test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
