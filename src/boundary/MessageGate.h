#pragma once

#include <atomic>

namespace sorvane::boundary
{
/** One thread at a time in the plug-in's message-thread state: the host's calls into the plug-in, and the plug-in's
    own message loop.

    On Linux, until a host shows the editor, the framework runs a message thread of its own inside the plug-in, while
    the host calls the component and the edit controller on its own thread. Everything the plug-in does on its message
    thread (timers, asynchronous updates, posted functions, the turns of its loop) runs inside a `LoopTurn`; every host
    call into the component or the controller that reaches the same state runs inside a `HostCall`. The two exclude
    each other, so that state touched only on "the message thread" is touched by one thread at a time, whichever
    thread that is. Once the host's own loop runs the plug-in's messages (an editor is shown), both are the host's
    thread, and the gate only nests.

    The gate is the outermost lock: it is taken before any lock of the plug-in's, never while one is held. It is never
    held while the host is called: a call out to the host from inside a turn is made inside an `Outside`, which lets go
    of the gate for its length. A host may hold a lock of its own around its calls into the plug-in and take the same
    lock in the plug-in's calls to it; with the gate open around the latter, the two threads never wait for each
    other in a circle. A waiting host call goes before the loop's next turn, so that a busy loop never starves it.

    One gate serves the process, as one message thread serves every instance in it. */
class MessageGate
{
public:
    /** Held around a host's call into the plug-in. Nests on one thread. */
    class HostCall
    {
    public:
        HostCall();
        ~HostCall();
        HostCall (const HostCall&) = delete;
        HostCall& operator= (const HostCall&) = delete;
    };

    /** Held around one turn of the plug-in's own message loop. Nests on one thread; waits while a host call waits. */
    class LoopTurn
    {
    public:
        LoopTurn();
        ~LoopTurn();
        LoopTurn (const LoopTurn&) = delete;
        LoopTurn& operator= (const LoopTurn&) = delete;
    };

    /** Lets go of the gate for its length when this thread holds it (however deeply), and takes it back after: around
        a call out to the host. On a thread that does not hold the gate it lets go of nothing, but counts as one all
        the same (isOutsideHere). */
    class Outside
    {
    public:
        Outside();
        ~Outside();
        Outside (const Outside&) = delete;
        Outside& operator= (const Outside&) = delete;

    private:
        int depth = 0;
    };

    /** Whether this thread holds the gate now. */
    static bool isHeldByThisThread() noexcept;

    /** Whether this thread is inside an Outside: a call of the plug-in's to the host is under way on it, and a host's
        call into the plug-in made now is made from inside the host's handling of that one. */
    static bool isOutsideHere() noexcept;
};
} // namespace sorvane::boundary
