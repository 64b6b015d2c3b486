#include "platform/sys/sync_batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace {

// A pipe takes writes but no sync: it stands for a file whose sync fails.
struct Pipe {
    Pipe() {
        int fds[2] = {-1, -1};
        if (::pipe(fds) == 0) {
            read_end = fds[0];
            out = ::fdopen(fds[1], "w");
        }
    }
    ~Pipe() {
        if (out) std::fclose(out);
        if (read_end >= 0) ::close(read_end);
    }
    int read_end = -1;
    std::FILE* out = nullptr;
};

class SyncBatchTest : public ::testing::Test {
  protected:
    void SetUp() override { dir.make_station(); }
    sys::TempDir dir;
};

TEST_F(SyncBatchTest, WithoutABatchEveryFlushSyncsAtOnce) {
    Pipe p;
    ASSERT_TRUE(p.out);
    std::fputs("x", p.out);
    EXPECT_FALSE(sys::flush_in_batch(p.out)) << "the failed sync is the flush's own";
    EXPECT_TRUE(sys::finish_open_batch().empty());
}

TEST_F(SyncBatchTest, ABatchSyncsWhatItTookAtItsFinishAndNamesAFailure) {
    std::FILE* a = sys::open_file("A.TXT", "a");
    ASSERT_TRUE(a);
    Pipe p;
    ASSERT_TRUE(p.out);
    {
        sys::SyncBatch batch;
        std::fputs("one", a);
        EXPECT_TRUE(sys::flush_in_batch(a));
        std::fputs("two\n", a);
        EXPECT_TRUE(sys::flush_in_batch(a));  // the same file: synced once
        std::fclose(a);                       // the batch keeps its own copy
        // What a flush handed over is in the file before the sync.
        EXPECT_EQ(sys::read_all("A.TXT").value_or(""), "onetwo\r\n");
        std::fputs("x", p.out);
        EXPECT_TRUE(sys::flush_in_batch(p.out));
        {
            sys::SyncBatch inner;  // the outer batch stays the one that takes
            std::fputs("y", p.out);
            EXPECT_TRUE(sys::flush_in_batch(p.out));
        }
        const std::vector<sys::SyncFailure> failed = batch.finish();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_NE(failed[0].path.find("pipe"), std::string::npos) << failed[0].path;
        EXPECT_EQ(failed[0].error, EINVAL);
        EXPECT_TRUE(batch.finish().empty()) << "a finish takes what came since the last";
    }
    // Closed with its scope: the next flush syncs at once again.
    std::fputs("z", p.out);
    EXPECT_FALSE(sys::flush_in_batch(p.out));
}

// A failed sync names its file by what the file is, whatever path the
// caller knows it by.
TEST_F(SyncBatchTest, AFailedSyncNamesTheFileAndTheReason) {
    std::FILE* a = sys::open_file("A.TXT", "a");
    ASSERT_TRUE(a);
    sys::SyncBatch batch;
    std::fputs("one", a);
    EXPECT_TRUE(sys::flush_in_batch(a));
    std::fclose(a);
    sys::detail::fail_batch_syncs(true);
    const std::vector<sys::SyncFailure> failed = batch.finish();
    sys::detail::fail_batch_syncs(false);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].error, EIO);
    EXPECT_EQ(std::optional(failed[0].file), sys::file_key("A.TXT"));
}

}  // namespace
