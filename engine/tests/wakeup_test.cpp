// The wake-up the engine's waits sleep on: a change posted from another
// thread ends the wait, a deadline always does, and a post left from an
// earlier wait never makes a condition true that is not.

#include "engine/wakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = Wakeup::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Wakeup, ChangeFromAnotherThreadEndsTheWait) {
    Wakeup wake;
    std::atomic<int> flag{0};
    for (int round = 0; round < 50; ++round) {
        flag = 0;
        std::thread poster([&] {
            flag.store(1, std::memory_order_release);
            wake.post();
        });
        // A lost post would leave this to the deadline, far beyond any run.
        EXPECT_TRUE(wake.wait_until([&] { return flag.load() == 1; }, Clock::now() + seconds(60)));
        poster.join();
    }
}

TEST(Wakeup, DeadlineEndsAWaitThatNothingSatisfies) {
    Wakeup wake;
    // Posts without a change, before and during the wait: each costs a look.
    wake.post();
    wake.post();
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) wake.post();
    });
    EXPECT_FALSE(wake.wait_until([] { return false; }, Clock::now() + milliseconds(50)));
    poster.join();
    EXPECT_FALSE(wake.wait_until([] { return false; }, Clock::now() - milliseconds(1)));
}

TEST(Wakeup, ConditionAlreadyTrueNeedsNoPost) {
    Wakeup wake;
    EXPECT_TRUE(wake.wait_until([] { return true; }, Clock::now() - milliseconds(1)));
}

}  // namespace
