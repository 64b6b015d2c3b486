#include "platform/sys/file_window.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "platform/sys/files.h"

namespace sys {
namespace {

// The windows alive, for the handler of the bus error a read past a cut
// file's end raises. A handler may touch only these atomics and call mmap.
constexpr int kSlots = 32;
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
Slot g_slots[kSlots];
std::uintptr_t g_page = 4096;
struct sigaction g_previous {};
std::once_flag g_installed;

void on_bus_error(int sig, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& s : g_slots) {
        const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = s.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end) continue;
        // Zero pages from the faulting one to the window's end: every page
        // after a page past the end of the file is past it too.
        const std::uintptr_t page = at & ~(g_page - 1);
        const int saved = errno;
        void* r = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        errno = saved;
        if (r == MAP_FAILED) break;
        s.cut.store(true, std::memory_order_release);
        return;
    }
    // Not a window's: what would have happened without this handler.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The fault comes again on return, now with the default action.
    ::signal(sig, SIG_DFL);
}

void install_handler() {
    std::call_once(g_installed, [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0) g_page = static_cast<std::uintptr_t>(page);
        struct sigaction a {};
        a.sa_sigaction = on_bus_error;
        a.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGBUS, &a, &g_previous);
    });
}

int take_slot() {
    for (int i = 0; i < kSlots; ++i) {
        bool free = false;
        if (g_slots[i].taken.compare_exchange_strong(free, true)) return i;
    }
    return -1;
}

}  // namespace

FileWindow::~FileWindow() {
    unmap();
}

bool FileWindow::map(std::FILE* f, std::int64_t offset, std::int64_t length, bool ahead) {
    unmap();
    const int fd = stream_descriptor(f);
    if (fd < 0 || offset < 0 || length <= 0) return false;
    install_handler();
    // Without a slot a cut file could not be guarded: read it instead.
    const int slot = take_slot();
    if (slot < 0) return false;
    const auto page = static_cast<std::int64_t>(g_page);
    const std::int64_t start = offset / page * page;
    const auto bytes = static_cast<std::size_t>(offset - start + length);
    void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
    if (p == MAP_FAILED) {
        g_slots[slot].taken.store(false);
        return false;
    }
    // The next pages are wanted soon, the ones behind not again.
    ::madvise(p, bytes, MADV_SEQUENTIAL);
    Slot& s = g_slots[slot];
    s.cut.store(false);
    s.end.store(reinterpret_cast<std::uintptr_t>(p) + bytes, std::memory_order_release);
    s.begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
    base_ = p;
    mapped_bytes_ = bytes;
    data_ = static_cast<const unsigned char*>(p) + (offset - start);
    offset_ = offset;
    length_ = length;
    slot_ = slot;
#ifdef MADV_POPULATE_READ
    if (ahead) {
        stop_ahead_.store(false, std::memory_order_relaxed);
        ahead_pid_ = ::getpid();
        // A page past a cut file's end fails the call rather than raising a
        // bus error: the thread then stops, and the reader finds it as ever.
        try {
            ahead_ = std::thread([this, p, bytes] {
                constexpr std::size_t kStep = 1 << 20;
                auto* at = static_cast<char*>(p);
                for (std::size_t done = 0; done < bytes; done += kStep) {
                    if (stop_ahead_.load(std::memory_order_relaxed)) return;
                    if (::madvise(at + done, std::min(kStep, bytes - done), MADV_POPULATE_READ) !=
                        0)
                        return;
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the reader maps the pages as it goes.
        }
    }
#endif
    return true;
}

void FileWindow::unmap() {
    if (ahead_.joinable()) {
        stop_ahead_.store(true, std::memory_order_relaxed);
        if (::getpid() == ahead_pid_)
            ahead_.join();
        else
            ahead_.detach();
    }
    if (!base_) return;
    Slot& s = g_slots[slot_];
    s.begin.store(0, std::memory_order_release);
    s.end.store(0, std::memory_order_release);
    ::munmap(base_, mapped_bytes_);
    s.taken.store(false, std::memory_order_release);
    base_ = nullptr;
    data_ = nullptr;
    mapped_bytes_ = 0;
    offset_ = length_ = 0;
    slot_ = -1;
}

bool FileWindow::cut() const {
    return slot_ >= 0 && g_slots[slot_].cut.load(std::memory_order_acquire);
}

}  // namespace sys
