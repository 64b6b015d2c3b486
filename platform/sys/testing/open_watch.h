#pragma once
// Test support: while an OpenWatch lives it sees every open of a file
// through sys::open_file and sys::append_open_error. It keeps each open with
// truncation (a "w" mode) of a file that exists and holds bytes: outside the
// whole-write path no file that holds records may ever get one. And it fails
// the opens for appending of the files given to fail_appends, as a network
// folder that drops its connection for a moment would.

#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/files.h"

namespace sys::testing {

class OpenWatch {
  public:
    OpenWatch() {
        current_.store(this);
        sys::detail::set_open_hook(&seen);
    }
    ~OpenWatch() {
        sys::detail::set_open_hook(nullptr);
        current_.store(nullptr);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Opens for appending of a file of this name (its last part, any case)
    // fail with `err` from now on, besides those named before; an empty
    // name adds none.
    void fail_appends(std::string name, int err = EIO) {
        std::lock_guard lock(mutex_);
        if (!name.empty()) failing_.push_back(std::move(name));
        error_ = err;
    }
    // The paths opened with truncation while they held bytes.
    std::vector<std::string> truncated() const {
        std::lock_guard lock(mutex_);
        return truncated_;
    }

  private:
    static bool same_name(std::string_view path, std::string_view name) {
        const std::size_t cut = path.find_last_of("\\/:");
        const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
        if (name.empty() || last.size() != name.size()) return false;
        for (std::size_t i = 0; i < last.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(last[i])) !=
                std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    }

    static int seen(std::string_view path, const char* mode) {
        OpenWatch* w = current_.load();
        if (!w) return 0;
        std::lock_guard lock(w->mutex_);
        if (mode[0] == 'w' && sys::file_size(path).value_or(0) > 0)
            w->truncated_.emplace_back(path);
        if (mode[0] != 'a') return 0;
        for (const std::string& name : w->failing_)
            if (same_name(path, name)) return w->error_;
        return 0;
    }

    static inline std::atomic<OpenWatch*> current_{nullptr};
    mutable std::mutex mutex_;
    std::vector<std::string> failing_;
    int error_ = EIO;
    std::vector<std::string> truncated_;
};

}  // namespace sys::testing
