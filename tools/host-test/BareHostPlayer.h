#pragma once

// The bare host's audio thread: the instance played block after block while the host's other threads work.

#include "BareHostEventList.h"
#include "BareHostInstance.h"
#include "BareHostParameterChanges.h"
#include "StallWatch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace torvikhost
{
class BareHostPlayer
{
public:
    /** What goes into a block: the parameter changes and the events of block number `block`, both emptied before. */
    using Fill = std::function<void (std::uint64_t block, BareHostParameterChanges&, BareHostEventList&)>;

    /** Starts at once: process() of `blockSize` samples with what `fill` puts in, then a pause of `pauseMs`, until
        stopped. The instance must be processing (BareHostInstance::startProcessing). */
    BareHostPlayer (BareHostInstance& instance, int blockSize, Fill fill, int pauseMs = 2);
    ~BareHostPlayer();

    /** Returns once the thread has made its last process() call. */
    void stop();

    StallWatch::Counter blocks { "host's audio thread" };
    /** Blocks the component did not play (process() answered other than kResultOk). */
    std::atomic<int> refused { 0 };

private:
    std::atomic<bool> playing { true };
    std::thread thread;
};
} // namespace torvikhost
