#include "platform/DisplayConnection.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace sorvane::platform
{
namespace
{
std::atomic<bool> displayConnectionLost { false };

/** Xlib's own functions, from the libX11 the framework loaded (it loads it at run time; the plug-in does not link it). */
template <typename Function>
Function xlibFunction (const char* name) noexcept
{
    static void* const library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return library == nullptr ? nullptr : reinterpret_cast<Function> (dlsym (library, name));
}

/** What Xlib calls once its I/O error handler has said the connection broke, in place of its default, which ends the
    process. The display can do nothing more (every later call on it returns at once); the framework's reader stops
    watching its socket, which would otherwise wake its loop for ever. Its windows, an editor's included, show
    nothing from now on; the host's process and the sound go on. The thread of the call that found the loss. */
void displayConnectionBroke (void* display, void*)
{
    displayConnectionLost.store (true);
    if (auto* connectionNumber = xlibFunction<int (*) (void*)> ("XConnectionNumber"))
        juce::LinuxEventLoop::unregisterFdCallback (connectionNumber (display));
    // Before calling this, Xlib took the display's lock as XLockDisplay does, for the exit it expects, and keeps it:
    // held, the next thread to lock the display (the framework closing it at shutdown) would wait for ever.
    if (auto* unlockDisplay = xlibFunction<void (*) (void*)> ("XUnlockDisplay"))
        unlockDisplay (display);
}

using IoErrorHandler = int (*) (void*);

/** Xlib's I/O error handler is the process's, and its default ends the process before a display's exit handler is
    reached. While it is the default, this one stands in for it: it says what happened and returns, and each
    display's exit handler then decides (the plug-in's goes on; any other display's default still ends the process,
    as before). The default comes back when the plug-in is unloaded, so that Xlib never calls into an unloaded
    library; a handler the host set is left as it is. */
int ioErrorSaid (void*)
{
    std::fputs ("X connection broken (the display's server went away).\n", stderr);
    return 0;
}

struct IoErrorHandlerInPlace
{
    ~IoErrorHandlerInPlace()
    {
        if (! installed)
            return;
        if (auto* setHandler = xlibFunction<IoErrorHandler (*) (IoErrorHandler)> ("XSetIOErrorHandler"))
        {
            const auto current = setHandler (nullptr);
            if (current != &ioErrorSaid)
                setHandler (current);
        }
    }

    void install() noexcept
    {
        auto* setHandler = xlibFunction<IoErrorHandler (*) (IoErrorHandler)> ("XSetIOErrorHandler");
        auto* byDefault = xlibFunction<IoErrorHandler> ("_XDefaultIOError");
        if (setHandler == nullptr || byDefault == nullptr)
            return;
        const auto previous = setHandler (&ioErrorSaid);
        if (previous != byDefault && previous != &ioErrorSaid && previous != nullptr)
            setHandler (previous); // the host's own
        else
            installed = true;
    }

    bool installed = false;
};

IoErrorHandlerInPlace ioErrorHandlerInPlace;
} // namespace

bool displayNamed() noexcept
{
    const auto* name = std::getenv ("DISPLAY");
    return name != nullptr && *name != '\0';
}

bool displayLost() noexcept
{
    return displayConnectionLost.load();
}
} // namespace sorvane::platform

extern "C" void torvikDisplayOpened (void* display)
{
    // The Standalone is the display's own application: the framework's handler stops its loop and it ends with the
    // display, as before.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        return;

    using ExitHandler = void (*) (void*, void*);
    if (auto* setExitHandler = sorvane::platform::xlibFunction<void (*) (void*, ExitHandler, void*)> ("XSetIOErrorExitHandler"))
    {
        setExitHandler (display, sorvane::platform::displayConnectionBroke, nullptr);
        sorvane::platform::ioErrorHandlerInPlace.install();
    }
}
