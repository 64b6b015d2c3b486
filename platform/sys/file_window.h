#pragma once
// A read-only window of an open file mapped into memory: its bytes are read
// where the system's cache holds them, without a copy. A file cut short
// under the window (by another program) does not end this one: the window's
// pages from the first one past the new end read as zero bytes, as a read
// would find nothing there, and the window tells it was cut.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace sys {

class FileWindow {
  public:
    FileWindow() = default;
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;
    ~FileWindow();

    // Maps the `length` bytes of `f` from `offset` on (any offset; the
    // whole pages around them are mapped). Drops the window held before.
    // False when the file cannot be mapped. With `ahead`, a thread of the
    // window's own maps its pages from the start on while the caller reads:
    // a page it finds unmapped costs the reader a fault each 64 KB or so.
    bool map(std::FILE* f, std::int64_t offset, std::int64_t length, bool ahead = false);
    // Ends the window's thread (it stops within a megabyte; in a process
    // forked from the one that started it, it is not there to wait for) and
    // the window.
    void unmap();
    bool mapped() const { return base_ != nullptr; }
    // The byte at offset() of the file; valid until the next map or unmap.
    const unsigned char* data() const { return data_; }
    std::int64_t offset() const { return offset_; }
    std::int64_t length() const { return length_; }
    // A page of the window was found past the file's end since it was mapped.
    bool cut() const;

  private:
    void* base_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    const unsigned char* data_ = nullptr;
    std::int64_t offset_ = 0;
    std::int64_t length_ = 0;
    int slot_ = -1;
    std::thread ahead_;
    std::atomic<bool> stop_ahead_{false};
    // The process that started it: a child forked from it has no such thread.
    int ahead_pid_ = 0;
};

}  // namespace sys
