#pragma once

namespace sorvane::platform
{
/** Whether the environment names an X display (DISPLAY set and not empty). The framework opens no display when none
    is named (it once fell back to ":0.0", whoever's server that is), so without one there is no editor: the plug-in
    then says it has none, and a host asking for its view gets none. Any thread. */
bool displayNamed() noexcept;

/** Whether the X display the framework opened went away (its server shut down or the connection broke) since the
    plug-in was loaded. Any thread. */
bool displayLost() noexcept;
} // namespace sorvane::platform

/** Called by the framework's X11 window system (x11-display-named-and-survivable.patch) once it has opened its display,
    on the thread that opened it: has the loss of that display's server end the plug-in's use of it, never the process
    (libX11 1.7 and later; with an older libX11 its default, ending the process, stays). Not in the Standalone, which
    ends with its display as before. display is the Xlib Display*. */
extern "C" void torvikDisplayOpened (void* display);
