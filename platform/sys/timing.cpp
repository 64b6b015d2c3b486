/*
 * Sleeps, reads the steady clock and scales wait bounds by one process-wide factor, all in
 * milliseconds, and provides an event to wait on. The event's flag changes under its mutex, and a
 * successful wait clears it before unlocking, so two set() calls with no wait between them release
 * one waiter.
 */
#include "platform/sys/timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace sys {

void sleep_ms(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint64_t clock_ms() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
std::atomic<int> g_wait_scale{1};
}

void set_wait_scale(int factor) {
    g_wait_scale.store(factor, std::memory_order_relaxed);
}

long long scaled_ms(long long ms) {
    return ms * g_wait_scale.load(std::memory_order_relaxed);
}

int scaled_timer_ms(long long ms) {
    // Capped before narrowing: 3000000000 would not fit an int.
    return static_cast<int>(std::min<long long>(scaled_ms(ms), INT_MAX));
}

void AutoResetEvent::set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool AutoResetEvent::wait(unsigned ms) {
    std::unique_lock lock(mutex_);
    // The predicate also catches a set() that came before the wait.
    if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

void AutoResetEvent::wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

}  // namespace sys
