/*
 * Runs process() in a loop on a thread of its own, refilling one set of changes and events for
 * each block, until `playing` goes false.
 */
#include "BareHostPlayer.h"

#include <chrono>

namespace torvikhost
{
BareHostPlayer::BareHostPlayer (BareHostInstance& instance, int blockSize, Fill fill, int pauseMs)
{
    // `instance` is held by reference and must outlive the thread.
    thread = std::thread ([this, &instance, blockSize, fill = std::move (fill), pauseMs]
    {
        blocks.belongsToThisThread();
        BareHostParameterChanges changes;
        BareHostEventList events;
        for (std::uint64_t block = 0; playing.load(); ++block)
        {
            changes.clear();
            events.clear();
            if (fill)
                fill (block, changes, events);
            if (! instance.process (blockSize, &changes, &events))
                ++refused;
            ++blocks.count;
            if (pauseMs > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
        }
    });
}

BareHostPlayer::~BareHostPlayer()
{
    stop();
}

void BareHostPlayer::stop()
{
    // The flag is read between blocks, so a block under way and its pause finish first. A second
    // call finds nothing to join.
    playing = false;
    if (thread.joinable())
        thread.join();
}
} // namespace torvikhost
