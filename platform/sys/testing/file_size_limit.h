#pragma once
// Test support: files may not grow past `limit` bytes while this lives (a
// full disk, in effect); a write past it fails instead of ending the process.

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace sys::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{static_cast<rlim_t>(limit), old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};

}  // namespace sys::testing
