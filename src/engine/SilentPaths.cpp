/*
 * Holds one switch for the whole program, on by default; relaxed ordering makes the flag itself
 * atomic but orders no other memory.
 */
#include "engine/SilentPaths.h"

#include <atomic>

namespace sorvane::engine
{
namespace
{
std::atomic<bool> silentPathsAllowed { true };
}

bool useSilentPaths() noexcept
{
    return silentPathsAllowed.load (std::memory_order_relaxed);
}

void allowSilentPaths (bool allowed) noexcept
{
    silentPathsAllowed.store (allowed, std::memory_order_relaxed);
}
} // namespace sorvane::engine
