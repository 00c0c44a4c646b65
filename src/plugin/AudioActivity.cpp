#include "plugin/AudioActivity.h"

#include <algorithm>
#include <chrono>

namespace sorvane
{
std::int64_t AudioActivity::now() noexcept
{
    // The steady clock is read without a system call on the platforms we run on, so a block can afford it.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return (std::int64_t) std::chrono::duration_cast<std::chrono::milliseconds> (since).count();
}

std::int64_t AudioActivity::msUntilQuiet (std::int64_t at) const noexcept
{
    const auto last = lastBlock.load (std::memory_order_relaxed);
    if (last == never)
        return 0;
    return std::clamp<std::int64_t> (last + quietAfterMs - at, 0, quietAfterMs);
}
} // namespace sorvane
