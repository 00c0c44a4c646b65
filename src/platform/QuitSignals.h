#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace sorvane::platform
{
/** Turns the signals that ask a program to end (SIGTERM from a logout, a shutdown or kill; SIGINT from a terminal's
    Ctrl+C; SIGHUP from a closed terminal) into a call on the message thread, so that an application can end as it
    does when asked through its window, its settings saved. Without it they end the process at once.

    The handler does only what is safe inside a signal handler: it writes to an event counter that the message loop
    watches, and the call comes from the loop. The counter is made once and kept for the life of the process, so a
    handler running on another thread while the watcher goes never writes to a descriptor closed or reused. Only one
    watcher exists at a time. On systems other than Linux it does nothing. Message thread. */
class QuitSignals
{
public:
    /** Installs the handlers; onSignal is called on the message thread once for each turn of the loop in which one
        or more of the signals arrived. */
    explicit QuitSignals (std::function<void()> onSignal);
    /** Puts back the handlers there were before (the signals then end the process again). */
    ~QuitSignals();

private:
    std::function<void()> onSignal;
    bool watching = false;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
} // namespace sorvane::platform
