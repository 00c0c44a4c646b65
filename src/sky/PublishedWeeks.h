#pragma once

#include "sky/Week.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvane
{
/** Hands immutable weeks from the message thread to the audio thread without a lock on the audio side.

    The message thread publishes under `mutex`: the week gets the next serial, joins `weeks` (which keeps it alive) and
    its address goes into `pending`. Once a block the audio thread takes `pending` by exchange and reports the serial
    it now plays in `adopted`. Weeks older than the adopted one are released by prune(), on the message thread only,
    so the audio thread never frees or allocates a week. */
class PublishedWeeks
{
public:
    /** Guards `weeks` and `lastSerial`. Never taken by the audio thread. */
    std::mutex mutex;
    /** Every week that may still be played, oldest first; the last entry is the newest. */
    std::vector<std::shared_ptr<ostvel::Week>> weeks;
    /** The newest published week not yet taken by the audio thread; null when nothing new waits. */
    std::atomic<ostvel::Week*> pending { nullptr };
    /** The serial of the week the audio thread plays; 0 before the first adoption. */
    std::atomic<std::int64_t> adopted { 0 };
    /** The last serial given out; 0 before the first publication. */
    std::int64_t lastSerial = 0;

    static_assert (std::atomic<ostvel::Week*>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    /** Gives the week the next serial and hands it over; a week still waiting in `pending` is replaced (it stays in
        `weeks` until pruned). Takes `mutex`. Message thread. */
    std::shared_ptr<ostvel::Week> publish (ostvel::Week week);

    /** Releases the weeks older than the adopted one. The caller holds `mutex`. Message thread. */
    void prune();

    /** The newest published week, or null before the first one. Takes `mutex`. Message thread. */
    std::shared_ptr<ostvel::Week> newest();

    /** Takes a newly published week, if any, and reports its serial as adopted. Returns null when nothing new waits:
        keep playing the previous week. Lock-free and allocation-free. Audio thread, once a block. */
    const ostvel::Week* adopt() noexcept;
};
} // namespace sorvane
