#pragma once

#include "sky/Feed.h"

#include <cstdint>
#include <vector>

namespace ostvel
{
/** The features of one approach that the engine and the views read, all derived once when a week is built. */
struct WeekEvent
{
    double phase = 0.0;      ///< place in the week loop: 0 for the first approach, n / (n + 1) for the last of n
    float nearness = 0.0f;   ///< 0..1, 1 for passes within 0.929 lunar distances, 0 beyond 191.866
    float speed = 0.0f;      ///< 0..1 over 2.246..35.712 km/s, logarithmic
    float size = 0.0f;       ///< 0..1 over 0.006389..1.505021 km, logarithmic
    bool hazardous = false;
};

/** One played week. Built on the message thread, never changed once it is handed to the audio thread. */
struct Week
{
    std::vector<Approach> approaches;  ///< in played order (ascending time after the week order is applied)
    std::vector<WeekEvent> events;     ///< one per approach, same order
    std::int64_t serial = 0;           ///< publication number, 1 for a processor's first week
};

/** How a week is played: mirrored in time, shuffled with a seed, or both (the shuffle first). */
struct WeekOrder
{
    bool reverse = false;
    bool random = false;
    std::uint32_t seed = 1;
};

/** Applies the week order to approaches sorted by time. A list of fewer than two approaches is left alone; otherwise
    the first and last times are kept and the list comes back sorted by time. The same seed and list always give the
    same shuffle. Message thread. */
void applyWeekOrder (std::vector<Approach>& approaches, const WeekOrder& order);

/** The features of one approach; phaseLength is the loop length in milliseconds and firstTime the first approach's
    time. Any thread. */
WeekEvent makeEvent (const Approach& approach, double firstTime, double phaseLength);

/** Builds the events of approaches (in their current order) and moves the approaches into a new week with serial 0.
    Message thread. */
Week makeWeek (std::vector<Approach> approaches);

/** The seed after switching the shuffle on: seed x 1664525 + 1013904223 (mod 2^32). */
constexpr std::uint32_t nextSkySeed (std::uint32_t seed) noexcept
{
    return seed * 1664525u + 1013904223u;
}
} // namespace ostvel
