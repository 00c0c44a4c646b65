// A component handler swapped by the host on its user-interface thread (a new one, or none) while a call of the
// host's into the controller on another of its threads may end with the plug-in telling the host what it queued:
// program changes flow (MIDI program changes in process(), programs chosen by the host's worker), so values wait to
// be told all along. Each handler is the host's own object, freed once the plug-in lets go of it, as a host frees
// what no one holds: a tell that used a handler after it was let go of reads freed memory (AddressSanitizer shows it)
// or calls one being destroyed (the process ends with "pure virtual method called"), and a call into a handler the
// plug-in no longer counted is named. Swaps go on back to back, the host's loop served every 50 ms.
//
// TORVIK_BARE_HOST_SWAP_SECONDS sets the run's length (6 s by default).

#include "BareHostFixture.h"
#include "BareHostPlayer.h"
#include "BareHostUnknown.h"
#include "BareHostWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

/** The handlers alive now, and what their callbacks found: a callback into a handler the plug-in had let go of. */
struct Handlers
{
    std::mutex lock;
    std::set<const void*> alive;
    std::atomic<int> callbacks { 0 }, intoReleased { 0 };

    void born (const void* handler)
    {
        const std::lock_guard<std::mutex> held (lock);
        alive.insert (handler);
    }

    void died (const void* handler)
    {
        const std::lock_guard<std::mutex> held (lock);
        alive.erase (handler);
    }

    bool isAlive (const void* handler)
    {
        const std::lock_guard<std::mutex> held (lock);
        return alive.count (handler) != 0;
    }
};

/** A component handler the host makes for a while and frees when the last reference to it goes, as hosts do. Each
    callback takes the host's lock, checks that the plug-in still counts it, and touches its own members. */
class SwappedHandler : public vst::IComponentHandler
{
public:
    SwappedHandler (Handlers& allToUse, std::recursive_mutex& hostLockToUse) : all (allToUse), hostLock (hostLockToUse)
    {
        all.born (this);
    }

    ~SwappedHandler() { all.died (this); }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (iid, vst::IComponentHandler_iid, sizeof (Steinberg::TUID)) == 0)
        {
            *obj = static_cast<vst::IComponentHandler*> (this);
            addRef();
            return Steinberg::kResultOk;
        }
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++count; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto left = --count;
        if (left == 0)
            delete this;
        return (Steinberg::uint32) left;
    }

    Steinberg::tresult PLUGIN_API beginEdit (vst::ParamID) override { return called(); }
    Steinberg::tresult PLUGIN_API performEdit (vst::ParamID, vst::ParamValue) override { return called(); }
    Steinberg::tresult PLUGIN_API endEdit (vst::ParamID) override { return called(); }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return called(); }

private:
    Steinberg::tresult called()
    {
        if (! all.isAlive (this) || count.load() <= 0)
            ++all.intoReleased;
        const std::lock_guard<std::recursive_mutex> held (hostLock);
        ++received;
        ++all.callbacks;
        return Steinberg::kResultOk;
    }

    Handlers& all;
    std::recursive_mutex& hostLock;
    std::atomic<int> count { 1 };
    std::atomic<int> received { 0 };
};

TEST_F (BareHost, AHandlerSwappedWhileAnotherThreadsCallTellsIsNeverUsedAfterItIsLetGoOf)
{
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    ASSERT_TRUE (instance->startProcessing (256));

    // The audio thread: a MIDI program change every few blocks, notes between.
    BareHostPlayer player (*instance, 256, [] (std::uint64_t block, BareHostParameterChanges&, BareHostEventList& events)
    {
        if (block % 4 == 0)
            events.programChange ((int) (block / 4) % 32, 0);
        else if (block % 4 == 2)
            events.noteOn ((Steinberg::int16) (48 + block % 24), 0.8f, 0);
    });
    // The host's worker, holding its lock: a save, then a program chosen or the parameter view refreshed, every
    // call of which may end with the plug-in telling the host what it queued.
    const auto view = refreshTheParameterView();
    BareHostWorker worker (calls, *instance, [this, &view] (int round)
    {
        if (round % 3 == 0)
            chooseProgram (round / 3);
        else
            view (round);
    });
    std::optional<StallWatch> threadsWatch;
    threadsWatch.emplace (std::vector<StallWatch::Counter*> { &player.blocks, &worker.rounds }, stallSeconds,
                          hangSeconds());

    // The host's user-interface thread: handlers swapped again and again, a new one or none, each let go of by the
    // host at once so that the plug-in holds the only reference.
    Handlers handlers;
    int swaps = 0;
    const auto end = std::chrono::steady_clock::now()
                     + std::chrono::seconds (environmentNumber ("TORVIK_BARE_HOST_SWAP_SECONDS", 6));
    step ("swapping the component handler");
    auto served = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end)
    {
        // The loop is served every 50 ms; the swaps go on between, back to back.
        if (std::chrono::steady_clock::now() - served > std::chrono::milliseconds (50))
        {
            serve();
            served = std::chrono::steady_clock::now();
        }
        for (int i = 0; i < 20; ++i, ++swaps)
        {
            if (swaps % 5 == 4)
            {
                instance->controller->setComponentHandler (nullptr);
                continue;
            }
            auto* next = new SwappedHandler (handlers, calls.lock);
            instance->controller->setComponentHandler (next);
            next->release();
        }
        step();
    }
    step ("the host's own handler given back");
    instance->controller->setComponentHandler (&handler);
    threadsWatch.reset();
    worker.stop();
    player.stop();
    settle (200);

    std::printf ("bare host handler swaps: %d swaps, %d callbacks into swapped handlers, %llu worker rounds, %llu "
                 "blocks\n", swaps, handlers.callbacks.load(), (unsigned long long) worker.rounds.count.load(),
                 (unsigned long long) player.blocks.count.load());
    EXPECT_EQ (handlers.intoReleased.load(), 0) << "the plug-in called a component handler it had let go of";

    step ("teardown");
    instance->stopProcessing();
    instance->disconnect();
    instance->terminateComponent();
    instance->terminateController (calls);
    settle (100);
    const std::lock_guard<std::mutex> held (handlers.lock);
    EXPECT_TRUE (handlers.alive.empty()) << handlers.alive.size()
                                         << " swapped handler(s) still held after the controller's terminate()";
}
} // namespace
