#include "engine/wakeup.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* t) {
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG,
                     value, t, nullptr, 0);
}

}  // namespace

void Wakeup::post() noexcept {
    count_.fetch_add(1, std::memory_order_seq_cst);
    // Pairs with the sleeper's count: either it sees the new count and does
    // not sleep, or this sees it and wakes it.
    if (sleepers_.load(std::memory_order_seq_cst) > 0) futex(count_, FUTEX_WAKE, INT_MAX, nullptr);
}

void Wakeup::sleep(std::uint32_t seen, Clock::duration at_most) noexcept {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at_most).count();
    const timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    // Returns at once when the count has moved since `seen`.
    futex(count_, FUTEX_WAIT, seen, &t);
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}
