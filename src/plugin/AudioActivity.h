#pragma once

#include <atomic>
#include <cstdint>

namespace sorvane
{
/** When the audio thread last started a block. The message thread reads it to tell that no audio runs (a Standalone
    without an output device, a host that stopped calling the plug-in) and then serves itself what a block would have
    asked for. */
class AudioActivity
{
public:
    /** How long without a block counts as no audio running: longer than any block a host asks for. */
    static constexpr std::int64_t quietAfterMs = 500;

    /** Milliseconds on a steady clock. Any thread; lock-free, allocates nothing. */
    static std::int64_t now() noexcept;

    /** Notes that a block starts now. Audio thread, once a block; lock-free. */
    void blockStarted() noexcept { noteBlockAt (now()); }

    /** Notes a block started at `at` (now()'s clock); blockStarted passes the present moment. Any thread. */
    void noteBlockAt (std::int64_t at) noexcept { lastBlock.store (at, std::memory_order_relaxed); }

    /** True when no block started within quietAfterMs before `at`, or none ever did. Any thread. */
    bool isQuietAt (std::int64_t at) const noexcept { return msUntilQuiet (at) == 0; }

    /** Milliseconds from `at` until no block for quietAfterMs counts as quiet; 0 when it already does. Any thread. */
    std::int64_t msUntilQuiet (std::int64_t at) const noexcept;

private:
    static constexpr std::int64_t never = -1;
    std::atomic<std::int64_t> lastBlock { never };

    static_assert (std::atomic<std::int64_t>::is_always_lock_free);
};
} // namespace sorvane
