// The wait on a word: a value other than the one seen ends it at once, a
// change woken from another thread ends it, and the bound always does.

#include "platform/sys/word_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WordWait, ValueOtherThanTheOneSeenReturnsAtOnce) {
    std::atomic<std::uint32_t> word{5};
    const auto start = Clock::now();
    sys::wait_for_change(word, 4, 60s);
    EXPECT_LT(Clock::now() - start, 30s);
}

TEST(WordWait, ChangeWokenFromAnotherThreadEndsTheWait) {
    std::atomic<std::uint32_t> word{0};
    for (std::uint32_t round = 0; round < 20; ++round) {
        std::thread changer([&] {
            std::this_thread::sleep_for(1ms);
            word.fetch_add(1);
            sys::wake_all(word);
        });
        // Woken or never asleep: either way not the bound, far beyond any run.
        const auto start = Clock::now();
        while (word.load() == round && Clock::now() - start < 30s)
            sys::wait_for_change(word, round, 60s);
        EXPECT_EQ(word.load(), round + 1);
        EXPECT_LT(Clock::now() - start, 30s);
        changer.join();
    }
}

TEST(WordWait, BoundEndsAWaitNothingWakes) {
    std::atomic<std::uint32_t> word{7};
    for (auto bound : {Clock::duration(20ms), Clock::duration(0), Clock::duration(-1ms)}) {
        const auto start = Clock::now();
        sys::wait_for_change(word, 7, bound);
        EXPECT_LT(Clock::now() - start, 30s);
    }
    sys::wake_all(word);  // nobody asleep: nothing happens
    EXPECT_EQ(word.load(), 7u);
}

}  // namespace
