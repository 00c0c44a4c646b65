#pragma once

// A watchdog for the host tests that run threads against each other: it tells a deadlock from a slow machine.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace torvikhost
{
/** Watches counters that must keep moving, each advanced by one thread. When one stands still for the stall time, it
    looks at every thread's stack (gdb attached to this process) twice, a few seconds apart:
    - when that counter's thread and another thread wait on a lock in both looks, the same waits, and nothing moved
      between them, the threads wait for each other: it prints the stacks, "DEADLOCK: ..." and ends the process with
      exit code 3, since a deadlocked test cannot end itself;
    - otherwise the machine is slow, not stuck: it prints "SLOW: ..." with what the thread was doing and watches on,
      looking again after twice as long each time.
    The verdicts name the step the counter's thread said it was at, when it said one.
    A counter that stands still for the hang time with no such wait ends the process with exit code 4 and its stacks
    ("HANG: ..."), so that a test that would never end says where it is before its runner's own limit kills it. */
class StallWatch
{
public:
    struct Counter
    {
        explicit Counter (const char* whatMoves) : name (whatMoves) {}

        /** Names the calling thread as the one that moves this counter. */
        void belongsToThisThread();

        const char* name;
        std::atomic<std::uint64_t> count { 0 };
        std::atomic<pid_t> thread { 0 };
        /** What the thread is doing now, when it says (a string that outlives the watch): named in every verdict. */
        std::atomic<const char*> step { nullptr };
    };

    StallWatch (std::vector<Counter*> countersToWatch, int stallSeconds, int hangSeconds);
    ~StallWatch();

    /** How many stretches without progress were looked at and found slow, not stuck. */
    int slowStretches() const { return slow.load(); }

    /** A look at every thread of this process: its kernel id, and whether it waits to take a lock. */
    struct ThreadLook
    {
        pid_t id;
        bool waitsOnLock;
        std::string frames; // the function of each frame, innermost first, one a line
    };
    static std::vector<ThreadLook> lookAtThreads (std::string& printed);

private:
    void watch();
    void stalled (Counter& counter, int stillSeconds);
    [[noreturn]] void fail (const char* verdict, const std::string& stacks, const std::string& why);

    std::vector<Counter*> counters;
    const int stallLimit, hangLimit;
    std::atomic<bool> running { true };
    std::atomic<int> slow { 0 };
    std::thread watcher;
};
} // namespace torvikhost
