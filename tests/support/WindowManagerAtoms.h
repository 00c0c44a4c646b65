#pragma once

#include <dlfcn.h>

namespace torvik::testing
{
/** A bare virtual screen (Xvfb with no window manager) lacks the atoms a window manager creates, such as
    WM_PROTOCOLS, and JUCE only looks those up; a window it opens then fails with BadAtom. This makes them exist, as a
    window manager would, over a connection it keeps open while it lives (a server without clients resets and forgets
    its atoms). Does nothing without a display or without libX11. Make one before JUCE starts and keep it until JUCE
    has shut down. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;

        auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (::dlsym (library, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        display = openDisplay (nullptr);
        if (display == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (library, "XCloseDisplay")))
                closeDisplay (display);
        if (library != nullptr)
            ::dlclose (library);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using CloseDisplay = int (*) (void*);

    void* library = nullptr;
    void* display = nullptr;
};
} // namespace torvik::testing
