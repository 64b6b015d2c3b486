/*
 * Does the program's file work over stdio, POSIX calls and std::filesystem, on paths that
 * to_native has converted. A text stream is a cookie stream over a binary one, and g_text_streams
 * leads back to that raw stream wherever a descriptor is needed. Data meant to last goes from the
 * stdio buffers to the system and is then synced, at once or through defer_sync. Several calls
 * report their reason in errno, so it has to be saved before a later step can change it.
 * Process-wide atomics hold the hooks and the switch that make operations fail on purpose.
 */
#include "platform/sys/files.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/sys/file_counts.h"
#include "platform/sys/paths.h"
#include "platform/sys/sync_batch.h"

namespace sys {
namespace {

// Text streams are cookie streams over a binary stream that translate line
// ends. They are unbuffered, so ftell reports the position in the file as
// stored, as text streams did on the original platform.
struct TextCookie {
    // Owned by the cookie: text_close closes it.
    std::FILE* raw;
    // Known only once fopencookie returns; text_close needs it to find the map entry.
    std::FILE* text = nullptr;
};

// Guards g_text_streams, which opening, closing and raw_stream all use.
std::mutex g_text_mutex;
std::unordered_map<std::FILE*, std::FILE*> g_text_streams;  // text -> raw

// Turns "\r\n" into '\n' and leaves a lone '\r' as it is: the stored bytes a \r \n b come out as a
// \n b. The byte after a '\r' is pushed back when it is no '\n', so the next turn or call reads
// it.
ssize_t text_read(void* c, char* buf, size_t n) {
    std::FILE* f = static_cast<TextCookie*>(c)->raw;
    size_t i = 0;
    while (i < n) {
        int ch = std::getc(f);
        if (ch == EOF) break;
        if (ch == '\r') {
            int next = std::getc(f);
            if (next == '\n')
                ch = '\n';
            else if (next != EOF)
                std::ungetc(next, f);
        }
        buf[i++] = static_cast<char>(ch);
    }
    // After some bytes, an error is not reported yet: those bytes are delivered first.
    if (i == 0 && std::ferror(f)) return -1;
    return static_cast<ssize_t>(i);
}

// Stores '\n' as "\r\n". The result counts the caller's bytes, not the stored ones: "a\n" puts 3
// bytes in the file and returns 2.
ssize_t text_write(void* c, const char* buf, size_t n) {
    std::FILE* f = static_cast<TextCookie*>(c)->raw;
    for (size_t i = 0; i < n; ++i) {
        if (buf[i] == '\n' && std::fputc('\r', f) == EOF) return i ? static_cast<ssize_t>(i) : -1;
        if (std::fputc(buf[i], f) == EOF) return i ? static_cast<ssize_t>(i) : -1;
    }
    return static_cast<ssize_t>(n);
}

// Positions are the raw stream's, in stored bytes with each '\r' counted. The one reached goes
// back through pos, as fopencookie demands.
int text_seek(void* c, off64_t* pos, int whence) {
    std::FILE* f = static_cast<TextCookie*>(c)->raw;
    if (fseeko(f, *pos, whence) != 0) return -1;
    *pos = ftello(f);
    return 0;
}

int text_close(void* c) {
    auto* cookie = static_cast<TextCookie*>(c);
    {
        // The entry must go before stdio can reuse this FILE address for a new stream, which
        // raw_stream would then take for the closed one.
        std::lock_guard lock(g_text_mutex);
        g_text_streams.erase(cookie->text);
    }
    // This writes out what the raw stream still buffers, so its result is passed on as that of the
    // caller's fclose.
    int r = std::fclose(cookie->raw);
    delete cookie;
    return r;
}

std::atomic<void (*)()> g_write_hook{nullptr};
std::atomic<std::uint64_t> g_read_all_bytes{0};
std::atomic<bool> g_fail_cuts{false};
std::atomic<detail::OpenHook> g_open_hook{nullptr};

// A stream that is not in the map is its own raw stream.
std::FILE* raw_stream(std::FILE* f) {
    std::lock_guard lock(g_text_mutex);
    auto it = g_text_streams.find(f);
    return it == g_text_streams.end() ? f : it->second;
}

// open_file without the tests' hook.
std::FILE* open_stream(std::string_view path, const char* mode) {
    std::string m(mode ? mode : "");
    bool binary = m.find('b') != std::string::npos;
    // 't' is this function's own business and is removed before stdio sees the mode: "rt+" opens
    // the text stream as "r+" and the raw one as "r+b".
    m.erase(std::remove(m.begin(), m.end(), 't'), m.end());
    if (m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    std::string raw_mode = m;
    if (!binary) raw_mode += 'b';

    fs::path native = to_native(path);
    std::error_code ec;
    // errno tells the caller why (sys::error_text).
    if (fs::is_directory(native, ec)) {
        errno = EISDIR;
        return nullptr;
    }
    std::FILE* raw = std::fopen(native.c_str(), raw_mode.c_str());
    if (!raw || binary) return raw;

    auto* cookie = new TextCookie{raw};
    cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    std::FILE* text = fopencookie(cookie, m.c_str(), io);
    if (!text) {
        std::fclose(raw);
        delete cookie;
        return nullptr;
    }
    std::setvbuf(text, nullptr, _IONBF, 0);
    cookie->text = text;
    std::lock_guard lock(g_text_mutex);
    g_text_streams[text] = raw;
    return text;
}

}  // namespace

std::FILE* open_file(std::string_view path, const char* mode) {
    if (const detail::OpenHook hook = g_open_hook.load()) {
        // A nonzero answer from the hook becomes errno, and the file is not touched.
        if (const int err = hook(path, mode ? mode : ""); err != 0) {
            errno = err;
            return nullptr;
        }
    }
    return open_stream(path, mode);
}

// Tries an exclusive lock without waiting and gives it up at once, so nothing is held on return. 0
// means free; an interrupted try counts as free too. flock locks belong to the open file, so a
// lock already held through fd itself does not show here and is released by the probe.
int held_by_another(int fd) {
    // The table engine's rule: another program's lock on the whole file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EINTR ? 0 : errno;
    ::flock(fd, LOCK_UN);
    return 0;
}

// Opens as an append would but without O_CREAT: a missing file returns ENOENT and is not made.
int append_open_error(std::string_view path) {
    if (const detail::OpenHook hook = g_open_hook.load()) {
        if (const int err = hook(path, "ab"); err != 0) return err;
    }
    const int fd = ::open(to_native(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int file_held_by_another(std::string_view path) {
    const int fd = ::open(to_native(path).c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened counts as not held.
    if (fd < 0) return 0;
    const int held = held_by_another(fd);
    ::close(fd);
    return held;
}

std::optional<std::uint64_t> free_space(std::string_view path) {
    struct statvfs st;
    if (::statvfs(to_native(path).c_str(), &st) != 0) return std::nullopt;
    // f_bavail is what unprivileged users may still fill, in units of f_frsize: 1000 blocks of
    // 4096 are 4096000 bytes.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

// Hands a stream's data (and its text stream's) to the system; the file's
// descriptor, or -1 on failure.
int flush_to_system(std::FILE* f) {
    if (!f || std::fflush(f) != 0) return -1;
    std::FILE* raw = raw_stream(f);
    // The order matters: flushing the text stream moves its data into the raw stream's buffer, and
    // only this second flush hands it to the system.
    if (raw != f && std::fflush(raw) != 0) return -1;
    return fileno(raw);
}

bool flush_to_disk(std::FILE* f) {
    const int fd = flush_to_system(f);
    // fsync knows nothing of stdio buffers, hence the flush before it.
    return fd >= 0 && ::fsync(fd) == 0;
}

static_assert(sizeof(off_t) >= 8, "positions past 2 GB need a 64-bit off_t");

bool seek(std::FILE* f, std::int64_t offset) {
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool seek_end(std::FILE* f) {
    return fseeko(f, 0, SEEK_END) == 0;
}

std::int64_t tell(std::FILE* f) {
    return static_cast<std::int64_t>(ftello(f));
}

// Does not flush: what the stream still buffers cannot be seen through the descriptor.
int stream_descriptor(std::FILE* f) {
    return f ? fileno(raw_stream(f)) : -1;
}

// pread leaves the stream's position alone. Fewer than n bytes come back at the file's end or on
// an error, and 0 without a descriptor, so the caller must compare the result with n.
std::int64_t read_at(std::FILE* f, void* out, std::int64_t n, std::int64_t offset) {
    const int fd = stream_descriptor(f);
    auto* dst = static_cast<char*>(out);
    std::int64_t done = 0;
    while (fd >= 0 && done < n) {
        const ssize_t got = ::pread(fd, dst + done, static_cast<std::size_t>(n - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
    }
    return done;
}

bool flush_in_batch(std::FILE* f) {
    const int fd = flush_to_system(f);
    // Synced here only when defer_sync does not take the descriptor.
    return fd >= 0 && (defer_sync(fd) || ::fsync(fd) == 0);
}

// Device and inode name the file itself, so hard links and symbolic links to it give the same key.
std::optional<FileKey> file_key(std::string_view path) {
    struct stat st;
    if (::stat(to_native(path).c_str(), &st) != 0) return std::nullopt;
    return FileKey{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool same_file(std::string_view a, std::string_view b) {
    const auto ka = file_key(a);
    // Tests ka first, because two missing files would otherwise compare equal as two empty
    // optionals.
    return ka && ka == file_key(b);
}

// Asks the open file, not its path, so a rename over the path does not change whose version this
// is. The change time is kept as well, since the modification time can be set back, as
// set_file_mtime does.
std::optional<FileVersion> file_version(std::FILE* f) {
    struct stat st;
    const int fd = stream_descriptor(f);
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return FileVersion{
        FileKey{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
        static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// Adds the record whole or tries to take it back. Say the file ends at 5000 and the disk fills
// after 60 of 100 bytes: the file is cut to 5000 again and the result is taken_back, or torn if
// the cut or its sync fails. Data buffered in the stream is flushed first, so it lies before the
// record and outside the cut.
AppendOutcome append_whole(std::FILE* f, std::string_view bytes) {
    AppendOutcome out;
    const int fd = flush_to_system(f);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    // A file another program holds takes no record, as a table it holds.
    if (const int held = held_by_another(fd); held != 0) {
        out.error = held;
        return out;
    }
    // Both the place where the writes start and the length to cut back to.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
        out.error = errno;
        return out;
    }
    out.at = static_cast<std::uint64_t>(end);
    // Straight to the descriptor: nothing of a failed record stays in a
    // stream's buffer to be written after the cut.
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        detail::before_write();
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A short write goes round again with the rest. Zero bytes taken would loop forever, so it
        // ends as a full disk.
        ok = n > 0;
        if (!ok) out.error = n == 0 ? ENOSPC : errno;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (ok && (defer_sync(fd) || ::fsync(fd) == 0)) {
        out.result = AppendResult::written;
        return out;
    }
    // ok still set means all bytes were written and the sync failed. Its errno must be saved
    // before the cut below changes it.
    if (ok) out.error = errno;
    // The cut has to be synced too, else the torn record could be back after a crash.
    const bool cut = !g_fail_cuts.load() && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
    out.result = cut ? AppendResult::taken_back : AppendResult::torn;
    return out;
}

bool truncate_file(std::string_view path, std::uint64_t size) {
    detail::before_write();
    if (g_fail_cuts.load()) return false;
    const fs::path native = to_native(path);
    std::error_code ec;
    const auto now = fs::file_size(native, ec);
    // Only shortens: resize_file would fill a longer size with zeros, so asking 500 of a 300-byte
    // file fails.
    if (ec || now < size) return false;
    fs::resize_file(native, size, ec);
    if (ec) return false;
    // resize_file works by path and leaves no descriptor to sync, so the file is opened again. If
    // that or the sync fails, the result is false although the file is already shorter.
    std::FILE* f = std::fopen(native.c_str(), "rb+");
    const bool ok = f && ::fsync(fileno(f)) == 0;
    if (f) std::fclose(f);
    return ok;
}

bool file_exists(std::string_view path) {
    std::error_code ec;
    return fs::is_regular_file(to_native(path), ec);
}

bool dir_exists(std::string_view path) {
    std::error_code ec;
    return fs::is_directory(to_native(path), ec);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    std::error_code ec;
    auto size = fs::file_size(to_native(path), ec);
    if (ec) return std::nullopt;
    return size;
}

std::optional<std::int64_t> file_mtime(std::string_view path) {
    struct stat st;
    if (::stat(to_native(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtime);
}

bool set_file_mtime(std::string_view path, std::int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, to_native(path).c_str(), times, 0) == 0;
}

namespace {

// The mode of a regular file, or none.
std::optional<mode_t> regular_file_mode(const fs::path& native) {
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_mode;
}

}  // namespace

bool read_only_file(std::string_view path) {
    const fs::path native = to_native(path);
    const std::optional<mode_t> mode = regular_file_mode(native);
    if (!mode) return false;
    // The bits are tested first because access() lets root write anyway: 0444 & 0222 is 0, so the
    // file is read-only even for root. The second test finds a file whose write bits do not serve
    // this user.
    return (*mode & 0222) == 0 || (::access(native.c_str(), W_OK) != 0 && errno == EACCES);
}

int remove_file(std::string_view path) {
    detail::before_write();
    fs::path native = to_native(path);
    std::error_code ec;
    // Folders are refused here, as fs::remove would delete an empty one.
    if (!fs::is_regular_file(native, ec)) return -1;
    return fs::remove(native, ec) ? 0 : -1;
}

int rename_file(std::string_view from, std::string_view to) {
    detail::before_write();
    fs::path a = to_native(from);
    fs::path b = to_native(to);
    std::error_code ec;
    if (!fs::exists(a, ec) || fs::exists(b, ec)) return -1;  // never replaces
    fs::rename(a, b, ec);
    return ec ? -1 : 0;
}

// The rename swaps the file in one step, so a reader finds the old content or the new. The data of
// from must already be on disk, since only the folder is synced here. Once renamed, the result is
// 0 whether or not that sync worked.
int replace_file(std::string_view from, std::string_view to, KeptMode kept) {
    detail::before_write();
    fs::path a = to_native(from);
    fs::path b = to_native(to);
    // What the user set stays set; a file that cannot take it is still better
    // in place than not.
    if (std::optional<mode_t> mode = regular_file_mode(b)) {
        // Adds the owner's write bit: 0444 becomes 0644.
        if (kept == KeptMode::writable) *mode |= S_IWUSR;
        ::chmod(a.c_str(), *mode & 07777);
    }
    std::error_code ec;
    fs::rename(a, b, ec);
    if (ec) return -1;
    // A bare file name has no parent path; its folder is the current one.
    int dir = ::open(b.parent_path().empty() ? "." : b.parent_path().c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

namespace {

// A folder that is there afterwards counts, made now or before; else errno
// says why not.
template <class Create>
bool dir_made(std::string_view path, Create create) {
    fs::path native = to_native(path);
    // Two codes, so that the check afterwards does not wipe the reason create() gave.
    std::error_code ec, is;
    create(native, ec);
    if (fs::is_directory(native, is)) return true;
    errno = ec ? ec.value() : EEXIST;
    return false;
}

}  // namespace

bool make_dir(std::string_view path) {
    return dir_made(path,
                    [](const fs::path& p, std::error_code& ec) { fs::create_directory(p, ec); });
}

bool make_dirs(std::string_view path) {
    return dir_made(path,
                    [](const fs::path& p, std::error_code& ec) { fs::create_directories(p, ec); });
}

int remove_empty_dir(std::string_view path) {
    detail::before_write();
    const fs::path native = to_native(path);
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is refused; remove() would
    // delete the link itself.
    if (!fs::is_directory(fs::symlink_status(native, ec))) return -1;
    // remove() takes an empty folder only.
    return fs::remove(native, ec) ? 0 : -1;
}

std::vector<std::string> list_dir(std::string_view path) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list.
    for (const auto& e : fs::directory_iterator(to_native(path), ec))
        names.push_back(e.path().filename().string());
    // Folder entries come in no fixed order; sorting by bytes makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> read_all(std::string_view path) {
    std::FILE* f = open_file(path, "rb");
    if (!f) return std::nullopt;
    std::string data;
    // Grown to the file's size at once: a file of many types is tens of
    // megabytes, and growing by doubling copies it over and over.
    struct stat st;
    // The size only sets the reservation. The loop below reads to the end, so a file that has
    // grown since is still read whole.
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    // Counted before the check, so the bytes of a failed read are included.
    g_read_all_bytes.fetch_add(data.size(), std::memory_order_relaxed);
    if (!ok) return std::nullopt;
    return data;
}

std::uint64_t read_all_byte_count() {
    return g_read_all_bytes.load(std::memory_order_relaxed);
}

// Writes in place: "wb" empties the file first, so a failure can leave it partly written, and
// nothing is synced. replace_whole keeps the old content until the new is on disk.
bool write_all(std::string_view path, std::string_view bytes) {
    detail::before_write();
    std::FILE* f = open_file(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its own failure counts, as
    // buffered bytes may reach the system only here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// Creates, fills and syncs the work file, and removes it again if a step fails. err is set only on
// failure.
WholeWrite write_work_file(std::string_view, std::string_view work, std::string_view bytes,
                           const char* mode, int* err) {
    auto failed = [err](WholeWrite r, int e) {
        if (err) *err = e;
        return r;
    };
    // The work file is the program's own: no file that holds records.
    std::FILE* f = open_stream(work, mode);
    if (!f) return failed(WholeWrite::cannot_create, errno);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = flush_to_disk(f) && ok;
    // Saved before fclose and remove_file can change errno.
    int e = ok ? 0 : errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok && e == 0) e = errno;
    if (ok) return WholeWrite::done;
    remove_file(work);
    return failed(WholeWrite::write_failed, e);
}

// The file at path stays untouched until the rename, so a failure before it costs only the work
// file. Both must lie on one file system, since a rename cannot cross to another.
WholeWrite replace_whole(std::string_view path, std::string_view work, std::string_view bytes,
                         const char* mode, int* err) {
    const WholeWrite written = write_work_file(path, work, bytes, mode, err);
    if (written != WholeWrite::done) return written;
    if (replace_file(work, path) == 0) return WholeWrite::done;
    if (err) *err = errno;
    remove_file(work);
    return WholeWrite::write_failed;
}

namespace detail {

void set_write_hook(void (*hook)()) {
    g_write_hook.store(hook);
}

void before_write() {
    // Loaded once, so a hook cleared by another thread between the test and the call cannot make
    // this a null call.
    if (auto* hook = g_write_hook.load()) hook();
}

// While on, truncate_file fails and append_whole cannot take a record back, so a failed append
// ends as torn.
void fail_cuts(bool on) {
    g_fail_cuts.store(on);
}

bool cuts_fail() {
    return g_fail_cuts.load();
}

void set_open_hook(OpenHook hook) {
    g_open_hook.store(hook);
}

}  // namespace detail

std::string error_text(int err) {
    return err == 0 ? std::string() : std::string(std::strerror(err));
}

// Made to be appended to a message: ENOENT adds a line break and its text, 0 adds nothing.
std::string reason_line(int err) {
    return err == 0 ? std::string() : "\n" + error_text(err);
}

}  // namespace sys
