/*
 * Keeps tables of descriptor and timer handlers and serves them from `pump` on the calling thread.
 * Registering adds a reference and an entry under `tableLock`; unregistering takes the entries out
 * and gives the references back. Each pass of `pump` copies what it needs under the lock, waits in
 * poll() for a descriptor, the next timer or the end of its time, and calls the handlers with the
 * lock released. A handler can therefore register or unregister from inside its own call without
 * deadlocking on the non-recursive mutex.
 */
#include "BareHostRunLoop.h"

#include <algorithm>

#include <poll.h>

namespace torvikhost
{
namespace lnx = Steinberg::Linux;

namespace
{
/** Takes every entry of `handler` out of `table` and lets go of the handler once for each, outside the lock. */
template <typename Entry, typename Handler>
Steinberg::tresult letGoOf (std::mutex& tableLock, std::vector<Entry>& table, Handler* handler)
{
    std::vector<Handler*> gone;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        // A handler registered for descriptors 5 and 7 has two entries and two references; one
        // call takes out both.
        for (auto it = table.begin(); it != table.end();)
            if (it->handler == handler)
            {
                gone.push_back (it->handler);
                it = table.erase (it);
            }
            else
            {
                ++it;
            }
    }
    // release() may destroy the handler, whose destructor may call back into this loop, so the
    // lock is let go of first.
    for (auto* h : gone)
        h->release();
    return gone.empty() ? Steinberg::kInvalidArgument : Steinberg::kResultOk;
}
} // namespace

BareHostRunLoop::BareHostRunLoop (BareHostCalls& callsToUse) : BareHostUnknown (lnx::IRunLoop_iid), calls (callsToUse) {}

BareHostRunLoop::~BareHostRunLoop()
{
    for (auto& w : watched)
        w.handler->release();
    for (auto& t : timers)
        t.handler->release();
}

Steinberg::tresult PLUGIN_API BareHostRunLoop::registerEventHandler (lnx::IEventHandler* handler, lnx::FileDescriptor fd)
{
    const auto held = calls.enter ("registerEventHandler");
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;
    handler->addRef();
    const std::lock_guard<std::mutex> table (tableLock);
    watched.push_back ({ handler, fd });
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostRunLoop::unregisterEventHandler (lnx::IEventHandler* handler)
{
    const auto held = calls.enter ("unregisterEventHandler");
    return letGoOf (tableLock, watched, handler);
}

Steinberg::tresult PLUGIN_API BareHostRunLoop::registerTimer (lnx::ITimerHandler* handler, lnx::TimerInterval milliseconds)
{
    const auto held = calls.enter ("registerTimer");
    // An interval of 0 would be due again on every pass.
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;
    handler->addRef();
    const std::lock_guard<std::mutex> table (tableLock);
    const auto interval = std::chrono::milliseconds (milliseconds);
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostRunLoop::unregisterTimer (lnx::ITimerHandler* handler)
{
    const auto held = calls.enter ("unregisterTimer");
    return letGoOf (tableLock, timers, handler);
}

int BareHostRunLoop::registered() const
{
    const std::lock_guard<std::mutex> table (tableLock);
    return (int) (watched.size() + timers.size());
}

void BareHostRunLoop::pump (int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
    for (;;)
    {
        // What is registered now, held while it is served: the plug-in may unregister from inside a handler.
        std::vector<Watched> ready;
        std::vector<lnx::ITimerHandler*> due;
        std::vector<pollfd> fds;
        auto wake = end;
        {
            const std::lock_guard<std::mutex> table (tableLock);
            for (const auto& w : watched)
            {
                w.handler->addRef();
                ready.push_back (w);
                fds.push_back ({ w.fd, POLLIN, 0 });
            }
            // poll() must not sleep past the earliest timer: with 50 ms to run and a timer due in
            // 12, it waits about 12.
            for (const auto& t : timers)
                wake = std::min (wake, t.due);
        }

        const auto now = Clock::now();
        // An overdue timer gives a negative difference, which poll() would take as a wait without
        // limit, so it becomes 0.
        const auto wait = std::max<long long> (0, std::chrono::duration_cast<std::chrono::milliseconds> (wake - now).count());
        const auto count = ::poll (fds.data(), (nfds_t) fds.size(), (int) wait);
        // A failed poll() gives -1, for instance on a signal: no descriptor is served, but the
        // references are still given back and due timers still run.
        for (size_t i = 0; count > 0 && i < fds.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                // Stored before the number, so that a thread that sees this call's number does not
                // read the start of the one before.
                callBegan = Clock::now().time_since_epoch().count();
                callUnderWay = ++callsMade;
                ready[i].handler->onFDIsSet (ready[i].fd);
                callUnderWay = 0;
            }
        for (auto& w : ready)
            w.handler->release();

        {
            const std::lock_guard<std::mutex> table (tableLock);
            const auto after = Clock::now();
            for (auto& t : timers)
                if (t.due <= after)
                {
                    t.handler->addRef();
                    due.push_back (t.handler);
                    // Counted from now, not from the old due time: a 10 ms timer that is 35 ms
                    // late gets one call, and is due again 10 ms on.
                    t.due = after + t.interval;
                }
        }
        for (auto* handler : due)
        {
            handler->onTimer();
            handler->release();
        }

        // Checked after serving, so pump (0) still makes one pass.
        if (Clock::now() >= end)
            return;
    }
}
} // namespace torvikhost
