#pragma once
// Wakes a thread that waits for another (the audio callback, the analysis
// worker) to change what it waits for. The other side posts only when it
// changed something, never on every buffer; a post is one atomic increment
// and, only while a thread sleeps here, one wake by the system: no lock, no
// allocation, nothing that blocks. The waiter looks at its condition again
// after every wake, so a post meant for an earlier wait costs one look, and
// a deadline always ends the wait.

#include <atomic>
#include <chrono>
#include <cstdint>

class Wakeup {
  public:
    using Clock = std::chrono::steady_clock;

    void post() noexcept;

    // True as soon as ready() holds; false when the deadline passed first.
    template <class Ready>
    bool wait_until(Ready ready, Clock::time_point deadline) {
        for (;;) {
            // Taken before the look: a change after it moves the count, and
            // the sleep then returns at once.
            const std::uint32_t seen = count_.load(std::memory_order_seq_cst);
            if (ready()) return true;
            const auto now = Clock::now();
            if (now >= deadline) return false;
            sleep(seen, deadline - now);
        }
    }

  private:
    void sleep(std::uint32_t seen, Clock::duration at_most) noexcept;

    std::atomic<std::uint32_t> count_{0};
    std::atomic<int> sleepers_{0};
};
