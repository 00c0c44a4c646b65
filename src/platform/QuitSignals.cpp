#include "platform/QuitSignals.h"

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>
 #include <cerrno>
 #include <csignal>
 #include <cstdint>
 #include <pthread.h>
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

namespace sorvane::platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
constexpr int signalsThatQuit[] = { SIGTERM, SIGINT, SIGHUP };
/** Whether the signal, found ignored, is left so: SIGINT and SIGHUP, as a job started in the background of a script
    or under nohup is meant to outlive the terminal's Ctrl+C and its closing. SIGTERM is always taken, so that a logout
    or a shutdown saves. */
constexpr bool ignoringKept[] = { false, true, true };
static_assert (std::size (ignoringKept) == std::size (signalsThatQuit));

/** The event counter, made at the first use and never closed; -1 until then, or when it could not be made. */
std::atomic<int> counterDescriptor { -1 };
/** The counter the handler writes to, or -1 while signals are not taken. */
std::atomic<int> wakeDescriptor { -1 };
/** Whether catchForTheWholeRun took the signals for the rest of the process. */
std::atomic<bool> caughtForTheRun { false };
/** Which of the signals catchForTheWholeRun found ignored, to stay ignored for the whole run. */
std::atomic<bool> ignoredForTheRun[std::size (signalsThatQuit)] {};
/** Set once the watcher of a whole run has gone: a signal then ends the process. */
std::atomic<bool> endAtOnce { false };
/** Whether a watcher exists. */
std::atomic<bool> watched { false };
static_assert (std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the handler reads these without a lock");

struct sigaction previousActions[std::size (signalsThatQuit)];

extern "C" void quitSignalArrived (int)
{
    // Nothing is left to save: the process ends as though it had reached its end.
    if (endAtOnce.load())
        ::_exit (0);

    const auto savedErrno = errno;
    if (const auto descriptor = wakeDescriptor.load(); descriptor >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
    }
    errno = savedErrno;
}

int eventCounter() noexcept
{
    if (const auto descriptor = counterDescriptor.load(); descriptor >= 0)
        return descriptor;

    const auto made = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    auto expected = -1;
    if (made >= 0 && ! counterDescriptor.compare_exchange_strong (expected, made))
        ::close (made);
    return counterDescriptor.load();
}

/** Our handler for each signal, but for one whose ignoring is kept: ignored for the run (put back wherever someone
    replaced it), or, while not caught for the whole run, found ignored. previous (when given) receives the handlers
    there were. */
void takeSignals (struct sigaction* previous) noexcept
{
    struct sigaction ours {};
    ours.sa_handler = quitSignalArrived;
    sigemptyset (&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);

    const auto forTheRun = caughtForTheRun.load();
    for (size_t i = 0; i < std::size (signalsThatQuit); ++i)
    {
        struct sigaction before {};
        ::sigaction (signalsThatQuit[i], nullptr, &before);
        if (previous != nullptr)
            previous[i] = before;
        const auto keptIgnored = forTheRun ? ignoredForTheRun[i].load()
                                           : ignoringKept[i] && before.sa_handler == SIG_IGN;
        ::sigaction (signalsThatQuit[i], keptIgnored ? &ignore : &ours, nullptr);
    }
}

void holdBackSignals (int how) noexcept
{
    sigset_t set;
    sigemptyset (&set);
    for (const auto signal : signalsThatQuit)
        sigaddset (&set, signal);
    ::pthread_sigmask (how, &set, nullptr);
}
} // namespace
#endif

void QuitSignals::catchForTheWholeRun() noexcept
{
#if JUCE_LINUX || JUCE_BSD
    if (caughtForTheRun.load())
        return;
    const auto descriptor = eventCounter();
    // Without a counter there is nothing to keep a signal in: the signals keep their usual effect, and are let
    // through where the program's starter held them back.
    if (descriptor < 0)
    {
        holdBackSignals (SIG_UNBLOCK);
        return;
    }

    holdBackSignals (SIG_BLOCK);
    for (size_t i = 0; i < std::size (signalsThatQuit); ++i)
    {
        struct sigaction inherited {};
        ::sigaction (signalsThatQuit[i], nullptr, &inherited);
        ignoredForTheRun[i].store (ignoringKept[i] && inherited.sa_handler == SIG_IGN);
    }
    caughtForTheRun.store (true);
    wakeDescriptor.store (descriptor);
    takeSignals (nullptr);
#endif
}

QuitSignals::QuitSignals (std::function<void()> callback) : onSignal (std::move (callback))
{
#if JUCE_LINUX || JUCE_BSD
    const auto descriptor = eventCounter();
    jassert (! watched.load());
    if (descriptor < 0 || watched.exchange (true))
        return;

    const auto forTheRun = caughtForTheRun.load();
    if (! forTheRun)
    {
        // What another watcher left unread was meant for it.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (descriptor, &count, sizeof (count));
    }

    watching = true;
    juce::LinuxEventLoop::registerFdCallback (descriptor,
                                              [this] (int fd)
                                              {
                                                  std::uint64_t count = 0;
                                                  [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
                                                  if (count > 0 && onSignal)
                                                      onSignal();
                                              });

    if (forTheRun)
    {
        // The framework's message loop put a SIGINT handler of its own in as it started: ours goes back (or the
        // ignoring found at the start, which drops what was held back of that signal), and what was held back since
        // the start now arrives, to be counted for the loop's first turn.
        takeSignals (nullptr);
        holdBackSignals (SIG_UNBLOCK);
        return;
    }

    wakeDescriptor.store (descriptor);
    takeSignals (previousActions);
#endif
}

QuitSignals::~QuitSignals()
{
#if JUCE_LINUX || JUCE_BSD
    if (! watching)
        return;
    if (caughtForTheRun.load())
    {
        endAtOnce.store (true);
    }
    else
    {
        for (size_t i = 0; i < std::size (signalsThatQuit); ++i)
            ::sigaction (signalsThatQuit[i], &previousActions[i], nullptr);
        wakeDescriptor.store (-1);
    }
    juce::LinuxEventLoop::unregisterFdCallback (eventCounter());
    watched.store (false);
#endif
}
} // namespace sorvane::platform
