// The message gate: the host's calls and the plug-in's own loop one at a time, nesting on one thread, and opened
// whole around a call out to the host.

#include "boundary/MessageGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace
{
using sorvane::boundary::MessageGate;

/** Another thread that takes the gate as a host call, and says when it has it and when it let go. */
struct OtherHostCall
{
    std::atomic<bool> inside { false }, done { false };
    std::thread thread { [this] {
        {
            const MessageGate::HostCall call;
            inside = true;
        }
        done = true;
    } };

    ~OtherHostCall()
    {
        if (thread.joinable())
            thread.join();
    }
};

void waitFor (const std::atomic<bool>& flag)
{
    while (! flag.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

TEST (MessageGate, NestsOnOneThreadAndIsLetGoOfWhole)
{
    EXPECT_FALSE (MessageGate::isHeldByThisThread());
    {
        const MessageGate::LoopTurn turn;
        EXPECT_TRUE (MessageGate::isHeldByThisThread());
        {
            const MessageGate::HostCall call;
            const MessageGate::LoopTurn again;
            EXPECT_TRUE (MessageGate::isHeldByThisThread());
        }
        EXPECT_TRUE (MessageGate::isHeldByThisThread());
    }
    EXPECT_FALSE (MessageGate::isHeldByThisThread());

    // Outside, on a thread that does not hold the gate does nothing.
    {
        const MessageGate::Outside outside;
        EXPECT_FALSE (MessageGate::isHeldByThisThread());
    }
    EXPECT_FALSE (MessageGate::isHeldByThisThread());
}

TEST (MessageGate, AHostCallWaitsForTheLoopsTurnToEnd)
{
    std::optional<OtherHostCall> other;
    {
        const MessageGate::LoopTurn turn;
        other.emplace();
        // However long this turn lasts, the other thread is not inside while it does.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_FALSE (other->inside.load());
    }
    waitFor (other->done);
    EXPECT_TRUE (other->inside.load());
}

TEST (MessageGate, OutsideLetsAnotherThreadInAndTakesTheGateBackAsDeepAsItWas)
{
    std::optional<OtherHostCall> other;
    {
        const MessageGate::LoopTurn turn;
        const MessageGate::HostCall nested;
        other.emplace();
        {
            const MessageGate::Outside outside;
            EXPECT_FALSE (MessageGate::isHeldByThisThread());
            waitFor (other->done);
        }
        EXPECT_TRUE (MessageGate::isHeldByThisThread());
    }
    EXPECT_TRUE (other->inside.load());
    EXPECT_FALSE (MessageGate::isHeldByThisThread());
}
} // namespace
