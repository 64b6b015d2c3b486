#include "platform/sys/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace sys {

namespace {

// The process id the file holds; 0 when it holds none (yet).
long read_holder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

bool same_file(int fd, const std::filesystem::path& path) {
    struct stat open_one {
    }, named{};
    return ::fstat(fd, &open_one) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open_one.st_dev == named.st_dev && open_one.st_ino == named.st_ino;
}

}  // namespace

long process_id() {
    return static_cast<long>(::getpid());
}

FolderLock::Outcome FolderLock::take(const std::filesystem::path& folder, const std::string& name) {
    release();
    holder_ = 0;
    reason_.clear();
    path_ = folder / name;
    // A holder that lets go removes the file: a lock on the file it removed
    // holds nothing, so the name is opened again until the locked file is
    // the one the name gives.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            reason_ = std::strerror(errno);
            return Outcome::failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err != EWOULDBLOCK) {
                reason_ = std::strerror(err);
                ::close(fd);
                return Outcome::failed;
            }
            // The holder writes its id right after it has locked the file.
            for (int i = 0; i < 200 && holder_ == 0; ++i) {
                holder_ = read_holder(fd);
                if (holder_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(fd);
            return Outcome::held;
        }
        if (!same_file(fd, path_)) {
            ::close(fd);
            continue;
        }
        const std::string id = std::to_string(process_id()) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
            reason_ = std::strerror(errno);
            ::unlink(path_.c_str());
            ::close(fd);
            return Outcome::failed;
        }
        fd_ = fd;
        return Outcome::taken;
    }
    reason_ = "the lock file keeps changing";
    return Outcome::failed;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    // Removed while still locked, so that no one takes the name in between.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace sys
