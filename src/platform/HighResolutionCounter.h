#pragma once

#include <cstdint>

namespace sorvane::platform
{
/** A monotonic counter with the finest resolution the system offers, in ticks; any thread.
    Only differences and low bits are meaningful (randomise seeds from it). */
std::int64_t highResolutionTicks() noexcept;
} // namespace sorvane::platform
