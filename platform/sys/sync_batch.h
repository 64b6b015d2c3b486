#pragma once
// A unit's records are durable before its verdict is shown, but the files
// they go to do not depend on one another: their syncs can run side by side
// instead of one after another. While a batch is open on a thread,
// flush_in_batch hands a stream's data to the system and leaves its sync to
// finish(), which syncs every file the batch took, each once, in parallel.
// What must reach the disk before what follows (a store mark, a file
// replaced by rename) is never flushed through a batch.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/files.h"

namespace sys {

// A file whose sync failed: which file, the name the system gives it and
// the system's error number.
struct SyncFailure {
    FileKey file;
    std::string path;
    int error = 0;
};

class SyncBatch {
  public:
    // Opens on the calling thread; a batch already open there stays the one
    // that takes the flushes.
    SyncBatch();
    // Finishes what finish() has not.
    ~SyncBatch();
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;

    // Syncs every file taken since the last finish, side by side; those
    // whose sync failed.
    std::vector<SyncFailure> finish();

  private:
    friend bool defer_sync(int fd);
    bool take(int fd);

    struct Entry {
        int fd;
        FileKey file;
    };
    std::vector<Entry> entries_;
    bool open_ = false;
};

// Flushes a stream to the system and its file to the disk, the disk part at
// the end of the thread's open batch when there is one; false on failure.
bool flush_in_batch(std::FILE* f);

// finish() of the thread's open batch; nothing when there is none.
std::vector<SyncFailure> finish_open_batch();

// Leaves the sync of an open file to the thread's open batch; false when
// there is none (or it cannot take the file), the caller then syncs itself.
bool defer_sync(int fd);

namespace detail {
// Tests: every sync a batch finishes fails with EIO, as on a disk that could
// not keep what it was given.
void fail_batch_syncs(bool on);
}  // namespace detail

}  // namespace sys
