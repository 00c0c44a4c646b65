#pragma once

#include "platform/FileWorker.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace torvik::testing
{
/** A job for the processor's file worker that holds its count at 412 of 1,000 ("Installing 412 of 1,000 patches")
    until the test lets it go (`gate`), or it is asked to stop; `sawStop` tells which. */
struct HeldJob
{
    juce::WaitableEvent reached, gate;
    std::atomic<bool> sawStop { false };

    sorvane::FileWorker::Job make (bool cancellable)
    {
        sorvane::FileWorker::Job job;
        job.verb = "Installing";
        job.things = "patches";
        job.doing = "installing a pack";
        job.cancellable = cancellable;
        job.work = [this] (sorvane::FileWorker::Progress& progress) -> sorvane::FileWorker::HandBack
        {
            progress.begin (1000);
            for (int i = 0; i < 412; ++i)
                progress.advance();
            reached.signal();
            while (! gate.wait (5) && ! progress.stopRequested())
            {
            }
            sawStop = progress.stopRequested();
            return {};
        };
        return job;
    }
};
} // namespace torvik::testing
