/*
 * Builds a re-entrant lock from a plain mutex, an owner id and a depth count, all in one state
 * shared by the process. HostCall and LoopTurn only deepen the count when their thread already
 * owns the gate, and lock the mutex otherwise. Outside sets the whole depth aside and restores it
 * at its end, so these objects must end on their own thread, in the reverse order of their making.
 */
#include "boundary/MessageGate.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace sorvane::boundary
{
namespace
{
struct GateState
{
    std::mutex mutex;
    std::atomic<std::thread::id> owner {};
    int depth = 0; // written by the owner only
    std::atomic<int> hostCallsWaiting { 0 };
};

// How many Outsides this thread is inside.
thread_local int outsidesHere = 0;

GateState& messageGate()
{
    static GateState instance;
    return instance;
}

bool heldHere (GateState& g) noexcept
{
    // Relaxed is enough: only this thread stores its own id, so a stale value of another thread's
    // still compares unequal.
    return g.owner.load (std::memory_order_relaxed) == std::this_thread::get_id();
}

void takeGate (GateState& g, int depth)
{
    g.mutex.lock();
    g.owner.store (std::this_thread::get_id(), std::memory_order_relaxed);
    g.depth = depth;
}

void leaveGate (GateState& g)
{
    if (--g.depth == 0)
    {
        // Cleared before the unlock: done after it, this store could wipe out the next owner's id.
        g.owner.store (std::thread::id(), std::memory_order_relaxed);
        g.mutex.unlock();
    }
}
} // namespace

MessageGate::HostCall::HostCall()
{
    auto& g = messageGate();
    if (heldHere (g))
    {
        ++g.depth;
        return;
    }
    g.hostCallsWaiting.fetch_add (1);
    takeGate (g, 1);
    g.hostCallsWaiting.fetch_sub (1);
}

MessageGate::HostCall::~HostCall()
{
    leaveGate (messageGate());
}

MessageGate::LoopTurn::LoopTurn()
{
    auto& g = messageGate();
    if (heldHere (g))
    {
        ++g.depth;
        return;
    }
    // A host call waiting goes first: the loop would otherwise take the gate back at once, turn after turn.
    while (g.hostCallsWaiting.load() > 0)
        std::this_thread::sleep_for (std::chrono::microseconds (50));
    takeGate (g, 1);
}

MessageGate::LoopTurn::~LoopTurn()
{
    leaveGate (messageGate());
}

MessageGate::Outside::Outside()
{
    ++outsidesHere;
    auto& g = messageGate();
    if (! heldHere (g))
        return;
    // Nesting locked the mutex once only, so at depth 3 one unlock opens the gate and the 3 is
    // kept for the destructor.
    depth = g.depth;
    g.depth = 0;
    g.owner.store (std::thread::id(), std::memory_order_relaxed);
    g.mutex.unlock();
}

MessageGate::Outside::~Outside()
{
    --outsidesHere;
    if (depth > 0)
        takeGate (messageGate(), depth);
}

bool MessageGate::isHeldByThisThread() noexcept
{
    return heldHere (messageGate());
}

bool MessageGate::isOutsideHere() noexcept
{
    return outsidesHere > 0;
}
} // namespace sorvane::boundary
