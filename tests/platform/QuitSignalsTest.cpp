// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) arrive as one call on the message thread while a
// QuitSignals watches, and end the process again as before once it is gone. They are sent to this process, as a
// logout or kill sends them, and may be taken by any of its threads. Caught for a whole run (in a child, as the
// Standalone catches them before anything else runs), those that came before the watcher are kept for it, whatever
// handler the framework put in meanwhile, and once it has gone a signal ends the process with exit code 0. SIGINT and
// SIGHUP found ignored (a script's background job, nohup) stay ignored, for a whole run too; SIGTERM is always taken.

#include "platform/QuitSignals.h"
#include "support/PumpUntil.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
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

bool ignored (int signal)
{
    struct sigaction now {};
    return ::sigaction (signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void ignore (int signal)
{
    ASSERT_NE (::signal (signal, SIG_IGN), SIG_ERR);
}

TEST (QuitSignals, InterruptAndHangUpFoundIgnoredStayIgnoredTerminationIsTaken)
{
    struct Case
    {
        int signal;
        bool staysIgnored;
    };
    for (const auto [signal, staysIgnored] : { Case { SIGINT, true }, Case { SIGHUP, true }, Case { SIGTERM, false } })
    {
        SCOPED_TRACE (::strsignal (signal));
        struct sigaction before {};
        ASSERT_EQ (::sigaction (signal, nullptr, &before), 0);
        ignore (signal);
        {
            auto calls = 0;
            QuitSignals watch ([&] { ++calls; });
            EXPECT_EQ (ignored (signal), staysIgnored);
            // Sent to this thread, the handler (if any) has run when the call returns, and the loop's first turn
            // sees what it wrote.
            ASSERT_EQ (::pthread_kill (::pthread_self(), signal), 0);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_EQ (calls, staysIgnored ? 0 : 1);
        }
        EXPECT_TRUE (ignored (signal));
        ASSERT_EQ (::sigaction (signal, &before, nullptr), 0);
    }
}

std::atomic<int> frameworkHandlerCalls { 0 };

extern "C" void frameworkInterruptHandler (int)
{
    frameworkHandlerCalls.fetch_add (1);
}

/** What the framework's message loop does as it starts: a SIGINT handler of its own. */
void putInTheFrameworksHandler()
{
    struct sigaction framework {};
    framework.sa_handler = frameworkInterruptHandler;
    sigemptyset (&framework.sa_mask);
    ASSERT_EQ (::sigaction (SIGINT, &framework, nullptr), 0);
}

// In a child of its own: the process is left catching the signals for good, and ends by one.
TEST (QuitSignalsChild, DISABLED_CaughtForTheWholeRun)
{
    QuitSignals::catchForTheWholeRun();
    // Sent to this thread, as to the one thread of a program at its start: held back until the watcher exists.
    ASSERT_EQ (::pthread_kill (::pthread_self(), SIGTERM), 0);
    ASSERT_EQ (::pthread_kill (::pthread_self(), SIGHUP), 0);

    // The framework's handler, which then sees nothing.
    putInTheFrameworksHandler();
    ASSERT_EQ (::pthread_kill (::pthread_self(), SIGINT), 0);

    auto calls = 0;
    {
        QuitSignals watch ([&] { ++calls; });
        EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return calls > 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        // One more while it watches is one more call.
        ASSERT_EQ (::kill (::getpid(), SIGINT), 0);
        const auto before = calls;
        EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return calls > before; }));
    }
    ASSERT_TRUE (torvik::testing::reportToParent (juce::String (calls) + " calls, "
                                                  + juce::String (frameworkHandlerCalls.load()) + " to the framework"));

    // Nothing left to save: the process ends here, with exit code 0, before the test could end.
    ::kill (::getpid(), SIGHUP);
    for (;;)
        ::pause();
}

// In a child of its own, started as a background job under nohup is: SIGINT and SIGHUP ignored from the start.
TEST (QuitSignalsChild, DISABLED_CaughtForTheWholeRunWithInterruptAndHangUpIgnored)
{
    ignore (SIGINT);
    ignore (SIGHUP);
    QuitSignals::catchForTheWholeRun();
    // Held back, then dropped as the ignoring is put back.
    ASSERT_EQ (::pthread_kill (::pthread_self(), SIGINT), 0);
    ASSERT_EQ (::pthread_kill (::pthread_self(), SIGHUP), 0);
    putInTheFrameworksHandler();

    auto calls = 0;
    auto kept = false;
    {
        QuitSignals watch ([&] { ++calls; });
        kept = ignored (SIGINT) && ignored (SIGHUP);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        ASSERT_EQ (::pthread_kill (::pthread_self(), SIGINT), 0);
        ASSERT_EQ (::pthread_kill (::pthread_self(), SIGHUP), 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        ASSERT_EQ (::pthread_kill (::pthread_self(), SIGTERM), 0);
        EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return calls > 0; }));
    }
    ASSERT_TRUE (torvik::testing::reportToParent (juce::String (calls) + " calls, "
                                                  + juce::String (frameworkHandlerCalls.load()) + " to the framework, "
                                                  + (kept && ignored (SIGINT) && ignored (SIGHUP) ? "ignoring kept"
                                                                                                  : "ignoring lost")));

    // Still ignored once the watcher has gone; SIGTERM ends the process with exit code 0.
    ::kill (::getpid(), SIGINT);
    ::kill (::getpid(), SIGHUP);
    ::kill (::getpid(), SIGTERM);
    for (;;)
        ::pause();
}

TEST (QuitSignals, CaughtForTheWholeRunKeepWhatCameBeforeTheWatcherAndEndTheProcessWithZeroAfterIt)
{
    struct Case
    {
        const char* child;
        const char* report;
    };
    // The three held back came in one turn of the loop, the last one in another; ignored ones come in none.
    for (const auto& [child, report] :
         { Case { "QuitSignalsChild.DISABLED_CaughtForTheWholeRun", "2 calls, 0 to the framework" },
           Case { "QuitSignalsChild.DISABLED_CaughtForTheWholeRunWithInterruptAndHangUpIgnored",
                  "1 calls, 0 to the framework, ignoring kept" } })
    {
        SCOPED_TRACE (child);
        const auto outcome = torvik::testing::runTestInChild ({ child });
        ASSERT_TRUE (outcome.ran) << outcome.failure << outcome.output;
        EXPECT_EQ (outcome.signal, 0) << outcome.output;
        EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ (outcome.report, report) << outcome.output;
    }
}
} // namespace
} // namespace sorvane::platform
