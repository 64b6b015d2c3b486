#include "platform/sys/sync_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace sys {
namespace {

thread_local SyncBatch* t_open = nullptr;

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
    if (open_) t_open = nullptr;
}

bool SyncBatch::take(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const auto device = static_cast<unsigned long long>(st.st_dev);
    const auto inode = static_cast<unsigned long long>(st.st_ino);
    for (const Entry& e : entries_)
        if (e.device == device && e.inode == inode) return true;
    // A copy of the descriptor: the caller closes its stream at once.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    entries_.push_back({copy, device, inode});
    return true;
}

std::vector<std::string> SyncBatch::finish() {
    std::vector<Entry> entries;
    entries.swap(entries_);
    std::vector<char> ok(entries.size(), 0);
    std::vector<std::thread> helpers;
    // The first file on this thread, each other on its own: a sync waits for
    // the disk, not the processor.
    for (std::size_t i = 1; i < entries.size(); ++i)
        helpers.emplace_back([&, i] { ok[i] = ::fsync(entries[i].fd) == 0; });
    if (!entries.empty()) ok[0] = ::fsync(entries[0].fd) == 0;
    for (std::thread& t : helpers) t.join();
    std::vector<std::string> failed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!ok[i]) failed.push_back(path_of(entries[i].fd));
        ::close(entries[i].fd);
    }
    return failed;
}

std::vector<std::string> finish_open_batch() {
    return t_open ? t_open->finish() : std::vector<std::string>{};
}

bool defer_sync(int fd) {
    return t_open && t_open->take(fd);
}

}  // namespace sys
