#pragma once

#include <array>

namespace sorvane::params
{
/** The take loop lengths of the "fileBars" choices, in bars, in their order. */
inline constexpr std::array<int, 6> fileBarLengths { 2, 4, 6, 8, 12, 16 };

/** The "fileBars" index to use for a stored index written when the list had `savedCount` entries. An old four-entry
    list (1, 2, 4, 8 bars) maps to the nearest current length; any other count keeps the index. */
int remapFileBarsIndex (int index, int savedCount);
} // namespace sorvane::params
