// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) arrive as one call on the message thread while a
// QuitSignals watches, and end the process again as before once it is gone. They are sent to this process, as a
// logout or kill sends them, and may be taken by any of its threads.

#include "platform/QuitSignals.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace sorvane::platform
{
namespace
{
TEST (QuitSignals, EachSignalThatAsksToEndIsOneCallOnTheMessageThreadThenEndsTheProcessAgain)
{
    for (const auto signal : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (::strsignal (signal));
        struct sigaction before {};
        ASSERT_EQ (::sigaction (signal, nullptr, &before), 0);
        {
            auto calls = 0;
            auto onMessageThread = false;
            QuitSignals watch (
                [&]
                {
                    ++calls;
                    onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                });
            ASSERT_EQ (::kill (::getpid(), signal), 0);
            EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return calls > 0; }));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            EXPECT_EQ (calls, 1);
            EXPECT_TRUE (onMessageThread);
        }
        struct sigaction after {};
        ASSERT_EQ (::sigaction (signal, nullptr, &after), 0);
        EXPECT_EQ (after.sa_handler, before.sa_handler);
    }
}
} // namespace
} // namespace sorvane::platform
