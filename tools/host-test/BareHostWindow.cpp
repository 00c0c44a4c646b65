/*
 * Opens an X connection of its own, puts one black top-level window on it and gives out that
 * window's ID for embedding. When the connection fails the display stays null, and the other
 * methods then do nothing or return false or null. A caller checks isOpen, hands parent to the
 * editor, and only after the editor has made its child window can clickInEditor find something to
 * click.
 */
#include "BareHostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>

namespace torvikhost
{
struct BareHostWindow::Connection
{
    Display* display = nullptr;
    Window window = 0;
};

bool BareHostWindow::displayAvailable()
{
    const auto* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return false;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

BareHostWindow::BareHostWindow (int width, int height) : connection (std::make_unique<Connection>())
{
    auto& c = *connection;
    c.display = XOpenDisplay (nullptr);
    if (c.display == nullptr)
        return;
    const auto screen = DefaultScreen (c.display);
    c.window = XCreateSimpleWindow (c.display, RootWindow (c.display, screen), 0, 0, (unsigned) width,
                                    (unsigned) height, 0, BlackPixel (c.display, screen), BlackPixel (c.display, screen));
    XStoreName (c.display, c.window, "TORVIK bare host");
    XMapWindow (c.display, c.window);
    // Waits until the server has handled the creation and mapping, so the ID is already valid when
    // another connection uses it as a parent.
    XSync (c.display, False);
}

BareHostWindow::~BareHostWindow()
{
    auto& c = *connection;
    if (c.display == nullptr)
        return;
    if (c.window != 0)
        XDestroyWindow (c.display, c.window);
    XCloseDisplay (c.display);
}

void BareHostWindow::outliveTheServer()
{
    if (connection->display == nullptr)
        return;
    // Xlib keeps the display locked for the exit it expects: let go of it, as the connection is used no more.
    XSetIOErrorExitHandler (connection->display, [] (Display* display, void*) { XUnlockDisplay (display); }, nullptr);
}

bool BareHostWindow::isOpen() const
{
    return connection->display != nullptr && connection->window != 0;
}

void* BareHostWindow::parent() const
{
    return reinterpret_cast<void*> ((std::uintptr_t) connection->window);
}

void BareHostWindow::resize (int width, int height)
{
    auto& c = *connection;
    // X refuses a zero width or height, and a negative one would become a huge number in the
    // unsigned casts below.
    if (! isOpen() || width <= 0 || height <= 0)
        return;
    XResizeWindow (c.display, c.window, (unsigned) width, (unsigned) height);
    XFlush (c.display);
}

bool BareHostWindow::clickInEditor (int x, int y)
{
    auto& c = *connection;
    if (! isOpen())
        return false;

    // The editor's own window is the host window's child.
    Window root = 0, parentWindow = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (c.display, c.window, &root, &parentWindow, &children, &count) == 0 || count == 0)
        return false;
    // XQueryTree lists children from bottom to top, so the last is the topmost: with a count of 3,
    // children[2].
    const auto editor = children[count - 1];
    XFree (children);

    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = c.display;
        event.xbutton.window = editor;
        event.xbutton.root = root;
        event.xbutton.subwindow = None;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = x;
        event.xbutton.y_root = y;
        // The state is that just before the event: no button for the press, Button1 held for the
        // release.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent (c.display, editor, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // Sends the queued events without waiting, so true means they were sent, not that the editor
    // has handled them.
    XFlush (c.display);
    return true;
}
} // namespace torvikhost
