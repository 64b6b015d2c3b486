/*
 * Gathers files on one thread and syncs them together. The thread-local t_open leads defer_sync()
 * to the open batch, whose take() keeps a duplicate descriptor per file; finish() syncs these in
 * parallel, closes them and returns the failures. Without an open batch defer_sync() returns
 * false.
 */
#include "platform/sys/sync_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace sys {
namespace {

thread_local SyncBatch* t_open = nullptr;
std::atomic<bool> g_fail_syncs{false};

// The sync's error number, 0 when it went.
int sync_error(int fd) {
    if (g_fail_syncs.load()) return EIO;
    // errno belongs to the thread, so it is read right where fsync ran.
    return ::fsync(fd) == 0 ? 0 : errno;
}

std::string path_of(int fd) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : link;
}

}  // namespace

SyncBatch::SyncBatch() {
    if (t_open) return;
    t_open = this;
    open_ = true;
}

SyncBatch::~SyncBatch() {
    finish();
    // A nested batch never set open_, so it leaves the outer one registered.
    if (open_) t_open = nullptr;
}

bool SyncBatch::take(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const FileKey file{static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino)};
    // Device and inode identify the file, so two descriptors of one file cost one sync.
    for (const Entry& e : entries_)
        if (e.file == file) return true;
    // A copy of the descriptor: the caller closes its stream at once.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    entries_.push_back({copy, file});
    return true;
}

std::vector<SyncFailure> SyncBatch::finish() {
    std::vector<Entry> entries;
    // Leaves the batch empty, so the destructor's finish() does not sync or close these again.
    entries.swap(entries_);
    // Each thread writes its own element, so no lock is needed.
    std::vector<int> error(entries.size(), 0);
    std::vector<std::thread> helpers;
    // The first file on this thread, each other on its own: a sync waits for
    // the disk, not the processor.
    for (std::size_t i = 1; i < entries.size(); ++i)
        helpers.emplace_back([&, i] { error[i] = sync_error(entries[i].fd); });
    if (!entries.empty()) error[0] = sync_error(entries[0].fd);
    for (std::thread& t : helpers) t.join();
    std::vector<SyncFailure> failed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The name is read before the close, while /proc still lists the descriptor.
        if (error[i] != 0) failed.push_back({entries[i].file, path_of(entries[i].fd), error[i]});
        ::close(entries[i].fd);
    }
    return failed;
}

std::vector<SyncFailure> finish_open_batch() {
    return t_open ? t_open->finish() : std::vector<SyncFailure>{};
}

bool defer_sync(int fd) {
    return t_open && t_open->take(fd);
}

namespace detail {
void fail_batch_syncs(bool on) {
    g_fail_syncs.store(on);
}
}  // namespace detail

}  // namespace sys
