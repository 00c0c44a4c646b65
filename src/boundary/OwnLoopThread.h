#pragma once

#include "boundary/MessageGate.h"

#include <utility>

namespace sorvane::boundary
{
/** The thread the framework starts inside the plug-in to run its messages, on Linux, until a host runs them in its
    own loop (an editor joins the host's run loop).

    That thread never calls the host: a host may wait for it on one of its own threads (the framework's message-manager
    lock in createView, the release of a view, the thread stopped in a destructor), holding a lock of its own that it
    also takes in its callbacks. What the plug-in has to tell the host waits for one of the host's own threads (the
    end of the host's next call into the edit controller, or the host's run loop with an editor shown), and what the
    host must hear without one goes out of process() as output parameter changes. HostObject and DeferredHostCalls
    refuse to call the host on it. */
namespace OwnLoopThread
{
    /** Marks the calling thread, for its whole life. Called first thing in the framework's own message thread. */
    void markThisThread() noexcept;

    /** Whether the calling thread is the plug-in's own message thread. */
    bool isThisThread() noexcept;

    /** Runs `turn`, one turn of the thread's loop, holding the message gate (MessageGate::LoopTurn), which the host's
        calls into the plug-in hold too: the two run one at a time, and a host call waiting goes before the next turn.
        The gate is let go of when the turn returns, so that it is open between turns and while the thread sleeps.
        Returns what `turn` returns. */
    template <typename Turn>
    auto runTurn (Turn&& turn)
    {
        const MessageGate::LoopTurn held;
        return std::forward<Turn> (turn)();
    }
} // namespace OwnLoopThread
} // namespace sorvane::boundary
