#pragma once
// Waiting and timekeeping in the program's units: milliseconds.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sys {

void sleep_ms(unsigned ms);

// Milliseconds from a fixed point, never going back (for intervals only).
std::uint64_t clock_ms();

// A bound of a wait for another thread, the driver or another process: `ms`
// times the factor of such bounds. The factor is 1 unless a test program or
// the scripted program takes the test command's (sys/testing/wait_scale.h):
// the shipped program never does, so that no stray value in a user's
// environment stretches the link's bounds. Designed pauses and the program's
// own delays do not scale.
long long scaled_ms(long long ms);
// The same for a timer that takes an int (Qt's): at most INT_MAX.
int scaled_timer_ms(long long ms);
// Test support only (sys/testing/wait_scale.cpp and tests of the factor).
void set_wait_scale(int factor);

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
