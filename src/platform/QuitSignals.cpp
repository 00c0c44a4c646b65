#include "platform/QuitSignals.h"

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>
 #include <cerrno>
 #include <csignal>
 #include <cstdint>
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

namespace sorvane::platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
constexpr int signalsThatQuit[] = { SIGTERM, SIGINT, SIGHUP };

/** The event counter the handler writes to, or -1 while no one watches. */
std::atomic<int> wakeDescriptor { -1 };
static_assert (std::atomic<int>::is_always_lock_free, "the handler reads the descriptor without a lock");

struct sigaction previousActions[std::size (signalsThatQuit)];

extern "C" void quitSignalArrived (int)
{
    const auto savedErrno = errno;
    if (const auto descriptor = wakeDescriptor.load(); descriptor >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
    }
    errno = savedErrno;
}

/** Made at the first use and never closed. */
int eventCounter()
{
    static const int descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    return descriptor;
}
} // namespace
#endif

QuitSignals::QuitSignals (std::function<void()> callback) : onSignal (std::move (callback))
{
#if JUCE_LINUX || JUCE_BSD
    const auto descriptor = eventCounter();
    jassert (wakeDescriptor.load() < 0);
    if (descriptor < 0 || wakeDescriptor.load() >= 0)
        return;

    watching = true;
    juce::LinuxEventLoop::registerFdCallback (descriptor,
                                              [this] (int fd)
                                              {
                                                  std::uint64_t count = 0;
                                                  [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
                                                  if (count > 0 && onSignal)
                                                      onSignal();
                                              });
    wakeDescriptor.store (descriptor);

    struct sigaction action {};
    action.sa_handler = quitSignalArrived;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (signalsThatQuit); ++i)
        ::sigaction (signalsThatQuit[i], &action, &previousActions[i]);
#endif
}

QuitSignals::~QuitSignals()
{
#if JUCE_LINUX || JUCE_BSD
    if (! watching)
        return;
    for (size_t i = 0; i < std::size (signalsThatQuit); ++i)
        ::sigaction (signalsThatQuit[i], &previousActions[i], nullptr);
    wakeDescriptor.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (eventCounter());
#endif
}
} // namespace sorvane::platform
