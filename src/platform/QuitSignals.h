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
    handler running on another thread while the watcher goes never writes to a descriptor closed or reused; a signal
    written to it while no one reads it stays counted there until someone does. Only one watcher exists at a time. On
    systems other than Linux it does nothing. Message thread.

    SIGINT and SIGHUP found ignored (a job started in the background of a script, which ignores SIGINT, or under
    nohup, which ignores SIGHUP) stay ignored, as the program that started this one meant; SIGTERM is always taken. */
class QuitSignals
{
public:
    /** Catches the signals for the rest of the process: a program calls it first, before the libraries it loads and
        its own start-up run (the Standalone does it from the executable's pre-initialisers), so that no signal finds
        it unprepared. From here on a signal is counted and kept until a watcher is made, which then calls onSignal at
        the loop's first turn. The signals are held back on the calling thread, so pending in the kernel, until that
        first watcher exists: the framework's message loop puts in a SIGINT handler of its own as it starts, which
        would otherwise take one. SIGINT and SIGHUP ignored here stay ignored for the whole run, whatever handler is put
        in meanwhile. Once the watcher has gone, the program has nothing left to save: a signal then ends it at once
        with exit code 0. Call it on the main thread before any other thread starts; safe to call twice. */
    static void catchForTheWholeRun() noexcept;

    /** Installs the handlers, but for SIGINT and SIGHUP where they are to stay ignored (after catchForTheWholeRun:
        puts them back, and the ignoring, where the framework replaced one, and lets the signals held back through);
        onSignal is called on the message thread once for each turn of the loop in which
        one or more of the signals arrived, or had arrived before. */
    explicit QuitSignals (std::function<void()> onSignal);
    /** Without catchForTheWholeRun, puts back the handlers there were before (the signals then end the process
        again); after it, a signal ends the process at once with exit code 0 from here on. */
    ~QuitSignals();

private:
    std::function<void()> onSignal;
    bool watching = false;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
} // namespace sorvane::platform
