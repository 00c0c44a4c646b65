#pragma once

// The bare host's own X window, in which the plug-in's editor is embedded (a display is needed: xvfb-run).

#include <memory>

namespace torvikhost
{
/** A top-level X window of the host's, on a display connection of its own. Used on the host's user-interface thread
    only. */
class BareHostWindow
{
public:
    /** Opens the display named by DISPLAY and shows a window; `isOpen` says whether it could. */
    BareHostWindow (int width, int height);
    ~BareHostWindow();

    bool isOpen() const;
    /** The window's ID, as the editor's kPlatformTypeX11EmbedWindowID parent. */
    void* parent() const;

    void resize (int width, int height);
    /** Clicks the left button at (x, y) of the window the editor put in the host's window, as X delivers a click. */
    bool clickInEditor (int x, int y);

    /** Whether a display can be opened. */
    static bool displayAvailable();

    /** Has the loss of the display's server end the host's use of its connection, not the process, as a host that
        outlives its display does (libX11 1.7 and later; Xlib's process-wide I/O error handler must return, which the
        plug-in's does while it is loaded). */
    void outliveTheServer();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace torvikhost
