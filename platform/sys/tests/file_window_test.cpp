// A mapped window shows the file's bytes at any offset; a file cut short
// under it reads as zero bytes from its new end on instead of ending the
// program, while a bus error outside every window still ends it.

#include "platform/sys/file_window.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace {

std::vector<unsigned char> pattern(std::size_t n) {
    std::vector<unsigned char> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(1 + i % 251);
    return b;
}

std::FILE* write_file(const std::filesystem::path& p, const std::vector<unsigned char>& b) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return std::fopen(p.c_str(), "rb");
}

TEST(FileWindow, ShowsTheBytesAtAnyOffset) {
    sys::TempDir dir;
    const auto bytes = pattern(300000);
    std::FILE* f = write_file(dir / "a.dat", bytes);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys::file_version(f)->size, 300000u);
    sys::FileWindow w;
    // Inside a page, across pages, up to the end.
    for (std::int64_t offset : {0L, 1L, 4095L, 4097L, 123457L, 299000L}) {
        SCOPED_TRACE(offset);
        const std::int64_t length = 300000 - offset;
        ASSERT_TRUE(w.map(f, offset, length));
        EXPECT_EQ(w.offset(), offset);
        EXPECT_EQ(w.length(), length);
        EXPECT_TRUE(std::equal(w.data(), w.data() + length, bytes.begin() + offset));
        EXPECT_FALSE(w.cut());
    }
    w.unmap();
    EXPECT_FALSE(w.mapped());
    EXPECT_FALSE(w.map(nullptr, 0, 10));
    std::fclose(f);
}

TEST(FileWindow, AFileCutUnderTheWindowReadsAsZerosFromItsNewEnd) {
    sys::TempDir dir;
    const auto bytes = pattern(200000);
    std::FILE* f = write_file(dir / "a.dat", bytes);
    ASSERT_NE(f, nullptr);
    sys::FileWindow w, other;
    ASSERT_TRUE(w.map(f, 10, 199990));
    ASSERT_TRUE(other.map(f, 0, 5000));
    EXPECT_EQ(w.data()[0], bytes[10]);
    std::filesystem::resize_file(dir / "a.dat", 70000);
    // The page that holds the new end keeps what lies before it; every page
    // after it reads as zeros.
    std::vector<unsigned char> seen(w.data(), w.data() + w.length());
    EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + 69990, bytes.begin() + 10));
    const std::size_t page_end = (70000 + 4095) / 4096 * 4096 - 10;
    EXPECT_TRUE(std::all_of(seen.begin() + static_cast<long>(page_end), seen.end(),
                            [](unsigned char c) { return c == 0; }));
    EXPECT_TRUE(w.cut());
    EXPECT_FALSE(other.cut());
    EXPECT_EQ(sys::file_version(f)->size, 70000u);
    // A window mapped afresh is whole again.
    ASSERT_TRUE(w.map(f, 0, 70000));
    EXPECT_FALSE(w.cut());
    EXPECT_TRUE(std::equal(w.data(), w.data() + 70000, bytes.begin()));
    std::fclose(f);
}

// Only the windows' own faults are taken: any other still ends the program.
TEST(FileWindowDeathTest, ABusErrorOutsideEveryWindowStillEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    sys::TempDir dir;
    const auto bytes = pattern(100000);
    std::FILE* f = write_file(dir / "a.dat", bytes);
    ASSERT_NE(f, nullptr);
    sys::FileWindow w;
    ASSERT_TRUE(w.map(f, 0, 100000));  // the handler is in place
    const auto path = dir / "a.dat";
    EXPECT_DEATH(
        {
            void* p = ::mmap(nullptr, 100000, PROT_READ, MAP_SHARED, fileno(f), 0);
            std::filesystem::resize_file(path, 10);
            volatile unsigned char c = static_cast<const unsigned char*>(p)[90000];
            (void)c;
        },
        "");
    std::fclose(f);
}

}  // namespace
