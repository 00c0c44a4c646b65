// Speaks to the window system below the framework: asks for the framework's X11 declarations, which the shared
// precompiled header leaves out (their macros clash with ordinary code), so it is compiled alone and without it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/WindowSystemKeys.h"

namespace torvik::testing
{
#if JUCE_LINUX || JUCE_BSD
bool sendEscapeThroughWindowSystem (juce::ComponentPeer& peer)
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    const auto window = (::Window) peer.getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    XEvent event {};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = x->xRootWindow (display, x->xDefaultScreen (display));
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = x->xKeysymToKeycode (display, XK_Escape);
    if (event.xkey.keycode == 0)
        return false;

    // X11's event type numbers: the framework's headers take away the names, which clash with its own.
    constexpr int keyPressType = 2, keyReleaseType = 3;
    for (const auto type : { keyPressType, keyReleaseType })
    {
        event.type = type;
        if (x->xSendEvent (display, window, False, type == keyPressType ? KeyPressMask : KeyReleaseMask, &event) == 0)
            return false;
    }
    x->xFlush (display);
    return true;
}
#else
bool sendEscapeThroughWindowSystem (juce::ComponentPeer&)
{
    return false;
}
#endif
} // namespace torvik::testing
