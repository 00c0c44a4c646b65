#pragma once

#include <cstdint>
#include <cstring>

namespace sorvane::engine
{
/** While nothing sounds, stages take a short way that only moves their clocks, positions and generators on, exactly
    as the full render would have left them. useSilentPaths() says whether those shortcuts may be taken; turning
    them off makes every stage render the long way, so the two can be compared bit for bit. */
bool useSilentPaths() noexcept;

/** Allows (the default) or forbids the silent shortcuts. Any thread, but not while a render is running. */
void allowSilentPaths (bool allowed) noexcept;

/** True when all n samples are +0.0f bit for bit (a -0.0f does not count: some filters turn it into +0.0f, so a
    stage that leaves such a block alone must know it holds positive zeros only). */
inline bool allPositiveZero (const float* x, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, x + i, sizeof b);
        bits |= b;
    }
    return bits == 0;
}
} // namespace sorvane::engine
