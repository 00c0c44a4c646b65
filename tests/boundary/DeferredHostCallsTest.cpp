// What the plug-in tells the host from its message thread: in order, one value a parameter, every gesture told
// paired, nothing after the plug-in let go of the host, the host always called with the message gate open and never
// from the plug-in's own message thread.

#include "boundary/DeferredHostCalls.h"

#include "boundary/MessageGate.h"
#include "boundary/OwnLoopThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using sorvane::boundary::DeferredHostCalls;
using sorvane::boundary::MessageGate;

/** Records what the host is told, as text ("b1" begin, "p1=0.5" value, "e1" end, "r5" restart). */
class RecordingCalls final : public DeferredHostCalls
{
public:
    // Grows over every flush of a test, so a later expectation repeats the calls told earlier
    // unless the test clears the list in between.
    std::vector<std::string> told;
    // Only counted: asking for a flush runs none here, so each test decides itself when the host
    // is told.
    int flushesWanted = 0;
    // Set by one call told with the gate held and never reset, so a single such call in a flush is
    // enough to show.
    bool gateHeldWhileTelling = false;
    /** Runs inside the host's callback for the nth call told (counting from 0). */
    std::function<void()> duringCall;
    // Compared with the size of `told` before the call is added, so 0 means the first call
    // recorded. As the list grows, later calls no longer match and the callback does not run
    // again.
    std::size_t duringCallAt = 0;

private:
    void flushWanted() override { ++flushesWanted; }
    void tellBegin (std::uint32_t id) override { record ("b" + std::to_string (id)); }
    void tellPerform (std::uint32_t id, double value) override
    {
        // Cut to one decimal: 0.5 becomes "0.500000" and then "0.5". Values that differ only from
        // the second decimal on would look the same, so the tests use tenths.
        record ("p" + std::to_string (id) + "=" + std::to_string (value).substr (0, 3));
    }
    void tellEnd (std::uint32_t id) override { record ("e" + std::to_string (id)); }
    void tellRestart (std::int32_t flags) override { record ("r" + std::to_string (flags)); }

    // The order matters: the gate is looked at first, then the call is added, then the callback
    // runs. A callback therefore finds the call it runs inside already in `told`.
    void record (const std::string& call)
    {
        gateHeldWhileTelling |= MessageGate::isHeldByThisThread();
        const auto at = told.size();
        told.push_back (call);
        if (duringCall && at == duringCallAt)
            duringCall();
    }
};

using Calls = std::vector<std::string>;

// One row: what the plug-in does to a fresh queue, and the whole of what a single flush must then
// tell.
struct Case
{
    const char* name;
    std::function<void (DeferredHostCalls&)> queue;
    Calls expected;
};

// A new queue takes calls without `open()` having been called, so the rows start queueing straight
// away.
TEST (DeferredHostCalls, TellsTheHostInOrderOneValueAParameterAndEveryToldGesturePaired)
{
    // The restart row shows the merging: flags 1, 4 and 0 are combined bit by bit into 5, so one
    // "r5" is told, and it comes after the edit although the first restart was queued before it.
    const Case cases[] = {
        { "a gesture and its value",
          [] (DeferredHostCalls& c) { c.beginEdit (1, true); c.performEdit (1, 0.5); c.endEdit (1); },
          { "b1", "p1=0.5", "e1" } },
        { "a value changed again is told once, where it last changed",
          [] (DeferredHostCalls& c) { c.performEdit (1, 0.2); c.performEdit (2, 0.5); c.performEdit (1, 0.3); },
          { "p2=0.5", "p1=0.3" } },
        { "a value queued again unchanged keeps its place inside its gesture",
          [] (DeferredHostCalls& c) { c.beginEdit (1, true); c.performEdit (1, 0.4); c.endEdit (1); c.performEdit (1, 0.4); },
          { "b1", "p1=0.4", "e1" } },
        { "a gesture not told at its begin is not told at its end",
          [] (DeferredHostCalls& c) { c.beginEdit (1, false); c.performEdit (1, 0.1); c.endEdit (1); },
          { "p1=0.1" } },
        { "an end without a begin is never told",
          [] (DeferredHostCalls& c) { c.endEdit (3); c.beginEdit (1, true); c.endEdit (1); c.endEdit (1); },
          { "b1", "e1" } },
        { "nested gestures: each end follows its own begin's decision",
          [] (DeferredHostCalls& c) { c.beginEdit (1, true); c.beginEdit (1, false); c.endEdit (1); c.endEdit (1); },
          { "b1", "e1" } },
        { "restarts come after the edits, their flags merged",
          [] (DeferredHostCalls& c) { c.restart (1); c.performEdit (7, 0.9); c.restart (4); c.restart (0); },
          { "p7=0.9", "r5" } },
        { "a gesture begun before the host was let go of is not ended after",
          [] (DeferredHostCalls& c) { c.beginEdit (1, true); c.close(); c.open(); c.endEdit (1); c.performEdit (2, 0.2); },
          { "p2=0.2" } },
        { "a value queued before the values were replaced is not told; the gestures still are",
          [] (DeferredHostCalls& c) { c.beginEdit (1, true); c.performEdit (1, 0.1); c.valuesReplaced(); c.endEdit (1); c.performEdit (2, 0.2); },
          { "b1", "e1", "p2=0.2" } },
        { "a value the host set after the plug-in queued its own is not told; the plug-in's later one is",
          [] (DeferredHostCalls& c) { c.performEdit (1, 0.1); c.performEdit (2, 0.2); c.valueSetByHost (1); c.performEdit (3, 0.3); },
          { "p2=0.2", "p3=0.3" } },
        { "a value the host hands back unchanged (from the block's output) is still told; another it set is not",
          [] (DeferredHostCalls& c) { c.performEdit (1, 0.1); c.performEdit (2, 0.2); c.valueSetByHost (1, 0.1); c.valueSetByHost (2, 0.7); },
          { "p1=0.1" } },
        { "a value the plug-in queues after the host set it is told",
          [] (DeferredHostCalls& c) { c.performEdit (1, 0.1); c.valueSetByHost (1); c.performEdit (1, 0.4); },
          { "p1=0.4" } },
        { "nothing is queued while closed",
          [] (DeferredHostCalls& c) { c.close(); c.beginEdit (1, true); c.performEdit (1, 0.1); c.endEdit (1); c.restart (2); },
          {} },
    };

    for (const auto& test : cases)
    {
        // A queue for each row, since some rows leave a gesture unfinished or the queue closed,
        // which would change what the next row tells.
        RecordingCalls calls;
        test.queue (calls);
        calls.flush();
        EXPECT_EQ (calls.told, test.expected) << test.name;
        // With the list emptied, the second flush must add nothing: the first one has to take the
        // calls out of the queue, not just read them.
        calls.told.clear();
        calls.flush();
        EXPECT_TRUE (calls.told.empty()) << test.name << ": told twice";
    }
}

// Three requests are due: for the told begin, for the first value 0.5 and for the restart. The
// repeated value and the begin that is not told add none.
TEST (DeferredHostCalls, AsksForAFlushForEachCallQueued)
{
    RecordingCalls calls;
    calls.beginEdit (1, true);
    calls.performEdit (1, 0.5);
    calls.performEdit (1, 0.5); // unchanged: nothing new to tell
    calls.beginEdit (2, false); // not told
    calls.restart (8);
    EXPECT_EQ (calls.flushesWanted, 3);
}

// Letting go drops what the flush had still to tell; it does not postpone it. After "b1" the
// value, the end and the restart are gone, and the second flush finds nothing either.
TEST (DeferredHostCalls, AFlushStopsWhenTheHostIsLetGoOfFromInsideACall)
{
    RecordingCalls calls;
    calls.beginEdit (1, true);
    calls.performEdit (1, 0.5);
    calls.endEdit (1);
    calls.restart (1);
    calls.duringCallAt = 0;
    // Reopened before the callback returns, so a flush that only looked whether the queue is open
    // now would go on with calls queued before the close.
    calls.duringCall = [&calls] { calls.close(); calls.open(); };
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "b1" }));
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "b1" }));
}

// While parameter 1 is told, parameter 2 moves from 0.2 to 0.9. The running flush must skip the
// outdated 0.2 without telling 0.9 early, so the host hears of parameter 2 once, with its latest
// value.
TEST (DeferredHostCalls, AValueChangedWhileAFlushRunsIsToldByTheNextFlushOnly)
{
    RecordingCalls calls;
    calls.performEdit (1, 0.1);
    calls.performEdit (2, 0.2);
    calls.duringCallAt = 0;
    calls.duringCall = [&calls] { calls.performEdit (2, 0.9); };
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1" }));
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p2=0.9" }));
}

// The host sets parameter 2 while 0.2 still waits in the flush under way. Telling it would
// overwrite the host's newer value with an older one, so it is dropped, while 3 is told as usual.
TEST (DeferredHostCalls, AFlushUnderWayTellsNoValueTheHostSetMeanwhile)
{
    RecordingCalls calls;
    calls.performEdit (1, 0.1);
    calls.performEdit (2, 0.2);
    calls.performEdit (3, 0.3);
    calls.duringCallAt = 0;
    calls.duringCall = [&calls] { calls.valueSetByHost (2); };
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p3=0.3" }));
    // A set made between two flushes does not reach into the next one's values.
    calls.performEdit (2, 0.5);
    // The value 0.5 was queued after the host's set, so that set has no hold on it.
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p3=0.3", "p2=0.5" }));
}

// With a value given, the host's set is compared with the one waiting: 0.2 matches and is still
// told, 0.9 differs from the waiting 0.3 and cancels it.
TEST (DeferredHostCalls, AFlushUnderWayTellsAValueTheHostHandedBackUnchangedButNoOtherItSet)
{
    RecordingCalls calls;
    calls.performEdit (1, 0.1);
    calls.performEdit (2, 0.2);
    calls.performEdit (3, 0.3);
    calls.duringCallAt = 0;
    calls.duringCall = [&calls] { calls.valueSetByHost (2, 0.2); calls.valueSetByHost (3, 0.9); };
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p2=0.2" }));
}

// A restore inside "b1" cancels the waiting values of 1 and 2 but not the end of the gesture, as
// the host has already heard its begin. The value of 3 is queued after the restore and so belongs
// to the next flush.
TEST (DeferredHostCalls, AFlushUnderWayTellsNoValueQueuedBeforeARestore)
{
    RecordingCalls calls;
    calls.beginEdit (1, true);
    calls.performEdit (1, 0.5);
    calls.performEdit (2, 0.5);
    calls.endEdit (1);
    calls.duringCallAt = 0;
    calls.duringCall = [&calls] { calls.valuesReplaced(); calls.performEdit (3, 0.3); };
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "b1", "e1" }));
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "b1", "e1", "p3=0.3" }));
}

// Run once with the gate held by a host call and once by a loop turn, as a flush can be reached
// under either.
TEST (DeferredHostCalls, TheHostIsCalledWithTheMessageGateOpen)
{
    for (const bool asLoopTurn : { false, true })
    {
        RecordingCalls calls;
        calls.beginEdit (1, true);
        calls.performEdit (1, 0.5);
        calls.endEdit (1);
        calls.restart (2);
        {
            // Optionals, so that only one of the two holders is made, yet it lasts to the end of
            // the block like a plain local.
            std::optional<MessageGate::LoopTurn> turn;
            std::optional<MessageGate::HostCall> call;
            if (asLoopTurn)
                turn.emplace();
            else
                call.emplace();
            // Holds the gate a second time on this thread. The flush has to give up both holds
            // before it calls the host, and take them back afterwards; giving up one would leave
            // the gate held.
            const MessageGate::HostCall nested;
            calls.flush();
            EXPECT_TRUE (MessageGate::isHeldByThisThread()) << "the gate is taken back after the flush";
        }
        // All four calls must have arrived, or the flag checked next would be false merely because
        // nothing was recorded.
        EXPECT_EQ (calls.told.size(), 4u);
        EXPECT_FALSE (calls.gateHeldWhileTelling);
        EXPECT_FALSE (MessageGate::isHeldByThisThread());
    }
}
} // namespace

// A flush on the marked thread keeps the calls in the queue instead of dropping them, so the flush
// made later from the test's own thread tells all four in order.
TEST (DeferredHostCalls, ThePluginsOwnMessageThreadTellsNothingAndAHostThreadTellsItAll)
{
    RecordingCalls calls;
    std::thread ownLoop ([&calls]
    {
        // Marked on a thread made for this test, so that the test's own thread stays unmarked and
        // can play the host's.
        sorvane::boundary::OwnLoopThread::markThisThread();
        calls.beginEdit (1, true);
        calls.performEdit (1, 0.5);
        calls.endEdit (1);
        calls.restart (4);
        calls.flush();
    });
    ownLoop.join();
    EXPECT_TRUE (calls.told.empty());
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "b1", "p1=0.5", "e1", "r4" }));
}

TEST (DeferredHostCalls, AFlushAskedForFromInsideACallTellsNothingAndWhatWasQueuedMeanwhileWaitsForTheNext)
{
    // The host sets off the plug-in's next change from inside its callback, and the plug-in is asked to flush there:
    // the host's call returns after bounded work, however much the plug-in queues meanwhile.
    RecordingCalls calls;
    calls.performEdit (1, 0.1);
    calls.performEdit (2, 0.2);
    calls.duringCallAt = 0;
    calls.duringCall = [&calls]
    {
        calls.performEdit (3, 0.3);
        calls.flush();
        EXPECT_EQ (calls.told, (Calls { "p1=0.1" }));
    };
    // Read after both values were queued, so any increase comes from what happens during the
    // flush.
    const auto wantedBefore = calls.flushesWanted;
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p2=0.2" }));
    EXPECT_GT (calls.flushesWanted, wantedBefore) << "what waits asks for a flush of its own";
    calls.duringCall = nullptr;
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p2=0.2", "p3=0.3" }));
}

// The first flush is kept inside its host call until `release` is set, which makes the overlap
// certain instead of a matter of timing.
TEST (DeferredHostCalls, FlushesOnTwoThreadsAtOnceTellEachCallOnceInOrder)
{
    RecordingCalls calls;
    std::atomic<bool> inside { false }, release { false };
    calls.duringCallAt = 0;
    calls.duringCall = [&]
    {
        inside = true;
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    calls.performEdit (1, 0.1);
    std::thread first ([&calls] { calls.flush(); });
    // Waits until the first flush is inside the host's call; queueing earlier could put the second
    // value into that flush.
    while (! inside.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    calls.performEdit (2, 0.2);
    // Were this flush to wait for the first one, the test would hang, because `release` is set
    // only further down.
    calls.flush(); // returns at once: the first flush is under way
    // The first thread added its call before it set `inside` and adds no other until released, so
    // the list can be read here.
    EXPECT_EQ (calls.told, (Calls { "p1=0.1" }));
    release = true;
    first.join();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1" }));
    calls.flush();
    EXPECT_EQ (calls.told, (Calls { "p1=0.1", "p2=0.2" }));
}

// Telling at the end of a host call needs both conditions: the thread that called `open()`, and no
// editor joined to the run loop. Of the four moments only the first meets both.
TEST (DeferredHostCalls, TheEndOfAHostCallTellsOnTheHostsUserInterfaceThreadOnlyAndNotWhileAnEditorIsInItsRunLoop)
{
    struct Moment
    {
        const char* name;
        bool onOpeningThread;
        int editorsInRunLoop;
        bool told;
    };
    const Moment moments[] = {
        { "the user-interface thread, no editor", true, 0, true },
        { "a worker of the host's (a save under its lock)", false, 0, false },
        { "the user-interface thread, an editor in the host's run loop", true, 1, false },
        { "a worker, an editor in the host's run loop", false, 1, false },
    };
    for (const auto& moment : moments)
    {
        SCOPED_TRACE (moment.name);
        RecordingCalls calls;
        calls.open(); // as the controller's initialise, on the host's user-interface thread
        for (int i = 0; i < moment.editorsInRunLoop; ++i)
            calls.tellFromRunLoop (true);
        calls.performEdit (1, 0.5);
        calls.restart (8);
        if (moment.onOpeningThread)
            calls.flushAfterHostCall();
        else
            std::thread ([&calls] { calls.flushAfterHostCall(); }).join();
        // Either both calls are told, the value and the restart, or neither; a flush that is put
        // off leaves the whole queue waiting.
        EXPECT_EQ (calls.told.size(), moment.told ? 2u : 0u);

        // The host's run loop tells what waits, whatever the end of the call did.
        calls.flush();
        // The same two calls in every moment: told just now if they were put off before, and not a
        // second time if they were told already.
        EXPECT_EQ (calls.told, (Calls { "p1=0.5", "r8" }));
    }

    // An editor joining asks for a flush (from the host's run loop); once the last one left, the end of the host's
    // calls tells again.
    RecordingCalls calls;
    calls.open();
    const auto wanted = calls.flushesWanted;
    calls.tellFromRunLoop (true);
    calls.tellFromRunLoop (true);
    // Each join asks for a flush of its own, even when an editor was there before.
    EXPECT_EQ (calls.flushesWanted, wanted + 2);
    calls.tellFromRunLoop (false);
    calls.performEdit (1, 0.5);
    calls.flushAfterHostCall();
    // Two joined and one left, so one editor still holds back the telling; joins are counted, not
    // kept as a yes or no.
    EXPECT_TRUE (calls.told.empty());
    calls.tellFromRunLoop (false);
    calls.flushAfterHostCall();
    EXPECT_EQ (calls.told, (Calls { "p1=0.5" }));
}
