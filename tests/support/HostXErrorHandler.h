#pragma once

#include <atomic>
#include <cstdio>

#include <dlfcn.h>

namespace torvik::testing
{
/** What a desktop host installs before it loads plug-ins: an Xlib error handler that reports a failed request and
    carries on. Without one, Xlib's default handler ends the whole process on the first error.

    A host and a plug-in talk to the X server over two connections, and the plug-in's framework handles its events
    on a thread of its own whenever no editor of it is open. When a window closes, one side can still ask about a
    window the other has just destroyed (whether it holds the focus, who its parent is), and the server answers
    BadWindow. That is a race between two clients the server settles, not a fault of either; desktop toolkits let it
    pass, and so does this. The errors are counted and printed, so that they are seen.

    Does nothing without libX11. Make one before JUCE starts and keep it until JUCE has shut down. */
class HostXErrorHandler
{
public:
    HostXErrorHandler()
    {
        library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;

        if (auto setHandler = reinterpret_cast<SetErrorHandler> (::dlsym (library, "XSetErrorHandler")))
            previous = setHandler (&report);
    }

    ~HostXErrorHandler()
    {
        if (library == nullptr)
            return;

        if (auto setHandler = reinterpret_cast<SetErrorHandler> (::dlsym (library, "XSetErrorHandler")))
            setHandler (previous);
        if (errors.load() > 0)
            std::fprintf (stderr, "X errors reported and let pass: %d\n", errors.load());
        ::dlclose (library);
    }

    HostXErrorHandler (const HostXErrorHandler&) = delete;
    HostXErrorHandler& operator= (const HostXErrorHandler&) = delete;

private:
    // The leading fields of Xlib's XErrorEvent, which is all this reads.
    struct ErrorEvent
    {
        int type;
        void* display;
        unsigned long resourceid;
        unsigned long serial;
        unsigned char error_code;
        unsigned char request_code;
        unsigned char minor_code;
    };

    using Handler = int (*) (void*, ErrorEvent*);
    using SetErrorHandler = Handler (*) (Handler);

    static int report (void*, ErrorEvent* event)
    {
        ++errors;
        std::fprintf (stderr, "X error %d for request %d on resource 0x%lx, let pass as a host does\n",
                      (int) event->error_code, (int) event->request_code, event->resourceid);
        return 0;
    }

    inline static std::atomic<int> errors { 0 };
    void* library = nullptr;
    Handler previous = nullptr;
};
} // namespace torvik::testing
