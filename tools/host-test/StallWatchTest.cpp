// The watchdog of the threaded host tests: a slow stretch in which no thread waits on a lock is waited out, threads
// waiting on each other's locks are a deadlock, and a thread that never moves again without one is a hang.

#include "StallWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using torvikhost::StallWatch;
using namespace std::chrono_literals;

// Waits (a bounded time) until the watch has looked at a stretch without progress and found it slow.
bool reportedSlow (const StallWatch& watch)
{
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (watch.slowStretches() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (50ms);
    return watch.slowStretches() > 0;
}

TEST (StallWatch, AStretchWithoutProgressWhileEveryThreadSleepsIsSlowNotAFailure)
{
    // The counted thread stands still past the stall time, asleep and holding no lock, as a thread on a loaded
    // machine waits for the cores; another thread sleeps too. The watch looks, reports the stretch as slow and lets
    // the run go on.
    StallWatch::Counter rounds { "sleeping thread" };
    rounds.belongsToThisThread();
    std::atomic<bool> done { false };
    std::thread idle ([&]
    {
        while (! done)
            std::this_thread::sleep_for (10ms);
    });
    {
        const StallWatch watch ({ &rounds }, 1, 120);
        EXPECT_TRUE (reportedSlow (watch));
        ++rounds.count;
    }
    done = true;
    idle.join();
}

TEST (StallWatch, AThreadWaitingOnALockAnotherHoldsWhileWorkingIsSlowNotAFailure)
{
    // The counted thread waits on a lock held by a thread that keeps working: one thread waits, but not on another
    // waiting thread, so it is not a deadlock.
    StallWatch::Counter rounds { "waiting thread" };
    rounds.belongsToThisThread();
    std::mutex lock;
    std::atomic<bool> held { false };
    std::unique_ptr<StallWatch> watch;
    std::atomic<bool> watching { false };
    std::thread busy ([&]
    {
        const std::lock_guard<std::mutex> holding (lock);
        held = true;
        while (! watching)
            std::this_thread::yield();
        const auto until = std::chrono::steady_clock::now() + 120s;
        while (watch->slowStretches() == 0 && std::chrono::steady_clock::now() < until)
        {
        }
    });
    while (! held)
        std::this_thread::sleep_for (1ms);
    watch = std::make_unique<StallWatch> (std::vector<StallWatch::Counter*> { &rounds }, 1, 120);
    watching = true;
    {
        const std::lock_guard<std::mutex> waited (lock);
        ++rounds.count;
    }
    busy.join();
    EXPECT_GE (watch->slowStretches(), 1);
    watch.reset();
}

// Two threads take two locks in opposite orders and wait for each other for good.
[[noreturn]] void deadlockAndWatch()
{
    StallWatch::Counter rounds { "first locker" };
    rounds.belongsToThisThread();
    const StallWatch watch ({ &rounds }, 1, 120);
    std::mutex first, second;
    std::atomic<int> holding { 0 };
    std::thread other ([&]
    {
        const std::lock_guard<std::mutex> a (second);
        ++holding;
        while (holding < 2)
            std::this_thread::yield();
        const std::lock_guard<std::mutex> b (first);
    });
    {
        const std::lock_guard<std::mutex> a (first);
        ++holding;
        while (holding < 2)
            std::this_thread::yield();
        const std::lock_guard<std::mutex> b (second);
    }
    other.join();
    std::_Exit (0);
}

TEST (StallWatch, TwoThreadsWaitingOnEachOthersLocksAreADeadlock)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (deadlockAndWatch(), ::testing::ExitedWithCode (3), "DEADLOCK: .*first locker.*wait for each other");
}

[[noreturn]] void sleepForGood()
{
    StallWatch::Counter rounds { "sleeper" };
    rounds.belongsToThisThread();
    const StallWatch watch ({ &rounds }, 1, 4);
    std::this_thread::sleep_for (600s);
    std::_Exit (0);
}

TEST (StallWatch, AThreadThatNeverMovesAgainWithoutALockWaitIsAHang)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (sleepForGood(), ::testing::ExitedWithCode (4), "HANG: .*sleeper.*No slow machine stands still");
}
} // namespace
