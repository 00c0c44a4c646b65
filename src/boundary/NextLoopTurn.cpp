#include "boundary/NextLoopTurn.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

namespace sorvane::boundary
{
// On Linux, an event counter the loop polls: readable from a request until the call reads it back to zero. The loop
// asks which descriptors are ready once a turn and then calls their callbacks, so a request made during a turn is
// seen at the next one. Elsewhere, or when no descriptor can be had, a posted message.
struct NextLoopTurn::Waker : private juce::AsyncUpdater
{
    explicit Waker (std::function<void()> callbackToUse) : callback (std::move (callbackToUse))
    {
       #if JUCE_LINUX || JUCE_BSD
        descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (descriptor >= 0)
            juce::LinuxEventLoop::registerFdCallback (descriptor, [this] (int) { turn(); });
       #endif
    }

    ~Waker() override
    {
        cancelPendingUpdate();
       #if JUCE_LINUX || JUCE_BSD
        if (descriptor >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (descriptor);
            ::close (descriptor);
        }
       #endif
    }

    void request() noexcept
    {
       #if JUCE_LINUX || JUCE_BSD
        if (descriptor >= 0)
        {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
            return;
        }
       #endif
        triggerAsyncUpdate();
    }

private:
   #if JUCE_LINUX || JUCE_BSD
    void turn()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (descriptor, &count, sizeof (count));
        callback();
    }

    int descriptor = -1;
   #endif

    void handleAsyncUpdate() override { callback(); }

    std::function<void()> callback;
};

NextLoopTurn::NextLoopTurn (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}

NextLoopTurn::~NextLoopTurn() = default;

void NextLoopTurn::request()
{
    if (waker == nullptr)
        waker = std::make_unique<Waker> (callback);
    waker->request();
}
} // namespace sorvane::boundary
