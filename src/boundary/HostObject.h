#pragma once

#include "boundary/MessageGate.h"
#include "boundary/OwnLoopThread.h"
#include "boundary/ParkedReleases.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <utility>

namespace sorvane::boundary
{
/** One object of the host's that the plug-in holds (its component handler, its frame, its run loop...), reached only
    through call(), which opens the message gate (MessageGate::Outside) for the length of the call. Every call into the
    object, its counting (addRef, release) included, is made with the gate open: a host may hold a lock of its own
    while it calls the plug-in, which waits for the gate, and take the same lock in the plug-in's calls to it.

    Nothing is called on the plug-in's own message thread (OwnLoopThread): a host may wait for that thread while it
    holds a lock it takes in its callbacks. call() there calls nothing and answers false, as with no object held;
    hold() holds nothing; and an object let go of there last is released later on a thread of the host's
    (ParkedReleases, before the next call made on one).

    letGo() lets go of the object: no call begins once it has returned. A call already under way keeps the object
    alive until it returns (the last user releases it), and letGo() never waits for it: it may be the caller itself,
    from inside that call, or the host may hold around letGo() the lock the call waits for.

    Interface is a counted interface (addRef, release). Any thread; the lock guards the pointer alone and is never
    held while the host is called. */
/** How a host's object comes to be held: counted once more, or with the count the caller holds handed over (as a
    query of the host's interfaces returns it, or a host's factory makes it). */
enum class HostCount
{
    added,
    handedOver
};

template <typename Interface>
class HostObject
{
public:
    HostObject() = default;
    ~HostObject() { letGo(); }
    HostObject (const HostObject&) = delete;
    HostObject& operator= (const HostObject&) = delete;

    /** Holds `object`, letting go of the one held before; null lets go. Counted once more (HostCount::added), which on
        the plug-in's own thread holds nothing, since counting calls the host; or with the caller's count handed over. */
    void hold (Interface* object, HostCount count = HostCount::added)
    {
        if (object != nullptr && count == HostCount::added)
        {
            if (OwnLoopThread::isThisThread())
            {
                object = nullptr;
            }
            else
            {
                const MessageGate::Outside outside;
                object->addRef();
            }
        }
        std::shared_ptr<Interface> next;
        if (object != nullptr)
            next = std::shared_ptr<Interface> (object, handBack);
        {
            const std::lock_guard<std::mutex> held (lock);
            std::swap (current, next);
        }
        // The object held before, let go of here, outside the lock, unless a call under way still uses it.
    }

    /** Whether `object` is the one held now (compared by address; nothing is called). */
    bool holds (const Interface* object) const
    {
        const std::lock_guard<std::mutex> held (lock);
        return object != nullptr && current.get() == object;
    }

    /** Lets go of the object: no call begins after this returns. */
    void letGo() { hold (nullptr); }

    /** Calls `function` with the object, the gate open, when one is held and this is not the plug-in's own message
        thread; says whether it was called. */
    template <typename Function>
    bool call (Function&& function) const
    {
        if (OwnLoopThread::isThisThread())
            return false;

        {
            const MessageGate::Outside outside;
            ParkedReleases::releaseAll();
        }

        std::shared_ptr<Interface> object;
        {
            const std::lock_guard<std::mutex> held (lock);
            object = current;
        }
        if (object == nullptr)
            return false;

        const MessageGate::Outside outside;
        assert (! MessageGate::isHeldByThisThread() && "the host is called with the message gate held");
        std::forward<Function> (function) (*object);
        return true;
    }

    /** Whether an object is held now. */
    bool isHeld() const
    {
        const std::lock_guard<std::mutex> held (lock);
        return current != nullptr;
    }

private:
    static void handBack (Interface* object)
    {
        if (OwnLoopThread::isThisThread())
        {
            ParkedReleases::park (object, [] (void* parked) { static_cast<Interface*> (parked)->release(); });
            return;
        }
        const MessageGate::Outside outside;
        object->release();
    }

    mutable std::mutex lock;
    std::shared_ptr<Interface> current;
};
} // namespace sorvane::boundary
