#include "boundary/DeferredHostCalls.h"

#include "boundary/MessageGate.h"
#include "boundary/OwnLoopThread.h"

#include <algorithm>

namespace sorvane::boundary
{
void DeferredHostCalls::beginEdit (std::uint32_t id, bool toldToHost)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto told = toldToHost && isOpen;
        gestures[id].push_back (told);
        if (! told)
            return;
        pending.push_back ({ Kind::begin, id, 0.0 });
    }
    flushWanted();
}

void DeferredHostCalls::endEdit (std::uint32_t id)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto open = gestures.find (id);
        if (open == gestures.end())
            return;
        const bool told = open->second.back();
        open->second.pop_back();
        if (open->second.empty())
            gestures.erase (open);
        if (! told || ! isOpen)
            return;
        pending.push_back ({ Kind::end, id, 0.0 });
    }
    flushWanted();
}

void DeferredHostCalls::performEdit (std::uint32_t id, double value)
{
    add ({ Kind::perform, id, value });
}

void DeferredHostCalls::restart (std::int32_t flags)
{
    if (flags == 0)
        return;
    restartFlags.fetch_or (flags);
    flushWanted();
}

void DeferredHostCalls::valuesReplaced()
{
    const std::lock_guard<std::mutex> held (lock);
    for (auto& call : pending)
        if (call.kind == Kind::perform)
            call.kind = Kind::superseded;
    latestValue.clear();
    ++valuesEpoch;
}

void DeferredHostCalls::valueSetByHost (std::uint32_t id, std::optional<double> value)
{
    const std::lock_guard<std::mutex> held (lock);
    const auto earlier = latestValue.find (id);
    if (earlier != latestValue.end() && ! (value && pending[earlier->second].value == *value))
    {
        pending[earlier->second].kind = Kind::superseded;
        latestValue.erase (earlier);
    }
    setByHost[id] = value;
}

void DeferredHostCalls::open()
{
    const std::lock_guard<std::mutex> held (lock);
    isOpen = true;
    hostThread = std::this_thread::get_id();
}

void DeferredHostCalls::flushAfterHostCall()
{
    {
        const std::lock_guard<std::mutex> held (lock);
        if (std::this_thread::get_id() != hostThread || editorsInRunLoop > 0)
            return;
    }
    flush();
}

void DeferredHostCalls::tellFromRunLoop (bool joined)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        editorsInRunLoop = joined ? editorsInRunLoop + 1 : std::max (0, editorsInRunLoop - 1);
    }
    if (joined)
        flushWanted();
}

void DeferredHostCalls::close()
{
    const std::lock_guard<std::mutex> held (lock);
    isOpen = false;
    ++session;
    pending.clear();
    latestValue.clear();
    setByHost.clear();
    gestures.clear();
    restartFlags = 0;
}

void DeferredHostCalls::add (const Call& call)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        if (! isOpen)
            return;

        const auto earlier = latestValue.find (call.id);
        if (earlier != latestValue.end())
        {
            auto& queued = pending[earlier->second];
            if (queued.value == call.value)
                return;
            queued.kind = Kind::superseded;
        }
        latestValue[call.id] = pending.size();
        pending.push_back (call);
    }
    flushWanted();
}

void DeferredHostCalls::flush()
{
    // The plug-in's own message thread never calls the host (OwnLoopThread): what is queued waits for a thread of the
    // host's.
    if (OwnLoopThread::isThisThread())
        return;

    // The host is never called with the gate held: a host's call waiting for it may hold the lock the host takes here.
    const MessageGate::Outside outside;

    // One flush at a time, so that the host hears the calls in order: a flush asked for meanwhile (on another of the
    // host's threads, or from inside a call to the host, which is then handling one of the plug-in's) tells nothing,
    // and what was queued meanwhile waits for the next flush, so that no host call's telling goes on for as long as
    // the plug-in queues.
    if (flushing.exchange (true))
        return;
    tellQueued();
    flushing = false;

    // What was queued meanwhile asks for a flush of its own (from the host's run loop, with an editor there).
    if (hasQueued())
        flushWanted();
}

void DeferredHostCalls::tellQueued()
{
    std::vector<Call> calls;
    std::uint64_t flushSession = 0, flushEpoch = 0;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (! isOpen)
            return;
        std::swap (calls, pending);
        latestValue.clear();
        setByHost.clear();
        flushSession = session;
        flushEpoch = valuesEpoch;
    }
    const auto flags = restartFlags.exchange (0);

    for (const auto& call : calls)
    {
        if (call.kind == Kind::superseded)
            continue;

        {
            // Checked before each call: the host may let go of the plug-in from inside the one before, restore the
            // plug-in's state or set the value itself (the host's thread may enter while the host is told), or the
            // plug-in queue a newer value of the parameter (the next flush tells that one).
            const std::lock_guard<std::mutex> held (lock);
            if (! isOpen || session != flushSession)
                return;
            if (call.kind == Kind::perform
                && (valuesEpoch != flushEpoch || latestValue.count (call.id) != 0 || setByHostOtherwise (call)))
                continue;
        }

        switch (call.kind)
        {
            case Kind::begin: tellBegin (call.id); break;
            case Kind::perform: tellPerform (call.id, call.value); break;
            case Kind::end: tellEnd (call.id); break;
            case Kind::superseded: break;
        }
    }

    if (flags != 0 && stillOpen (flushSession))
        tellRestart (flags);
}

bool DeferredHostCalls::setByHostOtherwise (const Call& call) const
{
    const auto set = setByHost.find (call.id);
    return set != setByHost.end() && ! (set->second && *set->second == call.value);
}

bool DeferredHostCalls::hasQueued()
{
    const std::lock_guard<std::mutex> held (lock);
    return isOpen && (! pending.empty() || restartFlags.load() != 0);
}

bool DeferredHostCalls::stillOpen (std::uint64_t flushSession)
{
    const std::lock_guard<std::mutex> held (lock);
    return isOpen && session == flushSession;
}
} // namespace sorvane::boundary
