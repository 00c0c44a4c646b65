// label: threads
#include "platform/FileWorker.h"
#include "support/FinishFileWork.h"

#include <gtest/gtest.h>

#include <atomic>

namespace sorvane
{
namespace
{
/** Long enough for any machine, however loaded, to reach a point a job signals; only a job that never gets there
    runs into it. */
constexpr int workerReaches = 60000;

/** A job that counts steps and stops at a gate its test opens, telling the test when it has got there. */
struct GatedJob
{
    // A signal given before the wait is kept until a wait takes it, so a test may open the gate
    // before the job has come to it.
    juce::WaitableEvent reached, gate;
    // Atomic because the job's thread or the hand-back writes them while the test's thread may
    // read them.
    std::atomic<bool> sawStop{false}, handedBack{false}, handedBackOnMessageThread{false};

    // The job and its hand-back both hold a pointer to this object, so it has to outlive them.
    FileWorker::Job make (int total, int before, bool cancellable)
    {
        FileWorker::Job job;
        job.verb = "Installing";
        job.things = "patches";
        job.doing = "installing a pack";
        job.cancellable = cancellable;
        job.work = [this, total, before] (FileWorker::Progress& progress) -> FileWorker::HandBack
        {
            progress.begin (total);
            for (int i = 0; i < before; ++i)
                progress.advance();
            // Signalled after the first steps are counted, so a test that has waited for it finds
            // the count at exactly that number.
            reached.signal();
            // Opened by the test, or left when the job is asked to stop.
            while (!gate.wait (5))
                if (progress.stopRequested())
                    break;
            sawStop = progress.stopRequested();
            // An unstopped job goes on to its total, 588 more steps for 412 of 1000; a stopped one
            // keeps its count where the gate held it.
            while (progress.done() < total && !progress.stopRequested())
                progress.advance();
            // Returned after a stop as well, so whether it runs is the worker's decision and not
            // the job's.
            return [this]
            {
                handedBack = true;
                handedBackOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            };
        };
        return job;
    }
};

TEST (FileWorker, ItsProgressCountsAndItsHandBackRunsOnTheMessageThreadOnce)
{
    FileWorker worker { "TORVIK" };
    GatedJob job;
    EXPECT_FALSE (worker.status().running);
    ASSERT_EQ (worker.start (job.make (1000, 412, true)), "");
    EXPECT_TRUE (worker.isBusy());
    // Without this wait the count read below could be anything from 0 to 412.
    ASSERT_TRUE (job.reached.wait (workerReaches));

    const auto status = worker.status();
    EXPECT_TRUE (status.running);
    EXPECT_TRUE (status.cancellable);
    EXPECT_EQ (status.verb, "Installing");
    EXPECT_EQ (status.things, "patches");
    EXPECT_EQ (status.done, 412);
    EXPECT_EQ (status.total, 1000);
    EXPECT_GE (status.seconds, 0.0);

    job.gate.signal();
    ASSERT_TRUE (torvik::testing::finishFileWork (worker));
    EXPECT_TRUE (job.handedBack);
    EXPECT_TRUE (job.handedBackOnMessageThread);
    EXPECT_FALSE (job.sawStop);
    EXPECT_FALSE (worker.status().running);
}

TEST (FileWorker, ASecondJobIsRefusedInASentenceAndNeverRuns)
{
    FileWorker worker { "TORVIK" };
    GatedJob first;
    // No wait is needed here: the gate is still shut, so this job cannot have ended when the
    // second is offered.
    ASSERT_EQ (worker.start (first.make (10, 1, true)), "");

    std::atomic<bool> secondRan{false};
    FileWorker::Job second;
    second.doing = "exporting your patches";
    second.work = [&secondRan] (FileWorker::Progress&) -> FileWorker::HandBack
    {
        secondRan = true;
        return {};
    };
    // The sentence joins the name the worker was given to the running job's description, not the
    // refused one's.
    EXPECT_EQ (worker.start (second), "TORVIK is still installing a pack. Try again when that has finished.");

    first.gate.signal();
    ASSERT_TRUE (torvik::testing::finishFileWork (worker));
    // Looked at after the first job has finished, so a refused job that had been queued instead
    // would show here.
    EXPECT_FALSE (secondRan);

    // Once the first has been handed back, the next one starts.
    ASSERT_EQ (worker.start (second), "");
    ASSERT_TRUE (torvik::testing::finishFileWork (worker));
    EXPECT_TRUE (secondRan);
}

TEST (FileWorker, OnlyAJobThatMayBeStoppedIsStoppedByACancel)
{
    for (const bool cancellable : {false, true})
    {
        SCOPED_TRACE (cancellable ? "may be stopped" : "may not be stopped");
        FileWorker worker { "TORVIK" };
        GatedJob job;
        EXPECT_FALSE (worker.cancel()) << "nothing runs";
        ASSERT_EQ (worker.start (job.make (10, 3, cancellable)), "");
        ASSERT_TRUE (job.reached.wait (workerReaches));

        // The answer tells whether the running job took the cancel, not merely whether there was
        // one.
        EXPECT_EQ (worker.cancel(), cancellable);
        // A job that may be stopped leaves the gate by itself; the other would wait there for
        // good.
        if (!cancellable)
            job.gate.signal();
        ASSERT_TRUE (torvik::testing::finishFileWork (worker));
        EXPECT_EQ (job.sawStop.load(), cancellable);
        EXPECT_TRUE (job.handedBack) << "a stopped job still hands back what it did";
    }
}

TEST (FileWorker, StoppingAndWaitingEndsTheJobAndDropsItsHandBack)
{
    FileWorker worker { "TORVIK" };
    GatedJob job;
    // Not one the musician may stop: only its owner going away ends it.
    ASSERT_EQ (worker.start (job.make (10, 2, false)), "");
    ASSERT_TRUE (job.reached.wait (workerReaches));

    // The gate stays shut, so the stop is what gets the job past it, although cancel would have
    // been refused.
    worker.stopAndWait();
    EXPECT_TRUE (job.sawStop);
    EXPECT_FALSE (worker.isBusy());
    // A hand-back still waiting in the message queue would run during this turn of the loop and be
    // caught below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (job.handedBack) << "nothing is handed back to an owner that is going";

    // The worker takes a job again afterwards.
    GatedJob next;
    // With one step in all, already done before the gate, nothing is left to count after it.
    ASSERT_EQ (worker.start (next.make (1, 1, true)), "");
    next.gate.signal();
    ASSERT_TRUE (torvik::testing::finishFileWork (worker));
    EXPECT_TRUE (next.handedBack);
}

TEST (FileWorker, AWorkerDestroyedMidJobWaitsForIt)
{
    // Declared outside the block so that it outlives the worker, whose destructor waits while the
    // job still writes to it.
    GatedJob job;
    {
        FileWorker worker { "TORVIK" };
        ASSERT_EQ (worker.start (job.make (10, 2, true)), "");
        ASSERT_TRUE (job.reached.wait (workerReaches));
    }
    EXPECT_TRUE (job.sawStop) << "the job had seen the stop before the worker went";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (job.handedBack);
}
} // namespace
} // namespace sorvane
