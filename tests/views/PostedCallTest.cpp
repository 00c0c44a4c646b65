/*
 * Checks a call that runs later from the message queue, where asks made while one is waiting share
 * a single run. The tests follow post(), which tells whether a message went out, and waiting(),
 * which must clear both when the call runs and when its message is lost. The loss is staged by
 * ending the message manager, so that test runs in a child process.
 */
#include "views/PostedCall.h"

#include "support/PumpUntil.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::pumpUntil;
} // namespace

TEST (PostedCall, ManyAsksWhileOneWaitsPostOneCall)
{
    int calls = 0;
    PostedCall call ([&] { ++calls; });

    EXPECT_FALSE (call.waiting());
    EXPECT_TRUE (call.post());
    EXPECT_TRUE (call.waiting());
    EXPECT_FALSE (call.post());
    EXPECT_FALSE (call.post());
    ASSERT_TRUE (pumpUntil ([&] { return ! call.waiting(); }));
    // Whatever else the queue held has run too.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (calls, 1);

    EXPECT_TRUE (call.post()) << "free again once it ran";
    ASSERT_TRUE (pumpUntil ([&] { return calls == 2; }));
}

TEST (PostedCall, ACallMayAskForItselfAgainWhileItRuns)
{
    int calls = 0;
    std::unique_ptr<PostedCall> call;
    call = std::make_unique<PostedCall> (
        [&]
        {
            // Runs 1 and 2 ask again and run 3 does not, so the count ends at 3. For the inner
            // post() to succeed, the call must count as free before its function is entered.
            if (++calls < 3)
                EXPECT_TRUE (call->post()) << "asked again from its run " << calls;
        });
    ASSERT_TRUE (call->post());
    ASSERT_TRUE (pumpUntil ([&] { return calls == 3; }));
    EXPECT_FALSE (call->waiting());
}

// Run in a child of its own by the test below: the framework's message queue ends and another starts, as a host's
// may between one editor and the next while the plug-in stays loaded.
TEST (PostedCallChild, DISABLED_IsFreeAgainWhenItsMessageNeverRuns)
{
    int calls = 0;
    PostedCall call ([&] { ++calls; });

    ASSERT_TRUE (call.post());
    // The message is still queued here, so the function has not run and the count stays 0.
    juce::MessageManager::deleteInstance();
    EXPECT_FALSE (call.waiting()) << "its message went with the queue before it ran";

    EXPECT_FALSE (call.post()) << "there is no queue to post to";
    EXPECT_FALSE (call.waiting()) << "a message that could not be posted";

    juce::MessageManager::getInstance();
    ASSERT_TRUE (call.post()) << "a new queue";
    ASSERT_TRUE (pumpUntil ([&] { return calls == 1; }));

    juce::MessageManager::getInstance()->stopDispatchLoop();
    EXPECT_FALSE (call.post()) << "a queue that is quitting takes no message";
    EXPECT_FALSE (call.waiting());

    juce::MessageManager::deleteInstance();
    juce::MessageManager::getInstance();
    ASSERT_TRUE (call.post());
    ASSERT_TRUE (pumpUntil ([&] { return calls == 2; }));
    EXPECT_FALSE (call.waiting());
}

TEST (PostedCall, IsFreeAgainWhenItsMessageNeverRuns)
{
    // The child is named with its DISABLED_ prefix, which keeps an ordinary run from deleting the
    // message manager that other tests share.
    torvik::testing::TestChild child { "PostedCallChild.DISABLED_IsFreeAgainWhenItsMessageNeverRuns" };
    child.timeoutSeconds = 120;
    const auto outcome = torvik::testing::runTestInChild (child);
    EXPECT_TRUE (outcome.passed) << outcome.failure;
}
} // namespace sorvane
