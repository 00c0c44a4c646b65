#include "boundary/QueueTurn.h"

#include <juce_events/juce_events.h>
#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <poll.h>
#endif

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace sorvane::boundary
{
namespace
{
/** The framework's Linux message queue as its callback sees it: posting adds the message and writes a byte while
    fewer than 128 are unread; taking one reads a byte while there is one. */
class ModelQueue
{
public:
    void post (int message)
    {
        const juce::ScopedLock held (lock);
        queue.push_back (message);
        if (bytesInSocket < 128)
            ++bytesInSocket;
    }

    /** One call of the descriptor's callback, as patched: `serve` runs for each message taken. */
    void callback (const std::function<void (int)>& serve)
    {
        QueueTurn turn { *this };
        while (turn.servesAnother())
        {
            int message = 0;
            {
                const juce::ScopedLock held (lock);
                if (bytesInSocket > 0)
                    --bytesInSocket;
                if (queue.empty())
                    return;
                message = queue.front();
                queue.pop_front();
            }
            serve (message);
        }
    }

    /** What the run loop sees after a call: whether the descriptor is readable, and how many messages wait. */
    bool readable() const { return bytesInSocket > 0; }
    int waiting() const { return (int) queue.size(); }

private:
    friend class QueueTurn<ModelQueue>;

    juce::CriticalSection lock;
    std::deque<int> queue;
    int bytesInSocket = 0;
};

TEST (QueueTurn, ACallServesWhatWasQueuedWhenItBeganAndLeavesNothingTheRunLoopCannotSee)
{
    struct Case
    {
        const char* name;
        int queued;         // waiting when the call begins
        int postedPerServe; // each message served posts this many (a timer, a flush that asks for the next)
        int served;         // by the one call
        int left;           // waiting after it
    };
    const Case cases[] = {
        { "nothing waiting", 0, 0, 0, 0 },
        { "three waiting", 3, 0, 3, 0 },
        { "three waiting, each posting the next", 3, 1, 3, 3 },
        { "three waiting, each posting two", 3, 2, 3, 6 },
        // Past 128 the framework writes no byte: those messages are served in this call, as nothing else would
        // make the run loop call again.
        { "two hundred waiting", 200, 0, 200, 0 },
        { "two hundred waiting, each posting the next", 200, 1, 200, 200 },
    };
    for (const auto& c : cases)
    {
        ModelQueue queue;
        for (int i = 0; i < c.queued; ++i)
            queue.post (i);
        int served = 0, next = c.queued;
        queue.callback ([&] (int)
        {
            ++served;
            for (int i = 0; i < c.postedPerServe; ++i)
                queue.post (next++);
        });
        EXPECT_EQ (served, c.served) << c.name;
        EXPECT_EQ (queue.waiting(), c.left) << c.name;
        EXPECT_EQ (queue.readable(), c.left > 0) << c.name << ": a message waits with the descriptor not readable";
    }
}

TEST (QueueTurn, CallsMadeWhileTheDescriptorIsReadableServeEveryMessageOnceInOrder)
{
    // A hundred and fifty chains, more than the socket holds bytes for, each link posting the next until the chain is
    // four long.
    constexpr int chains = 150, length = 4;
    ModelQueue queue;
    for (int chain = 0; chain < chains; ++chain)
        queue.post (chain * 1000);
    std::vector<int> served;
    int calls = 0;
    while (queue.readable() && calls < 100)
    {
        ++calls;
        queue.callback ([&] (int message)
        {
            served.push_back (message);
            if (message % 1000 < length - 1)
                queue.post (message + 1);
        });
    }
    ASSERT_EQ (served.size(), (size_t) (chains * length));
    EXPECT_EQ (queue.waiting(), 0);
    EXPECT_EQ (calls, length); // one link of every chain per call
    for (size_t i = 0; i < served.size(); ++i)
        ASSERT_EQ (served[i], (int) (i % chains) * 1000 + (int) (i / chains)) << "message " << i << " out of order";
}

#if JUCE_LINUX || JUCE_BSD
/** The framework's own queue, through the call a host's run loop makes for a readable descriptor: messages that post
    another when they run do not keep the call going. */
TEST (QueueTurn, TheFrameworksQueueServesOneTurnPerCallOfItsDescriptor)
{
    auto* messages = juce::MessageManager::getInstance();
    ASSERT_TRUE (messages->isThisTheMessageThread());
    messages->runDispatchLoopUntil (20); // what earlier tests left

    // Each link posts the next until its chain is this long: one call that served every message posted meanwhile
    // would serve them all. What the links share outlives the test, should a message outlast it.
    constexpr int chainLength = 2000;
    struct Chains
    {
        int served = 0;
        std::function<void (int)> link;
    };
    auto chains = std::make_shared<Chains>();
    chains->link = [weak = std::weak_ptr<Chains> (chains)] (int left)
    {
        if (auto c = weak.lock())
        {
            ++c->served;
            if (left > 1)
                juce::MessageManager::callAsync ([c, left] { c->link (left - 1); });
        }
    };
    for (int chain = 0; chain < 3; ++chain)
        juce::MessageManager::callAsync ([chains] { chains->link (chainLength); });

    // One call for each descriptor that is readable now, as a host's run loop makes them.
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        pollfd ready { fd, POLLIN, 0 };
        if (::poll (&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }
    EXPECT_EQ (chains->served, 3) << "one call of the queue's descriptor served messages posted while it ran";

    // The rest follow, a turn at a time.
    for (int turns = 0; turns < 200 && chains->served < 3 * chainLength; ++turns)
        messages->runDispatchLoopUntil (50);
    EXPECT_EQ (chains->served, 3 * chainLength);
}
#endif
} // namespace
} // namespace sorvane::boundary
