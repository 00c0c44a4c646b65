/*
 * Passes weeks to the audio thread through one atomic pointer, while a mutex-guarded list owns
 * them until a later week has been adopted.
 */
#include "sky/PublishedWeeks.h"

#include <algorithm>

namespace sorvane
{
std::shared_ptr<ostvel::Week> PublishedWeeks::publish (ostvel::Week week)
{
    auto shared = std::make_shared<ostvel::Week> (std::move (week));

    const std::lock_guard<std::mutex> lock (mutex);
    // The serial must be written before the exchange below makes the week visible to adopt(),
    // which reads it.
    shared->serial = ++lastSerial;
    weeks.push_back (shared);
    // The replaced pointer needs no care: `weeks` still owns it, and the audio thread can no longer take it.
    pending.exchange (shared.get(), std::memory_order_acq_rel);
    prune();
    return shared;
}

void PublishedWeeks::prune()
{
    const auto played = adopted.load (std::memory_order_acquire);
    // With 3 adopted, weeks 1 and 2 go while 3 and later stay. The adopted week itself must
    // survive, as it is still being played.
    weeks.erase (std::remove_if (weeks.begin(), weeks.end(),
                                 [played] (const std::shared_ptr<ostvel::Week>& w) { return w->serial < played; }),
                 weeks.end());
}

std::shared_ptr<ostvel::Week> PublishedWeeks::newest()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return weeks.empty() ? nullptr : weeks.back();
}

const ostvel::Week* PublishedWeeks::adopt() noexcept
{
    auto* week = pending.exchange (nullptr, std::memory_order_acq_rel);
    if (week != nullptr)
        adopted.store (week->serial, std::memory_order_release);
    return week;
}
} // namespace sorvane
