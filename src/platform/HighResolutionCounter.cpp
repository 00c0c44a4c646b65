/*
 * Returns steady_clock's raw count, so a tick lasts that clock's own period.
 */
#include "platform/HighResolutionCounter.h"

#include <chrono>

namespace sorvane::platform
{
std::int64_t highResolutionTicks() noexcept
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace sorvane::platform
