#pragma once
// Waiting and timekeeping in the program's units: milliseconds.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sys {

void sleep_ms(unsigned ms);

// Milliseconds from a fixed point, never going back (for intervals only).
std::uint64_t clock_ms();

// An event that releases one waiter and resets itself, created not signalled.
class AutoResetEvent {
  public:
    void set();
    void reset();
    // Waits until set or until `ms` run out; true when the event was set.
    bool wait(unsigned ms);
    // Waits without a limit. Only for waits that cannot hang by design.
    void wait();

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

using CriticalSection = std::mutex;

}  // namespace sys
