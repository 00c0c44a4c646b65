/*
 * Orders a week's approaches and derives the normalised features that are played and drawn. The
 * order is applied first, to a time-sorted list, because the events take their phases from the
 * times as they then stand. Measurements are mapped to 0..1 on logarithmic scales, so equal ratios
 * make equal steps.
 */
#include "sky/Week.h"

#include <algorithm>
#include <cmath>

namespace ostvel
{
namespace
{
    constexpr double lunarDistanceKm = 384400.0;

    double clamp01 (double x)
    {
        return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    }

    /** Logarithmic position of x between lo and hi, clamped to 0..1; 0 for x <= 0. */
    double logScale (double x, double lo, double hi)
    {
        // Written as a negation so that NaN also gives 0 and never reaches the logarithm.
        if (! (x > 0.0))
            return 0.0;
        return clamp01 ((std::log (x) - std::log (lo)) / (std::log (hi) - std::log (lo)));
    }

    void sortByTime (std::vector<Approach>& approaches)
    {
        std::sort (approaches.begin(), approaches.end(),
                   [] (const Approach& a, const Approach& b) { return a.time < b.time; });
    }
} // namespace

void applyWeekOrder (std::vector<Approach>& approaches, const WeekOrder& order)
{
    if (approaches.size() < 2 || ! (order.random || order.reverse))
        return;

    const auto first = approaches.front().time;
    const auto last = approaches.back().time;

    if (order.random)
    {
        // A 48-bit linear congruential generator: the same seed and list give the same shuffle every time.
        auto x = (std::uint64_t) order.seed;
        constexpr std::uint64_t mask48 = (std::uint64_t (1) << 48) - 1;
        for (auto& a : approaches)
        {
            x = (x * 25214903917ull + 11ull) & mask48;
            // The top 32 of the 48 bits, scaled by 2^-32, give a fraction from 0 up to but not
            // including 1, so new times stay within the week.
            a.time = first + (double) (x >> 16) * std::ldexp (1.0, -32) * (last - first);
        }
        sortByTime (approaches);
        // Pinning the ends after the sort keeps the week's span, and the list stays sorted because
        // the other times lie between them.
        approaches.front().time = first;
        approaches.back().time = last;
    }

    if (order.reverse)
        for (auto& a : approaches)
            a.time = first + last - a.time;

    // Mirroring leaves the times descending: with ends 100 and 500, a time of 200 becomes 400.
    sortByTime (approaches);
}

WeekEvent makeEvent (const Approach& approach, double firstTime, double phaseLength)
{
    WeekEvent e;
    e.phase = (approach.time - firstTime) / phaseLength;

    const auto lunar = approach.missKm / lunarDistanceKm;
    // Nearness falls as distance grows: about 13.35 lunar distances, the geometric middle of the
    // range, gives 0.5. A distance of 0 gives 1.
    e.nearness = (float) (1.0 - (lunar > 0.0 ? logScale (lunar, 0.929, 191.866) : 0.0));
    e.speed = (float) logScale (approach.speedKmS, 2.246, 35.712);
    e.size = (float) logScale (approach.diameterKm, 0.006389, 1.505021);
    e.hazardous = approach.hazardous;
    return e;
}

Week makeWeek (std::vector<Approach> approaches)
{
    Week week;
    if (! approaches.empty())
    {
        const auto first = approaches.front().time;
        // The 1 ms floor keeps the phase division defined when all times are equal or there is one
        // approach.
        const auto span = std::max (approaches.back().time - first, 1.0);
        // Adds one average gap after the last approach, so it does not fall on the loop point: 4
        // approaches over 300 ms give 375, and the last phase is 0.8.
        const auto length = span / (double) approaches.size() + span;

        week.events.reserve (approaches.size());
        for (const auto& a : approaches)
            week.events.push_back (makeEvent (a, first, length));
    }
    week.approaches = std::move (approaches);
    return week;
}
} // namespace ostvel
