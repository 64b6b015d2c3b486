#pragma once
// Buffered binary reading and writing of the statistics files with 64-bit
// offsets. A seek inside the buffered window costs nothing, so the record
// readers may position absolutely at every block without a system call.
//
// The file is read with the system's reads into the reader's own buffer, not
// mapped: on a virtual machine whose page tables the host keeps, mapping a
// file's cached pages cost five to twenty times the copy a read makes.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/files.h"

// Little-endian field access over bytes.
inline std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// How a statistics file is read, beyond what the file itself decides: the
// station's ways by default; a test passes others in at the opening.
struct StatReading {
    // How long after its last change a file counts as settled (0: three
    // seconds, a file system's tick of two with a second of clock to spare).
    std::int64_t settle_ns = 0;
};

class StatInput {
  public:
    StatInput() = default;
    StatInput(const StatInput&) = delete;
    StatInput& operator=(const StatInput&) = delete;
    ~StatInput();

    // Opens a file for binary reading the way `how` says; false when it
    // cannot be opened.
    bool open(std::string_view path, const StatReading& how = {});
    void close();
    bool is_open() const { return file_ != nullptr; }
    // The path it was opened with, and how it is read.
    const std::string& path() const { return path_; }
    const StatReading& reading() const { return how_; }

    std::int64_t size() const { return size_; }
    // The file's version when it was opened (a default one when unknown).
    const sys::FileVersion& version() const { return version_; }
    // A file system may keep the times of a change coarsely (whole seconds,
    // two on some): a change within the tick of the one before leaves the
    // version as it was. The version speaks for the bytes only when the last
    // change lay longer before the opening than a tick: every later change
    // then shows in a later time.
    bool settled() const { return settled_; }
    // Reads that fill the buffer from before `end` stop at it (unless more
    // is asked for at once): a reader that wants only some records of the
    // file reads those, not the bytes between them. -1: whole buffers.
    void read_window(std::int64_t end) { window_end_ = end; }
    // Bytes read from the file since it was opened.
    std::int64_t bytes_read() const { return bytes_read_; }
    std::int64_t tell() const { return pos_; }
    void seek(std::int64_t offset) { pos_ = offset; }
    void skip(std::int64_t bytes) { pos_ += bytes; }
    // Reads up to n bytes; the count read (short at the end of the file).
    // The record readers make a few small reads of every record, most of
    // them inside the buffer: those are a copy here.
    std::int64_t read(void* out, std::int64_t n) {
        if (n > 0 && pos_ >= buf_start_ && pos_ + n <= buf_start_ + buf_len_) {
            std::memcpy(out, buf_.get() + (pos_ - buf_start_), static_cast<std::size_t>(n));
            pos_ += n;
            return n;
        }
        return read_through(out, n);
    }
    bool read_exact(void* out, std::int64_t n) { return read(out, n) == n; }
    bool u16(std::uint16_t& v) {
        unsigned char b[2];
        if (!read_exact(b, 2)) return false;
        v = le16(b);
        return true;
    }
    // The next non-zero byte from the position on; false at the end.
    bool skip_zeros();
    // The n bytes at `at` in the buffer (read into it when needed), valid
    // until the next read; nullptr past the end of the file.
    const unsigned char* peek(std::int64_t at, std::int64_t n) {
        if (at >= buf_start_ && n >= 0 && at + n <= buf_start_ + buf_len_ && at + n <= size_)
            return buf_.get() + (at - buf_start_);
        return peek_through(at, n);
    }

    // The record check of the position checked last: a reader looks at each
    // record twice, as the one after the current and as the current one.
    bool checked(std::int64_t at, std::int64_t& size) const {
        if (at != checked_at_) return false;
        size = checked_size_;
        return true;
    }
    void keep_check(std::int64_t at, std::int64_t size) {
        checked_at_ = at;
        checked_size_ = size;
    }

  private:
    std::int64_t read_through(void* out, std::int64_t n);
    const unsigned char* peek_through(std::int64_t at, std::int64_t n);
    // Makes the buffer start at `at` and hold at least `need` bytes where
    // the file has them.
    bool fill(std::int64_t at, std::int64_t need = 1);

    std::FILE* file_ = nullptr;
    std::string path_;
    sys::FileVersion version_;
    bool settled_ = false;
    std::int64_t window_end_ = -1;
    std::int64_t bytes_read_ = 0;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;
    StatReading how_;
    // Made once and kept over opens, its bytes left as they are: only what a
    // read put there is ever looked at.
    std::unique_ptr<unsigned char[]> buf_;
    std::int64_t buf_start_ = 0;
    std::int64_t buf_len_ = 0;
    std::int64_t checked_at_ = -1;
    std::int64_t checked_size_ = 0;
};

// Appends through a buffer; remembers the first failure.
class StatOutput {
  public:
    // Tests: the buffer of the streams opened from now on (0: the default),
    // so that a file is written in several writes.
    static void set_buffer_size(std::int64_t bytes);

  public:
    StatOutput() = default;
    StatOutput(const StatOutput&) = delete;
    StatOutput& operator=(const StatOutput&) = delete;
    ~StatOutput();

    // Opens with the program's mode text ("wb", "ab", "r+b").
    bool open(std::string_view path, const char* mode);
    bool is_open() const { return file_ != nullptr; }
    void write(const void* data, std::int64_t n);
    void u16(int v);
    void text(std::string_view s) { write(s.data(), static_cast<std::int64_t>(s.size())); }
    // Copies n bytes of `in` from `offset` on.
    void copy_from(StatInput& in, std::int64_t offset, std::int64_t n);
    // Position in the file (what was written so far, for "ab" from the end).
    std::int64_t tell() const { return base_ + pending_; }
    // Writes the buffer out and positions the file.
    void seek(std::int64_t offset);
    // Writes the buffer to the file, for a reader of the same file; a work
    // file the next start clears goes no further than that.
    bool flush();
    // Writes the buffer and flushes the file to the disk.
    bool flush_to_disk();
    // Closes the file; false when any write failed.
    bool close();
    bool failed() const { return failed_; }
    // The system's error number of the first failure; 0 when it was none of
    // the system's (a source that ended early).
    int error() const { return error_; }

  private:
    void drain();
    void fail(int err);

    std::FILE* file_ = nullptr;
    std::vector<unsigned char> buf_;
    std::int64_t pending_ = 0;
    std::int64_t base_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

// "Error in Open File" with the file's path and the system's reason for
// `err` (0: none known).
void show_open_error(std::string_view path, int err);
