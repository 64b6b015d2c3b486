// One holder per folder: a second taker learns who holds it, a release or
// the end of the holder lets the next one in, and a file left behind by a
// holder that is gone is taken over.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/sys/folder_lock.h"
#include "platform/sys/temp_dir.h"

namespace {

using sys::FolderLock;

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kName = "Z950.LCK";

TEST(FolderLock, SecondTakerLearnsTheHolderUntilItLetsGo) {
    sys::TempDir dir;
    const std::string me = std::to_string(sys::process_id()) + "\n";
    FolderLock first, second;
    ASSERT_EQ(first.take(dir.path(), kName), FolderLock::Outcome::taken);
    EXPECT_EQ(bytes_of(dir / kName), me);
    EXPECT_EQ(second.take(dir.path(), kName), FolderLock::Outcome::held);
    EXPECT_EQ(second.holder(), sys::process_id());
    EXPECT_FALSE(second.held());

    first.release();
    EXPECT_FALSE(std::filesystem::exists(dir / kName));
    EXPECT_EQ(second.take(dir.path(), kName), FolderLock::Outcome::taken);
    {
        FolderLock third;
        EXPECT_EQ(third.take(dir.path(), kName), FolderLock::Outcome::held);
    }
    EXPECT_TRUE(second.held()) << "a taker that did not get it lets nothing go";
}

TEST(FolderLock, FileOfAHolderThatIsGoneIsTakenOver) {
    for (const char* left : {"999999\n", "", "not a number"}) {
        sys::TempDir dir;
        std::ofstream(dir / kName, std::ios::binary) << left;
        FolderLock lock;
        EXPECT_EQ(lock.take(dir.path(), kName), FolderLock::Outcome::taken) << left;
        EXPECT_EQ(bytes_of(dir / kName), std::to_string(sys::process_id()) + "\n") << left;
    }
}

// A holder in another process that ends without letting go (killed): its
// file stays, its hold does not.
TEST(FolderLock, HolderKilledLeavesAFileThatIsTakenOver) {
    sys::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        const char taken = lock.take(dir.path(), kName) == FolderLock::Outcome::taken ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        for (;;) ::pause();
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    FolderLock lock;
    EXPECT_EQ(lock.take(dir.path(), kName), FolderLock::Outcome::held);
    EXPECT_EQ(lock.holder(), child);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(bytes_of(dir / kName), std::to_string(child) + "\n");
    EXPECT_EQ(lock.take(dir.path(), kName), FolderLock::Outcome::taken);
    EXPECT_EQ(bytes_of(dir / kName), std::to_string(sys::process_id()) + "\n");
}

TEST(FolderLock, FolderThatCannotHoldTheFileFailsWithTheReason) {
    sys::TempDir dir;
    FolderLock lock;
    EXPECT_EQ(lock.take(dir / "gone", kName), FolderLock::Outcome::failed);
    EXPECT_EQ(lock.reason(), "No such file or directory");
    EXPECT_FALSE(lock.held());
}

}  // namespace
