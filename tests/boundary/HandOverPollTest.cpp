// label: threads (a raise from another thread, served on the message thread)
#include "boundary/HandOverPoll.h"

#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <thread>

namespace sorvane::boundary
{
namespace
{
TEST (HandOverPoll, ARaiseFromAnotherThreadIsServedOnceByTheMessageThreadsPoll)
{
    int runs = 0;
    HandOverPoll poll ([&runs] { ++runs; });

    // Joining before the pump starts puts both raises ahead of the first poll on this thread, so
    // the two must merge into one run.
    std::thread raiser ([&poll] { poll.raise(); poll.raise(); });
    raiser.join();

    EXPECT_TRUE (torvik::testing::pumpUntil ([&runs] { return runs > 0; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // more polls find nothing raised
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (poll.isRaised());
}

TEST (HandOverPoll, RunsNothingUnraisedAndServesARaiseMadeDuringTheWorkAtTheNextPoll)
{
    int runs = 0;
    HandOverPoll* self = nullptr;
    // Only the first run raises again; raising on every run would leave the last serve() with work
    // to do.
    HandOverPoll poll ([&] { if (++runs == 1) self->raise(); });
    self = &poll;

    EXPECT_FALSE (poll.serve());
    EXPECT_EQ (runs, 0);

    poll.raise();
    EXPECT_TRUE (poll.serve());
    EXPECT_EQ (runs, 1);
    // This holds only if serve() clears the raise before running the work; clearing it afterwards
    // would lose the one made inside, and runs would stay at 1.
    EXPECT_TRUE (poll.isRaised()) << "raised by the work itself";
    EXPECT_TRUE (poll.serve());
    EXPECT_EQ (runs, 2);
    EXPECT_FALSE (poll.serve());
}
} // namespace
} // namespace sorvane::boundary
