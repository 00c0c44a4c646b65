#include "boundary/HandOverPoll.h"

namespace sorvane::boundary
{
HandOverPoll::HandOverPoll (std::function<void()> workToRun, int pollsPerSecond)
    : work (std::move (workToRun))
{
    startTimerHz (pollsPerSecond);
}

HandOverPoll::~HandOverPoll()
{
    stopTimer();
}

bool HandOverPoll::serve()
{
    // The plain read first: a poll with nothing to do writes nothing, so the flag's cache line stays shared with the
    // audio thread. Lowered before the work runs, so that a raise during the work is served by the next poll.
    if (! raised.load (std::memory_order_acquire) || ! raised.exchange (false, std::memory_order_acq_rel))
        return false;
    work();
    return true;
}

void HandOverPoll::timerCallback()
{
    serve();
}
} // namespace sorvane::boundary
