#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvik::testing
{
/** Sends Escape (press and release) to a window through the window system's server, so that it comes back on the
    framework's own connection and its event loop, not through a call into the peer, decides when it is dispatched.
    False where there is no such server (not X11, or no connection). Message thread. */
bool sendEscapeThroughWindowSystem (juce::ComponentPeer& peer);
} // namespace torvik::testing
