// The selection fields' rules: digits right-aligned into the ranges, the
// count rule, the proposed file and the chosen type's padded name.

#include <gtest/gtest.h>

#include <utility>

#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "utility/select_rules.h"

namespace {

TEST(SelectRules, DigitFieldsAreRightAlignedWithZerosInFront) {
    struct Case {
        const char* text;
        int width;
        const char* stored;
    } cases[] = {
        {"123", 10, "0000000123"},
        {"", 16, "0000000000000000"},
        {"0301241000", 10, "0301241000"},
        {"12345678901234567", 16, "1234567890123456"},  // never longer than the field
    };
    for (const Case& c : cases)
        EXPECT_EQ(right_aligned_digits(c.text, c.width), c.stored) << c.text;
    EXPECT_EQ(digits_only("12a-3 4"), "1234");
}

TEST(SelectRules, ACountOutsideOneTo512000Is512000) {
    struct Case {
        const char* text;
        std::int64_t count;
    } cases[] = {{"1", 1}, {"512000", 512000}, {"0", 512000}, {"", 512000}, {"999999", 512000}};
    for (const Case& c : cases) EXPECT_EQ(select_count_value(c.text), c.count) << c.text;
}

// The data folder is proposed where the folder rule takes it.
TEST(SelectRules, TheProposedFileLiesInADataFolderWithADrive) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\DATA"));
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\V7\\DATA\\", "C:\\V7\\DATA\\v7m_stat.dat"},
        {"c:", "c:\\v7m_stat.dat"},
        {"DATA\\", "v7m_stat.dat"},
        {"", "v7m_stat.dat"},
        {"\\\\srv\\DATA\\", "v7m_stat.dat"},
        {"C:\\..\\DATA\\", "v7m_stat.dat"},
        {"Q:\\DATA\\", "v7m_stat.dat"},
    };
    for (const auto& [folder, proposed] : cases)
        EXPECT_EQ(default_stat_file_name(folder), proposed) << folder;
}

TEST(SelectRules, ATypeNameIsPaddedWithBlanksToTwelve) {
    const char name[13] = {'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(padded_type_name(name), "AB          ");
    EXPECT_EQ(padded_type_name("SPEAKER12345"), "SPEAKER12345");
}

}  // namespace
