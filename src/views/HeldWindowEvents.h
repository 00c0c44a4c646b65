#pragma once

namespace sorvane
{
/** Hands on the window system's events that the framework has already taken from its connection but not yet
    dispatched. On X11 the framework's repaint, looking for the completion of its last paint, reads everything waiting
    on the connection into the library's queue, and it dispatches that queue only once the connection has new bytes
    when the message loop looks. While each paint takes longer than a display frame (an animation on a slow or busy
    machine) the loop never finds the connection ready: keys and clicks stay queued until the animation ends, and an
    Escape pressed as an overlay opens waits seconds. Called on each display refresh by the editor's clocks; when
    events are queued it has them dispatched as a message of its own, right after the refresh (a key or click may
    close the window whose refresh called this). Does nothing on other systems. Message thread only. */
void dispatchHeldWindowEvents();
} // namespace sorvane
