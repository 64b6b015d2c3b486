#pragma once
// Waiting and timekeeping in the program's units: milliseconds.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sys {

void sleep_ms(unsigned ms);

// Milliseconds from a fixed point, never going back (for intervals only).
std::uint64_t clock_ms();

// The environment variable a test command sets so that the bounds of waits
// for another thread, the driver or another process hold on a busy machine.
inline constexpr const char* kWaitScaleVariable = "Z950_WAIT_SCALE";
inline constexpr int kMaxWaitScale = 1000;

// The factor `text` gives (a whole number 1..kMaxWaitScale); 0 when it gives
// none. Unset (null) is 1.
int wait_scale_from(const char* text);
// A bound of such a wait: `ms` times the factor the environment gives. A
// variable that gives none is said once on stderr and counts as unset.
// Designed pauses and the program's own delays do not scale.
long long scaled_ms(long long ms);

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
