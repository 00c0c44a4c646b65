/*
 * Runs a thread that saves and sets values under the host's lock, counts the round and pauses,
 * until stop clears the flag and joins it.
 */
#include "BareHostWorker.h"

#include <chrono>
#include <mutex>

namespace torvikhost
{
BareHostWorker::BareHostWorker (BareHostCalls& callsToUse, BareHostInstance& instanceToUse,
                                std::function<void (int)> setValuesToUse, int pauseMs)
    : calls (callsToUse), instance (instanceToUse), setValues (std::move (setValuesToUse)), pause (pauseMs)
{
    thread = std::thread ([this]
    {
        rounds.belongsToThisThread();
        for (int round = 0; running.load(); ++round)
        {
            {
                const std::lock_guard<std::recursive_mutex> held (calls.lock);
                instance.save();
                if (setValues)
                    setValues (round);
            }
            ++rounds.count;
            std::this_thread::sleep_for (std::chrono::milliseconds (pause));
        }
    });
}

BareHostWorker::~BareHostWorker()
{
    stop();
}

void BareHostWorker::stop()
{
    // A round under way finishes first, so a caller holding calls.lock could wait here forever.
    running = false;
    // False on a second stop, as when the destructor follows an explicit one.
    if (thread.joinable())
        thread.join();
}
} // namespace torvikhost
