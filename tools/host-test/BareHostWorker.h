#pragma once

// A thread of the bare host's that saves the project and sets values while holding the host's own lock, as a host
// guarding its model of the plug-in does from a thread other than its user-interface thread.

#include "BareHostCalls.h"
#include "BareHostInstance.h"
#include "StallWatch.h"

#include <atomic>
#include <functional>
#include <thread>

namespace torvikhost
{
class BareHostWorker
{
public:
    /** Starts at once. Each round, under the host's lock: the component's state, then `setValues` (which may set
        parameters or choose a program through the controller); then `rounds` moves on, and the worker pauses
        `pauseMs` without the lock. */
    BareHostWorker (BareHostCalls& calls, BareHostInstance& instance, std::function<void (int round)> setValues,
                    int pauseMs = 1);
    ~BareHostWorker();

    void stop();

    StallWatch::Counter rounds { "host's worker thread" };

private:
    BareHostCalls& calls;
    BareHostInstance& instance;
    std::function<void (int)> setValues;
    const int pause;
    std::atomic<bool> running { true };
    std::thread thread;
};
} // namespace torvikhost
