/*
 * Translates an index stored against the old four-entry list by comparing lengths in bars.
 */
#include "patches/FileBarLengths.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace sorvane::params
{
int remapFileBarsIndex (int index, int savedCount)
{
    if (savedCount != 4)
        return index;

    static constexpr int oldBars[] = { 1, 2, 4, 8 };
    // Old index 2 means 4 bars, now at index 1; an index outside 0 to 3 takes the nearer end.
    const auto bars = oldBars[std::clamp (index, 0, 3)];

    int best = 0;
    for (int i = 1; i < (int) fileBarLengths.size(); ++i)
        if (std::abs (fileBarLengths[(size_t) i] - bars) < std::abs (fileBarLengths[(size_t) best] - bars))
            best = i;
    return best;
}
} // namespace sorvane::params
