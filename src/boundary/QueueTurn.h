#pragma once

namespace sorvane::boundary
{
/** One call of the framework's message-queue callback on Linux: the messages queued when it began, and no more.

    The framework posts a message by adding it to its queue and writing a byte to a socket whose reading end the run
    loop watches (at most 128 bytes unread: the messages past those have none). Its own callback for that descriptor
    serves messages until the queue is empty, those posted while it runs included. With an editor shown the host's run
    loop makes that call on the host's user-interface thread, and a plug-in that posts as fast as it serves (a timer
    whose callbacks take longer than its interval, a flush of what the host must hear asking for the next while the
    host is slow to take a restart) would keep the host's thread for good, the host's own loop standing still.

    A turn serves at most the messages that were waiting when it began. A message posted meanwhile has its byte, so
    the descriptor stays readable and the run loop calls again at its next turn, after its own work; one posted with
    no byte of its own (past the 128) is served in this turn, since nothing would tell the run loop of it. The same
    callback serves the Standalone's loop and the plug-in's own message thread, which call again at once.

    `Queue` is the framework's queue (the framework makes its queue's members visible to this class): its `lock`, the
    `queue` of messages and the count of unread bytes, `bytesInSocket`. Header-only: the framework's shared code
    compiles it, below the layer's library. */
template <typename Queue>
class QueueTurn
{
public:
    explicit QueueTurn (Queue& queueToServe) : queue (queueToServe), left (waiting()) {}

    /** Whether the turn serves one more message (if there is one). */
    bool servesAnother()
    {
        if (left > 0)
        {
            --left;
            return true;
        }
        const typename Lock::ScopedLockType held (queue.lock);
        return queue.bytesInSocket == 0;
    }

private:
    using Lock = decltype (Queue::lock);

    int waiting()
    {
        const typename Lock::ScopedLockType held (queue.lock);
        return (int) queue.queue.size();
    }

    Queue& queue;
    int left;
};
} // namespace sorvane::boundary
