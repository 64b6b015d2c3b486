#include "engine/wakeup.h"

#include "platform/sys/word_wait.h"

void Wakeup::post() noexcept {
    count_.fetch_add(1, std::memory_order_seq_cst);
    // Pairs with the sleeper's count: either it sees the new count and does
    // not sleep, or this sees it and wakes it.
    if (sleepers_.load(std::memory_order_seq_cst) > 0) sys::wake_all(count_);
}

void Wakeup::sleep(std::uint32_t seen, Clock::duration at_most) noexcept {
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    // Returns at once when the count has moved since `seen`.
    sys::wait_for_change(count_, seen, at_most);
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}
