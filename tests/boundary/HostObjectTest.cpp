// An object of the host's held by the plug-in: every call into it, its counting included, made with the message gate
// open; let go of without waiting for a call under way, which keeps it alive until it returns.

#include "boundary/HostObject.h"
#include "boundary/OwnLoopThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using sorvane::boundary::HostObject;
using sorvane::boundary::MessageGate;

/** A host's object: counts its references, and notes every call that reaches it with the gate held. */
class FakeHostObject
{
public:
    void addRef() { note(); ++count; }
    void release() { note(); --count; }

    void touch()
    {
        note();
        ++touches;
        if (inside)
            inside();
    }

    std::atomic<int> count { 1 }; // the host's own reference
    std::atomic<int> touches { 0 }, reachedWithGateHeld { 0 };
    std::function<void()> inside;

private:
    void note()
    {
        if (MessageGate::isHeldByThisThread())
            ++reachedWithGateHeld;
    }
};

void waitUntilSet (const std::atomic<bool>& flag)
{
    while (! flag.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

TEST (HostObject, EveryCallCountingIncludedReachesTheHostWithTheGateOpenAndTheGateIsHeldAgainAfter)
{
    FakeHostObject host;
    {
        const MessageGate::HostCall call;
        HostObject<FakeHostObject> held;
        held.hold (&host);
        EXPECT_EQ (host.count.load(), 2);

        // Another thread takes the gate from inside the call: it is open for the call's length.
        std::atomic<bool> otherEntered { false };
        host.inside = [&otherEntered]
        {
            std::thread other ([&otherEntered] {
                const MessageGate::HostCall inner;
                otherEntered = true;
            });
            other.join();
        };
        EXPECT_TRUE (held.call ([] (FakeHostObject& object) { object.touch(); }));
        EXPECT_TRUE (otherEntered.load());
        EXPECT_TRUE (MessageGate::isHeldByThisThread()) << "the gate was not taken back after the call";

        held.letGo();
        EXPECT_TRUE (MessageGate::isHeldByThisThread());
        EXPECT_FALSE (held.call ([] (FakeHostObject& object) { object.touch(); }))
            << "a call began after the object was let go of";
    }
    EXPECT_EQ (host.count.load(), 1) << "the plug-in's reference was not released";
    EXPECT_EQ (host.touches.load(), 1);
    EXPECT_EQ (host.reachedWithGateHeld.load(), 0) << "the host was called with the gate held";
}

TEST (HostObject, HoldingAnotherLetsGoOfTheFirstOnceAndAdoptedCountsAreNotCountedAgain)
{
    FakeHostObject first, second;
    HostObject<FakeHostObject> held;
    const MessageGate::LoopTurn turn;
    held.hold (&first);
    held.hold (&second);
    EXPECT_EQ (first.count.load(), 1);
    EXPECT_EQ (second.count.load(), 2);

    // A query of the host's interfaces hands over a count of its own, made inside the host's query.
    ++second.count;
    held.hold (&second, sorvane::boundary::HostCount::handedOver);
    EXPECT_EQ (second.count.load(), 2);
    EXPECT_TRUE (held.isHeld());
    held.letGo();
    EXPECT_FALSE (held.isHeld());
    EXPECT_EQ (second.count.load(), 1);
    EXPECT_EQ (first.reachedWithGateHeld.load() + second.reachedWithGateHeld.load(), 0);
}

TEST (HostObject, LettingGoDuringACallOnAnotherThreadWaitsForNothingAndTheObjectLivesUntilTheCallReturns)
{
    FakeHostObject host;
    HostObject<FakeHostObject> held;
    held.hold (&host);

    // The call under way waits inside the host for what the thread letting go does after reset() returned, as a
    // host holding a lock around the plug-in's termination, which the call wants, would make it.
    std::atomic<bool> inCall { false }, resetReturned { false };
    host.inside = [&]
    {
        inCall = true;
        waitUntilSet (resetReturned);
    };
    std::thread flusher ([&held] {
        const MessageGate::LoopTurn turn;
        held.call ([] (FakeHostObject& object) { object.touch(); });
    });

    waitUntilSet (inCall);
    {
        const MessageGate::HostCall call;
        held.letGo();
        EXPECT_FALSE (held.call ([] (FakeHostObject& object) { object.touch(); }))
            << "a call began after the object was let go of";
    }
    EXPECT_EQ (host.count.load(), 2) << "the object was released while a call still used it";
    resetReturned = true;
    flusher.join();

    EXPECT_EQ (host.count.load(), 1) << "the last user did not release the object";
    EXPECT_EQ (host.touches.load(), 1);
    EXPECT_EQ (host.reachedWithGateHeld.load(), 0);
}

TEST (HostObject, LettingGoFromInsideItsOwnCallReturnsAtOnce)
{
    FakeHostObject host;
    HostObject<FakeHostObject> held;
    held.hold (&host);
    host.inside = [&]
    {
        held.letGo();
        EXPECT_EQ (host.count.load(), 2) << "the object was released under the call using it";
    };
    const MessageGate::LoopTurn turn;
    EXPECT_TRUE (held.call ([] (FakeHostObject& object) { object.touch(); }));
    EXPECT_EQ (host.count.load(), 1);
    EXPECT_EQ (host.reachedWithGateHeld.load(), 0);
}
} // namespace

TEST (HostObject, NothingIsCalledOnThePluginsOwnMessageThread)
{
    FakeHostObject object;
    HostObject<FakeHostObject> held;
    held.hold (&object);

    bool called = true;
    std::thread ownLoop ([&]
    {
        sorvane::boundary::OwnLoopThread::markThisThread();
        const MessageGate::LoopTurn turn;
        called = held.call ([] (FakeHostObject& o) { o.touch(); });
    });
    ownLoop.join();
    EXPECT_FALSE (called);
    EXPECT_EQ (object.touches.load(), 0);

    // Any other thread still reaches it.
    EXPECT_TRUE (held.call ([] (FakeHostObject& o) { o.touch(); }));
    EXPECT_EQ (object.touches.load(), 1);
}

TEST (HostObject, ThePluginsOwnMessageThreadNeitherHoldsNorReleasesAndWhatItLetGoOfIsReleasedOnAHostThread)
{
    FakeHostObject object, other, laterCalled;
    HostObject<FakeHostObject> held, heldThere, reached;
    held.hold (&object);
    reached.hold (&laterCalled);
    ASSERT_EQ (object.count.load(), 2);

    std::atomic<int> countInside { -1 };
    std::thread ownLoop ([&]
    {
        sorvane::boundary::OwnLoopThread::markThisThread();
        const MessageGate::LoopTurn turn;
        heldThere.hold (&other); // nothing held: holding counts the object, a call to the host
        held.letGo();            // the last holder there: the release waits for a thread of the host's
        countInside = object.count.load();
    });
    ownLoop.join();
    EXPECT_FALSE (heldThere.isHeld());
    EXPECT_EQ (other.count.load(), 1);
    EXPECT_EQ (countInside.load(), 2);
    EXPECT_EQ (object.count.load(), 2);
    EXPECT_EQ (sorvane::boundary::ParkedReleases::waiting(), 1u);

    // The next call made on a thread of the host's hands the count back first, with the gate open.
    const MessageGate::HostCall call;
    EXPECT_TRUE (reached.call ([] (FakeHostObject& o) { o.touch(); }));
    EXPECT_EQ (object.count.load(), 1);
    EXPECT_EQ (object.reachedWithGateHeld.load(), 0);
    EXPECT_EQ (sorvane::boundary::ParkedReleases::waiting(), 0u);
}
