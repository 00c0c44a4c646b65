#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace sorvane::boundary
{
/** The message thread's side of a hand-over from a thread that must never wait (the audio thread): that thread only
    raises a flag, which takes no lock, allocates nothing and posts nothing; a timer on the message thread, about 60
    times a second, reads the flag and, only when it was raised, lowers it and runs the work.

    A post to the message queue would take the queue's lock, may grow its array and writes to a socket: the poster
    waits on whoever holds the queue. Polling one atomic costs the message thread next to nothing when there is no
    work, and work raised at any moment starts within one frame. */
class HandOverPoll : private juce::Timer
{
public:
    /** work runs on the message thread. Polling starts at once. Message thread. */
    explicit HandOverPoll (std::function<void()> work, int pollsPerSecond = 60);
    ~HandOverPoll() override;

    /** Asks for one run of the work at the next poll; raising it again before then asks for nothing more. Any thread;
        lock-free, wait-free, allocates nothing. */
    void raise() noexcept { raised.store (true, std::memory_order_release); }

    /** Whether work waits for the next poll. Any thread. */
    bool isRaised() const noexcept { return raised.load (std::memory_order_acquire); }

    /** What a poll does: runs the work when it was raised. True when it ran. Message thread. */
    bool serve();

private:
    void timerCallback() override;

    std::function<void()> work;
    std::atomic<bool> raised { false };

    JUCE_DECLARE_NON_COPYABLE (HandOverPoll)
};
} // namespace sorvane::boundary
