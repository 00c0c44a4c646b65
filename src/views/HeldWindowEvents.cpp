// The one file that speaks to the window system below the framework: it asks for the framework's X11 declarations,
// which the shared precompiled header leaves out (their macros clash with ordinary code), so it is compiled without it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "views/HeldWindowEvents.h"
#include "views/PostedCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace sorvane
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* connection()
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    return windows != nullptr ? windows->getDisplay() : nullptr;
}

/** The framework's own reader of the connection, as when it finds the connection ready: it dispatches the queue and
    whatever has come since. One posted dispatch serves every clock of a refresh. */
PostedCall& heldEventsDispatch()
{
    static PostedCall dispatch (
        []
        {
            if (auto* now = connection())
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
                    juce::X11Symbols::getInstance()->xConnectionNumber (now));
        });
    return dispatch;
}
} // namespace

void dispatchHeldWindowEvents()
{
    auto* display = connection();
    if (display == nullptr || heldEventsDispatch().waiting())
        return;

    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }
    if (queued > 0)
        heldEventsDispatch().post();
}
#else
void dispatchHeldWindowEvents() {}
#endif
} // namespace sorvane
