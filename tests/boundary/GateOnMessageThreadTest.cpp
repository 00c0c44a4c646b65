/*
 * Calls gateOnMessageThread on the message thread and then on a second thread, comparing the
 * returned optional with what MessageGate reports for the calling thread.
 */
#include "boundary/GateOnMessageThread.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <thread>

namespace sorvane::boundary
{
namespace
{
TEST (GateOnMessageThread, TheGateIsTakenOnTheMessageThreadAndNowhereElse)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    {
        const auto gate = gateOnMessageThread();
        EXPECT_TRUE (gate.has_value());
        EXPECT_TRUE (MessageGate::isHeldByThisThread());
    }
    EXPECT_FALSE (MessageGate::isHeldByThisThread());

    // Both start true, so the false expected below can only come from the other thread's writes,
    // which join makes visible here.
    auto takenElsewhere = true, heldElsewhere = true;
    std::thread other ([&] {
        const auto gate = gateOnMessageThread();
        takenElsewhere = gate.has_value();
        heldElsewhere = MessageGate::isHeldByThisThread();
    });
    other.join();
    EXPECT_FALSE (takenElsewhere);
    EXPECT_FALSE (heldElsewhere);
}
} // namespace
} // namespace sorvane::boundary
