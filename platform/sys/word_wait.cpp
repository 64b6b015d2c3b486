/*
 * Wraps the Linux futex call for threads of one process. The kernel compares the word with `seen`
 * as it puts the thread to sleep, so a change made just before is not slept through.
 */
#include "platform/sys/word_wait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace sys {
namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* t) {
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG,
                     value, t, nullptr, 0);
}

}  // namespace

void wait_for_change(std::atomic<std::uint32_t>& word, std::uint32_t seen,
                     std::chrono::nanoseconds at_most) noexcept {
    // A negative bound counts as zero; 1.5 s becomes 1 s and 500000000 ns.
    const auto ns = at_most.count() > 0 ? at_most.count() : 0;
    const timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    futex(word, FUTEX_WAIT, seen, &t);
}

void wake_all(std::atomic<std::uint32_t>& word) noexcept {
    futex(word, FUTEX_WAKE, INT_MAX, nullptr);
}

}  // namespace sys
