/*
 * Prepares a temporary station for tests of the statistics utility and replaces two of its links
 * with lambdas that leave their results in the globals below. After SetUp a test can write a
 * statistics file itself, or hand bytes to open, which writes them and opens them through the
 * global g_utility.stat_file. frames_of and bytes_without work on plain byte strings, so a test
 * can work out the expected file without the code under test.
 */
#pragma once
// A station folder with the program folder C:\V7, the curve buffers, the
// Utility mode's state reset and its links answering as a test watches them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"
#include "utility/links.h"
#include "utility/stat_reader.h"
#include "utility/testing/stat_file_builder.h"
#include "utility/utility_state.h"

namespace utility_test {

inline int g_ai_deleted = 0;
inline std::string g_ai_deleted_type;
inline float g_test_frequencies[SYSTEM_COUNT][MAX_POINTS];

// Independent of the program's readers: the frames of a statistics file as
// offset and size, zero bytes between them skipped.
struct Frame {
    // The size counts from the frame's first byte, header included, so offset + size is where the
    // search for the next frame starts.
    std::int64_t offset, size;
    std::string name;
};
inline std::vector<Frame> frames_of(const std::string& b) {
    std::vector<Frame> out;
    std::size_t at = 0;
    // Low byte first; the unsigned casts keep bytes from 0x80 up from sign-extending into the
    // result.
    auto u16 = [&](std::size_t p) {
        return static_cast<int>(static_cast<unsigned char>(b[p]) |
                                static_cast<unsigned char>(b[p + 1]) << 8);
    };
    for (;;) {
        while (at < b.size() && b[at] == 0) ++at;
        if (at + 2 > b.size()) break;
        const int kind = u16(at);
        std::int64_t size;
        if (kind == 21 || kind == 30 || kind == 31 || kind == 32) {
            size = u16(at + 2);
            out.push_back({static_cast<std::int64_t>(at), size, b.substr(at + 4, 12)});
        } else {
            if (at + 30 > b.size()) break;
            // With 10 in the word at 26 and 2 in the word at 28, the frame takes 30 + 2 * (2 * 10
            // + 6) = 82 bytes.
            size = 30 + static_cast<std::int64_t>(u16(at + 28)) * (2 * u16(at + 26) + 6);
            out.push_back({static_cast<std::int64_t>(at), size, b.substr(at, 12)});
        }
        // A zero size would leave `at` in place and loop forever.
        if (size <= 0) break;
        at += static_cast<std::size_t>(size);
    }
    return out;
}

// `bytes` without the records `taken` (by their place in `records`), every
// byte between them kept.
inline std::string bytes_without(const std::string& bytes,
                                 const std::vector<std::pair<std::int64_t, std::int64_t>>& records,
                                 const std::vector<int>& taken) {
    std::string rest;
    std::int64_t at = 0;
    // `taken` must ascend without repeats: a record behind `at` makes the length negative, which
    // substr takes as a huge count.
    for (int i : taken) {
        rest += bytes.substr(at, records[i].first - at);
        at = records[i].first + records[i].second;
    }
    return rest + bytes.substr(at);
}

class UtilityTest : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\V7"));
        std::strcpy(g_app.home_path, "C:\\V7");
        for (double& m : g_settings.mic_sensitivity) m = 38.08;
        std::memset(g_settings.global_settings, ' ', sizeof g_settings.global_settings);
        g_ai_deleted = 0;
        g_ai_deleted_type.clear();
        g_utility_links.delete_ai_type = [](const char* name) {
            ++g_ai_deleted;
            g_ai_deleted_type = name;
            return std::int16_t{0};
        };
        g_utility_links.plan_point_frequencies = [](const LoadedType&, std::int16_t start,
                                                    std::int32_t end, std::int16_t points,
                                                    std::int16_t s) {
            // A refused range returns 1 and leaves the table as it was. Otherwise the points are
            // evenly spaced with both ends included: 100 to 1100 in 5 points gives 100, 350, 600,
            // 850, 1100. A single point gets `start`, which avoids dividing 0 by 0.
            if (start < 1 || end <= start || points < 1 || points > MAX_POINTS) return 1;
            for (int i = 0; i < points; ++i)
                g_test_frequencies[s][i] = static_cast<float>(
                    start + (end - start) * (points > 1 ? i / (points - 1.0) : 0));
            return 0;
        };
        g_curve_links.point_frequency_table = g_test_frequencies;
        set_type("TYPE1");
    }
    void TearDown() override { TypeDbState::TearDown(); }
    static void set_type(const char* name) {
        // strncpy adds no terminator to a twelve-character name, so the zeroed field has to supply
        // it.
        std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
        std::strncpy(g_typedb.loaded.type_name[0], name, 12);
    }
    static void write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(sys::write_all(path, bytes));
    }
    static std::string read(const std::string& path) {
        // The marker keeps an absent file distinct from an empty one in a comparison.
        return sys::read_all(path).value_or(std::string("<missing>"));
    }
    // Opens `bytes` as the statistics file.
    StatInput& open(const std::string& bytes) {
        write(kStat, bytes);
        // EXPECT rather than ASSERT, which needs a function returning void.
        EXPECT_TRUE(g_utility.stat_file.open(kStat));
        return g_utility.stat_file;
    }

    static constexpr const char* kStat = "C:\\V7\\V7M_STAT.DAT";
    static constexpr const char* kTarget = "C:\\V7\\v7m_xtr.dat";
    sys::TempDir dir;
    BoxScript boxes;
};

}  // namespace utility_test
