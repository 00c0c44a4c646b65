/*
 * Runs a turn for each possible result and checks that the thread running the function holds the
 * gate meanwhile, that the gate is free afterwards, and that the result comes back unchanged.
 */
#include "boundary/OwnLoopThread.h"

#include <gtest/gtest.h>

namespace sorvane::boundary
{
namespace
{
TEST (OwnLoopThread, ATurnHoldsTheGateForItsLengthAndHandsBackWhatItReturns)
{
    for (const auto dispatched : { true, false })
    {
        auto heldInside = false;
        const auto result = OwnLoopThread::runTurn ([&] {
            heldInside = MessageGate::isHeldByThisThread();
            return dispatched;
        });
        EXPECT_TRUE (heldInside);
        EXPECT_EQ (result, dispatched);
        EXPECT_FALSE (MessageGate::isHeldByThisThread()) << "the gate stays held after the turn";
    }
}
} // namespace
} // namespace sorvane::boundary
