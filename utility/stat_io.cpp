#include "utility/stat_io.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/boxes.h"
#include "platform/sys/files.h"

namespace {
constexpr std::int64_t kReadBuffer = 1 << 20;
// More than the head of a record and the blocks a reader looks at in it.
constexpr std::int64_t kKeptBehind = 64 << 10;
constexpr std::int64_t kWriteBuffer = 1 << 20;
std::int64_t g_write_buffer = 0;
constexpr std::int64_t kSettleTime = 3'000'000'000;
}  // namespace

void StatOutput::set_buffer_size(std::int64_t bytes) {
    g_write_buffer = bytes;
}

StatInput::~StatInput() {
    close();
}

bool StatInput::open(std::string_view path, const StatReading& how) {
    close();
    how_ = how;
    file_ = sys::open_file(path, "rb");
    if (!file_) return false;
    path_ = path;
    if (!sys::seek_end(file_)) {
        close();
        return false;
    }
    size_ = sys::tell(file_);
    if (size_ < 0) size_ = 0;
    const auto version = sys::file_version(file_);
    // Taken after the look: a change between the two counts as a recent one.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    version_ = version.value_or(sys::FileVersion{});
    settled_ = version && std::max(version_.modified_ns, version_.changed_ns) +
                                  (how_.settle_ns > 0 ? how_.settle_ns : kSettleTime) <=
                              now;
    window_end_ = -1;
    bytes_read_ = 0;
    // The buffer below is the only one: each fill is one read.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    pos_ = 0;
    if (!buf_) buf_.reset(new unsigned char[kReadBuffer]);
    buf_start_ = buf_len_ = 0;
    checked_at_ = -1;
    return true;
}

void StatInput::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_.clear();
    version_ = {};
    settled_ = false;
    window_end_ = -1;
    size_ = pos_ = buf_start_ = buf_len_ = 0;
    checked_at_ = -1;
}

bool StatInput::fill(std::int64_t at, std::int64_t need) {
    if (!file_ || at < 0 || at >= size_) return false;
    // The bytes from `at` on that the buffer holds stay, and the file is read
    // on from where the buffer ended: a scan reads the file front to back
    // once, which the system's read-ahead follows. Some bytes before `at`
    // stay too: a reader that looks at the next record before it is done
    // with the one before finds both.
    const std::int64_t end = buf_start_ + buf_len_;
    std::int64_t start = at, kept = 0;
    if (buf_len_ > 0 && at >= buf_start_ && at <= end) {
        start = std::min(at, std::max({buf_start_, at - kKeptBehind, at + need - kReadBuffer}));
        kept = end - start;
    }
    const std::int64_t from = start + kept;
    std::int64_t want = kReadBuffer - kept;
    if (window_end_ > at)
        want = std::min(want, std::max({window_end_ - from, at + need - from, std::int64_t{1}}));
    if (kept > 0)
        std::memmove(buf_.get(), buf_.get() + (start - buf_start_), static_cast<std::size_t>(kept));
    const std::int64_t got = sys::read_at(file_, buf_.get() + kept, want, from);
    buf_start_ = start;
    buf_len_ = kept + got;
    bytes_read_ += got;
    return buf_start_ + buf_len_ > at;
}

std::int64_t StatInput::read_through(void* out, std::int64_t n) {
    auto* dst = static_cast<unsigned char*>(out);
    std::int64_t done = 0;
    while (done < n) {
        if (pos_ < buf_start_ || pos_ >= buf_start_ + buf_len_) {
            // Large reads go straight to the caller's memory.
            if (n - done >= kReadBuffer && file_ && pos_ >= 0 && pos_ < size_) {
                const std::int64_t got = sys::read_at(file_, dst + done, n - done, pos_);
                if (got <= 0) break;
                bytes_read_ += got;
                done += got;
                pos_ += got;
                continue;
            }
            if (!fill(pos_)) break;
        }
        const std::int64_t avail = buf_start_ + buf_len_ - pos_;
        const std::int64_t take = std::min(avail, n - done);
        std::memcpy(dst + done, buf_.get() + (pos_ - buf_start_), static_cast<std::size_t>(take));
        done += take;
        pos_ += take;
    }
    return done;
}

const unsigned char* StatInput::peek_through(std::int64_t at, std::int64_t n) {
    if (at < 0 || n > kReadBuffer || at + n > size_) return nullptr;
    if ((at < buf_start_ || at + n > buf_start_ + buf_len_) &&
        (!fill(at, n) || at + n > buf_start_ + buf_len_))
        return nullptr;
    return buf_.get() + (at - buf_start_);
}

bool StatInput::skip_zeros() {
    for (;;) {
        if (pos_ < buf_start_ || pos_ >= buf_start_ + buf_len_) {
            if (!fill(pos_)) return false;
        }
        const unsigned char* p = buf_.get() + (pos_ - buf_start_);
        const unsigned char* end = buf_.get() + buf_len_;
        // Long runs of padding (or a sparse file's hole) go eight bytes a step.
        while (p + 8 <= end) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word != 0) break;
            p += 8;
        }
        while (p < end && *p == 0) ++p;
        pos_ = buf_start_ + (p - buf_.get());
        if (p < end) return true;
    }
}

StatOutput::~StatOutput() {
    close();
}

bool StatOutput::open(std::string_view path, const char* mode) {
    close();
    failed_ = false;
    error_ = 0;
    file_ = sys::open_file(path, mode);
    if (!file_) {
        fail(errno);
        return false;
    }
    // The buffer below is the only one: what a drain wrote is in the file.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buf_.resize(static_cast<std::size_t>(g_write_buffer > 0 ? g_write_buffer : kWriteBuffer));
    pending_ = 0;
    base_ = 0;
    if (mode[0] == 'a') {
        if (sys::seek_end(file_)) base_ = sys::tell(file_);
        if (base_ < 0) base_ = 0;
    }
    return true;
}

void StatOutput::drain() {
    if (!file_ || pending_ == 0) return;
    sys::detail::before_write();
    errno = 0;
    if (!failed_ && std::fwrite(buf_.data(), 1, static_cast<std::size_t>(pending_), file_) !=
                        static_cast<std::size_t>(pending_))
        fail(errno != 0 ? errno : EIO);
    base_ += pending_;
    pending_ = 0;
}

void StatOutput::write(const void* data, std::int64_t n) {
    if (!file_) {
        fail(0);
        return;
    }
    const auto* src = static_cast<const unsigned char*>(data);
    while (n > 0) {
        if (pending_ == static_cast<std::int64_t>(buf_.size())) drain();
        const std::int64_t take = std::min(n, static_cast<std::int64_t>(buf_.size()) - pending_);
        std::memcpy(buf_.data() + pending_, src, static_cast<std::size_t>(take));
        pending_ += take;
        src += take;
        n -= take;
    }
}

void StatOutput::u16(int v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF),
                                static_cast<unsigned char>((v >> 8) & 0xFF)};
    write(b, 2);
}

void StatOutput::copy_from(StatInput& in, std::int64_t offset, std::int64_t n) {
    unsigned char chunk[1 << 16];
    in.seek(offset);
    while (n > 0) {
        const std::int64_t want = std::min<std::int64_t>(n, sizeof chunk);
        const std::int64_t got = in.read(chunk, want);
        if (got <= 0) {
            fail(0);  // the source ended before the bytes it promised
            return;
        }
        write(chunk, got);
        n -= got;
    }
}

void StatOutput::seek(std::int64_t offset) {
    drain();
    if (!file_ || !sys::seek(file_, offset)) fail(file_ ? errno : 0);
    base_ = offset;
}

bool StatOutput::flush() {
    drain();
    return !failed_;
}

bool StatOutput::flush_to_disk() {
    drain();
    if (!file_ || !sys::flush_to_disk(file_)) fail(file_ ? errno : 0);
    return !failed_;
}

bool StatOutput::close() {
    if (!file_) return !failed_;
    drain();
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
    return !failed_;
}

void StatOutput::fail(int err) {
    if (!failed_) error_ = err;
    failed_ = true;
}

void show_open_error(std::string_view path, int err) {
    show_error("Error in Open File\n" + std::string(path) + sys::reason_line(err));
}
