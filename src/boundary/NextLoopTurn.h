#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace sorvane::boundary
{
/** Calls a function on the message thread at the message loop's next turn: after the loop has gone back to wait for
    events once, never inside the turn that asked.

    A message posted from a message is delivered in the same turn on Linux, where the framework empties its message
    queue in one go, refills included: work that asks for more of itself by posting messages keeps the loop (with an
    editor open, the host's own loop) from ever getting back to its other events. Work paced by this object runs at
    most once a turn, whatever the rate it is asked for.

    On Linux it is a file descriptor of its own, watched by the loop beside the message queue's (with an editor open,
    the host's loop watches it: the plug-in wrapper hands the host every descriptor the framework watches). Elsewhere
    the framework's message loop dispatches one message a turn, and a posted message does the same. */
class NextLoopTurn
{
public:
    /** callback runs on the message thread. Nothing is watched until the first request. */
    explicit NextLoopTurn (std::function<void()> callback);
    ~NextLoopTurn();

    /** Asks for one call at the next turn; asking again before it comes asks for nothing more. Message thread: the
        first request makes what the loop watches there, where the loop (or the host's, with an editor open) is told
        of it. */
    void request();

private:
    struct Waker;
    std::function<void()> callback;
    std::unique_ptr<Waker> waker;

    JUCE_DECLARE_NON_COPYABLE (NextLoopTurn)
};
} // namespace sorvane::boundary
