#pragma once
// A fresh station folder as the program folder, the settings state at its
// start values, and helpers for the files in it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"
#include "settings/settings_state.h"

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        home = dir.path().string();
        reset_all_state();
    }
    void TearDown() override { reset_all_state(); }

    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }
    // A file of the shipped station folder, copied into the test's folder.
    void copy_from_station(const std::string& name) {
        std::filesystem::copy_file(
            std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path().parent_path() /
                "station" / name,
            dir / name, std::filesystem::copy_options::overwrite_existing);
    }

    // Lines joined with CR LF, as the program writes text files.
    static std::string crlf(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += l + "\r\n";
        return out;
    }

    sys::TempDir dir;
    std::string home;
};
