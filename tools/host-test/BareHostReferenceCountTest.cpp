// The VST3 SDK's reference count, as the bare host compiles it: from the same patched copy as the plug-in's wrapper
// and the host's framework copy (cmake/patches/vst3-sdk-atomic-reference-count.patch). Its Linux add read the count
// back with a plain load, so two threads adding at once could both see the count both made: two releases at once both
// saw zero and freed the object twice.

#include <pluginterfaces/base/funknown.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Steinberg::int32;

/** Two threads add `step` to `count` `perThread` times each, at once; every count the adds returned, sorted. */
std::vector<int32> addedAtOnce (int32& count, int32 step, int perThread)
{
    std::vector<int32> mine, others;
    mine.reserve ((size_t) perThread);
    others.reserve ((size_t) perThread);
    const auto addMany = [&count, step, perThread] (std::vector<int32>& seen)
    {
        for (int i = 0; i < perThread; ++i)
            seen.push_back (Steinberg::FUnknownPrivate::atomicAdd (count, step));
    };
    // Both start together, once the other thread runs: it would otherwise often begin after this one is done.
    std::atomic<bool> ready { false };
    std::thread other ([&]
    {
        ready = true;
        addMany (others);
    });
    while (! ready.load())
        std::this_thread::yield();
    addMany (mine);
    other.join();

    mine.insert (mine.end(), others.begin(), others.end());
    std::sort (mine.begin(), mine.end());
    return mine;
}

TEST (VstSdkReferenceCount, EveryAddReturnsTheCountItMadeWhateverAddsBesideIt)
{
    // Two threads count one object up, then down, at once, ten times: every count an add returns must be its own. The
    // SDK's add before the patch returned one count to both threads in most runs of this test on free cores (some
    // 30,000 times in ten million adds); on cores busy with other work the two threads overlap less.
    constexpr int perThread = 100000, rounds = 10;
    int repeated = 0;
    for (int round = 0; round < rounds; ++round)
    {
        int32 count = 0;
        for (const int32 step : { 1, -1 })
        {
            auto counts = addedAtOnce (count, step, perThread);
            // Counting up returns 1 to 2n, counting down 2n - 1 to 0: each once.
            EXPECT_EQ (counts.front(), step > 0 ? 1 : 0);
            EXPECT_EQ (counts.back(), step > 0 ? 2 * perThread : 2 * perThread - 1);
            repeated += (int) (counts.end() - std::unique (counts.begin(), counts.end()));
        }
        EXPECT_EQ (count, 0);
    }
    EXPECT_EQ (repeated, 0) << "counts returned to both threads at once";
}
} // namespace
