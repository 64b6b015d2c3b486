#pragma once
// Sleeping on a 32-bit word until another thread changes it: the kernel's
// wait and wake on the word itself, without a lock or an allocation, so that
// a real-time thread can wake a waiter.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sys {

// Sleeps while `word` holds `seen`, at most `at_most`; returns at once when
// it holds another value. A wake, a signal or a spurious return end it too:
// the caller looks at its condition again.
void wait_for_change(std::atomic<std::uint32_t>& word, std::uint32_t seen,
                     std::chrono::nanoseconds at_most) noexcept;

// Wakes every thread sleeping on `word`.
void wake_all(std::atomic<std::uint32_t>& word) noexcept;

}  // namespace sys
