/*
 * Wraps the system's file calls for opening, locking, positioned reads and writes, flushing and
 * swapping files by name. Operations that change something on the disk first ask may_write(),
 * which counts the try and can refuse it, so a test can stop the program's writes at a chosen
 * point. Failed system calls mostly pass through failed(), which keeps the error number per thread
 * until take_os_error() fetches it. The switches and counters are shared by the whole process as
 * relaxed atomics, since no other data depends on their order.
 */
#include "platform/dbase/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/dbase/counts.h"
#include "platform/sys/files.h"

namespace dbase::detail {
namespace {

// Negative means no limit, 0 refuses every write, and a positive number counts down.
std::atomic<long> g_writes_left{-1};
std::atomic<bool> g_crash_safety{true};
std::atomic<bool> g_skip_flushes{false};
std::atomic<std::uint64_t> g_flushes{0};
std::atomic<std::uint64_t> g_writes{0};
std::atomic<std::uint64_t> g_read_bytes{0};
std::atomic<std::uint64_t> g_syncs{0};
std::atomic<std::uint64_t> g_table_opens{0};
thread_local int g_os_error = 0;

// Keeps the reason of a failed call for the report; returns what it is given.
template <class T>
T failed(T result, int err = errno) {
    // The default argument reads errno at the call itself, so a caller that runs another system
    // call first must save the number and pass it.
    g_os_error = err;
    return result;
}

bool may_write() {
    g_writes.fetch_add(1, std::memory_order_relaxed);
    long left = g_writes_left.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) return false;
        // A failed exchange reloads `left` and the loop tests it again, so two threads can't both
        // take the last write. After stop_writes_after(2), two writes pass and the third is
        // refused.
        if (g_writes_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) break;
    }
    return true;
}

// True as soon as the last allowed write is taken, so the flush that follows that write fails
// already.
bool writes_stopped() {
    return g_writes_left.load(std::memory_order_relaxed) == 0;
}

// Flushes the folder entry of `of`.
bool sync_dir(const std::filesystem::path& of) {
    if (g_skip_flushes.load(std::memory_order_relaxed)) return true;
    // A bare file name has no parent path; its folder is the current one.
    int dir = ::open(of.parent_path().empty() ? "." : of.parent_path().c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return failed(false);
    // The error is kept before close() can change errno.
    const bool synced = ::fsync(dir) == 0 || failed(false);
    ::close(dir);
    return synced;
}

// On failure the descriptor is closed and set to -1, so the File does not count as open. LOCK_NB
// makes a held lock return at once instead of waiting.
OpenResult lock_or_fail(int& fd, bool lock) {
    if (lock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        fd = -1;
        return failed(err == EWOULDBLOCK ? OpenResult::locked : OpenResult::failed, err);
    }
    return OpenResult::ok;
}

FileId id_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // Gives up the file held so far, and its lock, before taking over the other descriptor;
        // without the self test this would close the very file being moved.
        close();
        fd_ = other.fd_;
        unsynced_ = other.unsynced_;
        other.fd_ = -1;
    }
    return *this;
}

OpenResult File::open_existing(const std::filesystem::path& path, bool lock) {
    close();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return failed(errno == ENOENT ? OpenResult::not_found : OpenResult::failed);
    // stat() succeeded here and left no error, so one is chosen by hand.
    if (!S_ISREG(st.st_mode))
        return failed(OpenResult::failed, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The file can vanish between stat() and open(), so ENOENT is looked for again.
    if (fd_ < 0) return failed(errno == ENOENT ? OpenResult::not_found : OpenResult::failed);
    return lock_or_fail(fd_, lock);
}

OpenResult File::create_new(const std::filesystem::path& path, bool lock) {
    close();
    if (!may_write()) return OpenResult::failed;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) return failed(errno == EEXIST ? OpenResult::exists : OpenResult::failed);
    // A new file counts as unsynced, so the first sync() reaches the disk even when nothing was
    // written.
    unsynced_ = true;
    return lock_or_fail(fd_, lock);
}

bool file_id(const std::filesystem::path& path, FileId& out) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    out = id_of(st);
    return true;
}

// Asks the descriptor, not a name: once another file is renamed over the path, the open one no
// longer matches the path's id.
bool File::is(const FileId& id) const {
    struct stat open;
    return fd_ >= 0 && ::fstat(fd_, &open) == 0 && id_of(open) == id;
}

// 0 stands for an empty file as well as for one that is not open or can't be examined.
std::uint64_t File::size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::read_at(std::uint64_t offset, void* buf, std::size_t n) const {
    g_read_bytes.fetch_add(n, std::memory_order_relaxed);
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(false);
        // The file ended before `n` bytes came: false, but no error number is kept. `buf` may be
        // partly filled by then.
        if (got == 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool File::write_at(std::uint64_t offset, const void* buf, std::size_t n) {
    if (!may_write()) return false;
    // Set before writing, because a write that fails halfway may already have changed the file.
    unsynced_ = true;
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        // A pwrite() that puts nothing sets no errno, so it is reported as a full disk rather than
        // tried forever.
        if (put <= 0) return failed(false, put < 0 ? errno : ENOSPC);
        p += put;
        n -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

bool File::truncate(std::uint64_t size) {
    if (!may_write()) return false;
    if (sys::detail::cuts_fail()) return failed(false, EPERM);
    unsynced_ = true;
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 || failed(false);
}

bool File::sync() {
    if (fd_ < 0 || writes_stopped()) return false;
    g_flushes.fetch_add(1, std::memory_order_relaxed);
    // The mark stays set when flushes are passed over or fdatasync() fails, so a later sync()
    // tries again.
    if (!unsynced_ || g_skip_flushes.load(std::memory_order_relaxed)) return true;
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    if (::fdatasync(fd_) != 0) return failed(false);
    unsynced_ = false;
    return true;
}

// Does not flush; call sync() first where the data must be on the disk. Closing twice does no
// harm.
void File::close() {
    if (fd_ >= 0) ::close(fd_);  // also drops the lock
    fd_ = -1;
    unsynced_ = false;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!may_write()) return false;
    if (g_skip_flushes.load(std::memory_order_relaxed)) {
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        return !ec || failed(false, ec.value());
    }
    // A table or index the engine replaces is one it can open again.
    return sys::replace_file(from.string(), to.string(), sys::KeptMode::writable) == 0 ||
           failed(false);
}

bool install_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!may_write()) return false;
    // link() fails when `to` exists, where rename() would replace it. Both names lead to the file
    // until the unlink. If only the folder flush fails, the result is false with `to` already in
    // place.
    if (::link(from.c_str(), to.c_str()) != 0) return failed(false);
    ::unlink(from.c_str());
    return sync_dir(to);
}

bool remove_synced(const std::filesystem::path& path) {
    std::error_code ec;
    // A file that is already gone is a success and uses up no write.
    if (!std::filesystem::exists(path, ec)) return !ec || failed(false, ec.value());
    if (!may_write()) return false;
    if (!std::filesystem::remove(path, ec) || ec) return failed(false, ec.value());
    return sync_dir(path);
}

bool make_work_dir(const std::filesystem::path& dir) {
    if (!may_write()) return false;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // create_directory() returns false without an error when the folder still exists, so a
    // leftover that could not be removed is not taken for a fresh one.
    return (std::filesystem::create_directory(dir, ec) && !ec) || failed(false, ec.value());
}

void remove_work_dir(const std::filesystem::path& dir) {
    // When writes are stopped the folder stays, as it would if the program had ended there.
    if (!may_write()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::filesystem::path work_path(const std::filesystem::path& target) {
    std::filesystem::path p = target;
    // Appends to the name itself, so a.dbf gives a.dbf.$$$ in the same folder, and the later
    // rename stays within one file system.
    p += kWorkSuffix;
    return p;
}

int take_os_error() {
    return std::exchange(g_os_error, 0);
}

void stop_writes_after(long n) {
    g_writes_left.store(n < 0 ? -1 : n, std::memory_order_relaxed);
}

void skip_flushes(bool skip) {
    g_skip_flushes.store(skip, std::memory_order_relaxed);
}

std::uint64_t write_count() {
    return g_writes.load(std::memory_order_relaxed);
}

std::uint64_t flush_count() {
    return g_flushes.load(std::memory_order_relaxed);
}

// Counts bytes asked for, including those of reads that fail or come up short.
std::uint64_t read_byte_count() {
    return g_read_bytes.load(std::memory_order_relaxed);
}

std::uint64_t sync_count() {
    return g_syncs.load(std::memory_order_relaxed);
}

std::uint64_t table_open_count() {
    return g_table_opens.load(std::memory_order_relaxed);
}

void count_table_open() {
    g_table_opens.fetch_add(1, std::memory_order_relaxed);
}

// The functions here don't act on this flag; they only hold it for callers of crash_safety().
void set_crash_safety(bool on) {
    g_crash_safety.store(on, std::memory_order_relaxed);
}

bool crash_safety() {
    return g_crash_safety.load(std::memory_order_relaxed);
}

}  // namespace dbase::detail
