#pragma once

#include <dlfcn.h>

namespace torvik::testing
{
/** A bare virtual screen (Xvfb with no window manager) lacks the atoms a window manager creates, such as
    WM_PROTOCOLS, and JUCE only looks those up; a window it opens then fails with BadAtom. This makes them exist, as a
    window manager would, over a connection kept open for the life of the process (a server without clients resets and
    forgets its atoms). Does nothing without a display or without libX11. Call before JUCE starts. */
inline void createWindowManagerAtoms()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto* library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;

    auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (::dlsym (library, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                        "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);
}
} // namespace torvik::testing
