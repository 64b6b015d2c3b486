// A mapped window shows the file's bytes at any offset; a file cut short
// under it reads as zero bytes from its new end on instead of ending the
// program, while a bus error outside every window still ends it.

#include "platform/sys/file_window.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/eventually.h"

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

// The kilobytes of the mapping that holds `at` that the process has mapped
// in its page tables (its Rss), -1 when none holds it.
long mapped_kb(const void* at) {
    std::FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    const auto want = reinterpret_cast<std::uintptr_t>(at);
    char line[512];
    bool inside = false;
    long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx ", &begin, &end) == 2 && std::strchr(line, ':') &&
            std::strchr(line, '-') < std::strchr(line, ' ')) {
            inside = want >= begin && want < end;
            continue;
        }
        if (inside && std::sscanf(line, "Rss: %ld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return inside ? kb : -1;
}

bool populate_supported() {
#ifdef MADV_POPULATE_READ
    void* p = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool ok = p != MAP_FAILED && ::madvise(p, 4096, MADV_POPULATE_READ) == 0;
    if (p != MAP_FAILED) ::munmap(p, 4096);
    return ok;
#else
    return false;
#endif
}

// A window mapped ahead: its thread maps the pages that nobody has read yet,
// the bytes are the file's while it does, and a new window or its end stops
// the thread, at any point of its way.
TEST(FileWindow, AWindowMappedAheadHasItsPagesMappedByItsThread) {
    if (!populate_supported()) GTEST_SKIP() << "the system cannot map pages ahead";
    sys::TempDir dir;
    const std::size_t size = (6 << 20) + 12345;
    const auto bytes = pattern(size);
    std::FILE* f = write_file(dir / "a.dat", bytes);
    ASSERT_NE(f, nullptr);
    sys::FileWindow w;
    for (std::int64_t offset : {0L, 4097L, 1234567L}) {
        SCOPED_TRACE(offset);
        const auto length = static_cast<std::int64_t>(size) - offset;
        ASSERT_TRUE(w.map(f, offset, length, true));
        EXPECT_TRUE(std::equal(w.data(), w.data() + length, bytes.begin() + offset));
    }
    // Windows taken one after another, each before its thread is done.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(w.map(f, (i % 7) * 4096, 1 << 20, true));
    // Nothing read: the pages are mapped all the same, the last of them
    // after at most a few seconds of a machine that others share.
    ASSERT_TRUE(w.map(f, 0, static_cast<std::int64_t>(size), true));
    const long whole_kb = static_cast<long>((size + 4095) / 4096 * 4);
    long kb = 0;
    sys::testing::eventually([&] { return (kb = mapped_kb(w.data())) >= whole_kb; }, 30000, {}, 10);
    EXPECT_EQ(kb, whole_kb);
    w.unmap();
    EXPECT_EQ(mapped_kb(w.data()), -1);
    std::fclose(f);
}

// A child forked while the thread of a window lives (a crash table's
// child, say) ends that window without the thread, which it does not have.
TEST(FileWindow, AChildForkedWhileAWindowIsMappedAheadEndsTheWindow) {
    sys::TempDir dir;
    const std::size_t size = 8 << 20;
    const auto bytes = pattern(size);
    std::FILE* f = write_file(dir / "a.dat", bytes);
    ASSERT_NE(f, nullptr);
    sys::FileWindow w;
    ASSERT_TRUE(w.map(f, 0, static_cast<std::int64_t>(size), true));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool same = w.data()[size - 1] == bytes[size - 1];
        const bool again = w.map(f, 4096, 1 << 20);
        w.unmap();
        ::_exit(same && again ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    // A child that waits for a thread it lacks never ends: ended after a
    // minute, it fails.
    int status = 0;
    pid_t ended = 0;
    sys::testing::eventually([&] { return (ended = ::waitpid(pid, &status, WNOHANG)) != 0; }, 60000,
                             {}, 10);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    w.unmap();
    std::fclose(f);
}

// The file cut short while the thread maps its pages: the thread stops at
// the new end, and the reader sees the cut as without it.
TEST(FileWindow, AFileCutWhileItsPagesAreMappedAheadReadsAsZerosFromItsNewEnd) {
    sys::TempDir dir;
    const std::size_t size = 4 << 20;
    const auto bytes = pattern(size);
    std::FILE* f = write_file(dir / "a.dat", bytes);
    ASSERT_NE(f, nullptr);
    sys::FileWindow w;
    ASSERT_TRUE(w.map(f, 0, static_cast<std::int64_t>(size), true));
    std::filesystem::resize_file(dir / "a.dat", 70000);
    std::vector<unsigned char> seen(w.data(), w.data() + w.length());
    EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + 70000, bytes.begin()));
    const std::size_t page_end = (70000 + 4095) / 4096 * 4096;
    EXPECT_TRUE(std::all_of(seen.begin() + static_cast<long>(page_end), seen.end(),
                            [](unsigned char c) { return c == 0; }));
    EXPECT_TRUE(w.cut());
    w.unmap();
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
